// What the window does for a desktop user beyond the menus: the status line, opening a file
// named on the command line or dropped on the window, the picture and sound previews, names
// shown as a reader can see them, and previews that end with the file they came from.
#include <filesystem>

#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "dialog/preview_pane.h"
#include "platform/text.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/effects_fixtures.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/recording_sound.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Kind = RecordingUi::Event::Kind;
using Items = std::vector<std::string>;

const Family& Pix() { return *FindFamily("pix"); }
const Family& Sfx() { return *FindFamily("sfx"); }

// Two 32-bit pictures, the first 2 × 1: opaque red, then white at half alpha.
const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 1, {0, 0, 255, 255, 255, 255, 255, 128}},
    {"Map Key", 1, 1, {10, 20, 30, 255}},
};

// The two sounds differ in format and in bytes, so a test can tell from the recorded samples which
// one was played.
const std::vector<SoundFixture> kSounds = {
    {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
    {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(32, 2)},
};

// Holds one bank of pictures and one of sounds under different file names, so a test can have both
// in its folder and pass from one to the other.
class DesktopDialogTest : public DialogTest {
protected:
    void OpenPixBank() {
        WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
        Open(Pix(), "KRImages.pix");
    }
    void OpenSoundBank() {
        WriteFileBytes(folder.Path() / "music.sfx", SoundBankBytes(kSounds));
        Open(Sfx(), "music.sfx");
    }

    // What a user sees after an open: messages, list, view, menu and status line.
    struct Outcome {
        std::vector<std::wstring> messages;
        Items items;
        int viewMode;
        std::vector<unsigned> states;
        std::string status;
        // The defaulted comparison takes in every field, the menu states among them.
        bool operator==(const Outcome&) const = default;
        // GoogleTest finds this by argument-dependent lookup and prints it when two outcomes
        // differ. The menu states are not printed, so two outcomes that read alike in a failure
        // differ in their states.
        friend void PrintTo(const Outcome& o, std::ostream* out) {
            *out << testing::PrintToString(o.messages) << " " << testing::PrintToString(o.items) << " view "
                 << o.viewMode << " status \"" << o.status << "\"";
        }
    };
    // Returns copies, so an outcome taken before Restart can still be compared after it.
    Outcome Seen() const {
        return {ui.MessageTexts(), ListItems(), dialog->ViewMode(), ExtractRebuildStates(), StatusText()};
    }
};

// The count is of the files the extract wrote and left: a member's file made only for the
// next step and deleted is not among them, a list is. Each sample alone in a folder, the whole
// file and its first member alone.
TEST_F(DesktopDialogTest, TheStatusLineCountsTheFilesAnExtractLeaves) {
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<fs::path> samples;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path() / "samples")) {
        if (entry.is_regular_file()) samples.push_back(entry.path());
    }
    ASSERT_FALSE(samples.empty());
    int run = 0;
    for (const fs::path& sample : samples) {
        const std::string familyKey = sample.parent_path().filename().string();
        const Family& family = *FindFamily(familyKey);
        for (const bool memberAlone : {false, true}) {
            if (memberAlone && family.memberLooseForm == nullptr) continue;
            SCOPED_TRACE(sample.filename().string() + (memberAlone ? " member" : ""));
            const std::string name = "run" + std::to_string(++run);
            fs::create_directory(folder.Path() / name);
            fs::copy_file(sample, folder.Path() / name / sample.filename());
            ui.Clear();
            Open(family, name + "/" + sample.filename().string());
            ASSERT_FALSE(window.items.empty());
            if (memberAlone) {
                dialog->OnMemberCommand(kCmdMemberExtract, 0);
            } else {
                Extract(family);
            }
            EXPECT_TRUE(ui.MessageTexts().empty());
            const auto entries = std::distance(fs::directory_iterator(folder.Path() / name), fs::directory_iterator());
            const std::string count = std::to_string(entries - 1) + (entries - 1 == 1 ? " file" : " files");
            const std::string prefix = memberAlone ? "Extracted " + WideToUtf8(ShownName(window.items.front())) + ": "
                                                   : "Extracted ";
            EXPECT_EQ(StatusText(), prefix + count + " into " + fs::current_path().string());
        }
    }
}

// The status line notes a picture the rebuild packed at another depth than the file held.
TEST_F(DesktopDialogTest, TheStatusLineNotesAPicturePackedAtAnotherDepth) {
    const std::string bank = (folder.Path() / "KRImages.pix").string();
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes({{"Badge", 2, 1, {1, 2, 3, 4}}, kPictures[1]}));
    Open(Pix(), "KRImages.pix");
    Extract(Pix());
    WriteFileBytes(folder.Path() / "Badge.tga", TgaBytes(2, 1, 32, 0x20, {1, 2, 3, 4, 5, 6, 7, 8}));
    Rebuild(Pix());
    EXPECT_EQ(StatusText(), "Rebuilt " + bank + ": " + std::to_string(std::filesystem::file_size(bank)) +
                                " bytes. Badge: the 16-bit picture is packed as 32-bit.");
}

TEST_F(DesktopDialogTest, StatusLineSaysWhatTheLastCommandDid) {
    const std::string bank = (folder.Path() / "KRImages.pix").string();
    OpenPixBank();
    EXPECT_EQ(StatusText(), "Opened " + bank + ": 2 members");
    Extract(Pix());
    EXPECT_EQ(StatusText(), "Extracted 3 files into " + std::filesystem::current_path().string());
    Rebuild(Pix());
    EXPECT_EQ(StatusText(), "Rebuilt " + bank + ": " + std::to_string(std::filesystem::file_size(bank)) + " bytes");
    std::filesystem::remove(folder.Path() / "Title.tga");
    Rebuild(Pix());
    EXPECT_EQ(StatusText(), "PIX > Rebuild failed");
    Open(Pix(), std::nullopt);
    EXPECT_EQ(StatusText(), "") << "a cancelled Open leaves nothing open";
    WriteFileBytes(folder.Path() / "Broken.pix", PixBankBytes({}));
    Open(Pix(), "Broken.pix");
    EXPECT_EQ(StatusText(), "PIX > Open failed");
    // The message boxes and the beep stay as they were.
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{ErrorMessage(2, L"opening file 'Title.tga'"),
                                                            L"Error rebuilding PIX File", L"Error loading PIX File"}));
    EXPECT_EQ(ui.BeepCount(), 2);
    // The next file dialog starts beside each file opened.
    EXPECT_EQ(ui.OpenedFiles(), (std::vector<std::wstring>{folder.File("KRImages.pix"), folder.File("Broken.pix")}));
}

TEST_F(DesktopDialogTest, AFileNamedOrDroppedOpensAsItsFamilysOpenWould) {
    struct Case {
        const char* file;
        Bytes bytes;
        const char* family;
    };
    // Two .azp files go to different families and Terrain has no extension, so the extension alone
    // does not settle the choice. The bytes 1, 2, 3 need not form a real bank: the test asks only
    // that both routes end alike, whatever that end is.
    const std::vector<Case> cases = {
        {"Effects.azp", BuildAzp(SampleMembers()), "fx"},
        {"Vehicles.azp", BuildAzp({{"tank.tex", {1, 2}}, {"tank.spr", {3}}}), "tanks"},
        {"ScrnGadg.gdg", Bytes{1, 2, 3}, "gadget"},
        {"unit.spr", Bytes{1, 2, 3}, "sprite"},
        {"Terrain", Bytes{1, 2, 3}, "sprite"},
        {"KRImages.pix", PixBankBytes(kPictures), "pix"},
        {"music.sfx", SoundBankBytes(kSounds), "sfx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFileBytes(folder.Path() / c.file, c.bytes);
        // Both routes start from a fresh dialog and fresh modules, so nothing left by the first
        // can make the second look the same.
        Restart();
        dialog->OpenFile(folder.File(c.file));
        // Taken now because the next Restart replaces the window and clears the recorder.
        const Outcome named = Seen();
        EXPECT_EQ(ui.OpenedFiles(), std::vector<std::wstring>{folder.File(c.file)});
        Restart();
        Open(*FindFamily(c.family), c.file);
        EXPECT_EQ(named, Seen());
    }
    // The file really opened: the last one listed the sounds.
    EXPECT_EQ(ListItems(), (Items{"sound_000.wav", "sound_001.wav"}));
}

TEST_F(DesktopDialogTest, AFileNoFamilyTakesGetsAClearMessage) {
    OpenPixBank();
    // Drops the record of the first open, so what is counted below comes from notes.txt.
    ui.Clear();
    WriteFileText(folder.Path() / "notes.txt", "hello");
    dialog->OpenFile(folder.File("notes.txt"));
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              L"Tarnwick can't tell from its name what kind of file 'notes.txt' is. Open it from the menu of its kind.");
    EXPECT_EQ(messages[0].owner, MessageOwner::MainWindow);
    // With no family to name, the status line gives the file's name in place of a menu and
    // command.
    EXPECT_EQ(StatusText(), "Opening notes.txt failed");
    // Nothing else changed.
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(dialog->ViewMode(), kViewPix);
}

TEST_F(DesktopDialogTest, PixSelectionShowsThePicture) {
    OpenPixBank();
    // Leaves a mark well away from the small picture; it must be gone afterwards, which shows that
    // the whole preview area is cleared and not just the picture's own pixels.
    dialog->WindowCanvas().FillRect({600, 300, 610, 310}, 0x123456);
    Select(0);
    const Canvas& canvas = dialog->WindowCanvas();
    ASSERT_EQ(canvas.TextRuns().size(), 1u);
    EXPECT_EQ(canvas.TextRuns()[0].text, L"2 x 1, 32 bit");
    // The caption starts a third of the way across the window: 863 / 3 gives 287 with the geometry
    // the fixture sets.
    EXPECT_EQ(canvas.TextRuns()[0].x, canvas.WindowRect().Width() / 3);
    EXPECT_EQ(canvas.TextRuns()[0].y, 48);
    // Pixel bytes run blue, green, red, alpha, so 0, 0, 255, 255 is opaque red. The picture's top
    // left corner stands at (240, 80).
    EXPECT_EQ(canvas.PixelAt(240, 80), 0xFF0000u);
    // Each channel is (255 × 128 + 128 × 127) / 255 = 191.7 over a grey of 0x80, cut to 191, which
    // is 0xBF.
    EXPECT_EQ(canvas.PixelAt(241, 80), 0xBFBFBFu) << "half-transparent white over the preview grey";
    EXPECT_NE(canvas.PixelAt(605, 305), 0x123456u);
    EXPECT_TRUE(ui.Events().size() == 1 && ui.Events()[0].kind == Kind::FileDialog) << "a preview says nothing";
}

// The pane beside the list shows the canvas from where the first window's previews' area
// began: of the template's size the canvas is that window's, and in a larger pane a picture
// lies where it always did from the pane's corner.
TEST_F(DesktopDialogTest, ThePreviewPaneShowsTheCanvasFromThePreviewsCorner) {
    OpenPixBank();
    struct Case {
        int width;
        int height;
        Rect window;
    };
    const std::vector<Case> cases = {
        {TemplatePaneWidth(), TemplatePaneHeight(), {0, 0, 863, 580}},
        {1000, 700, {0, 0, 1219, 749}},
        {1, 1, {0, 0, 220, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        dialog->OnPreviewPaneResized(c.width, c.height);
        const Canvas& canvas = dialog->WindowCanvas();
        const Rect& shown = dialog->PreviewShownRect();
        EXPECT_EQ(canvas.WindowRect(), c.window);
        EXPECT_EQ(shown, (Rect{216, 46, 216 + c.width, 46 + c.height}));
        EXPECT_EQ(canvas.ClientRect(), (Rect{3, 46, shown.right, shown.bottom}));
        Select(0);
        if (c.width > 24) EXPECT_EQ(canvas.PixelAt(shown.left + 24, shown.top + 34), 0xFF0000u);
    }
}

TEST_F(DesktopDialogTest, SfxSelectionPlaysAndStopsTheSound) {
    ScopedRecordingSound sound;
    OpenSoundBank();

    Select(0);
    ASSERT_EQ(sound.PlayedSounds().size(), 1u);
    EXPECT_EQ(sound.PlayedSounds()[0].samples, kSounds[0].samples);
    EXPECT_EQ(sound.PlayedSounds()[0].format.samplesPerSecond, 11025u);
    EXPECT_TRUE(sound.IsPlaying());
    Select(0);
    EXPECT_FALSE(sound.IsPlaying()) << "selecting it again stops it";
    EXPECT_EQ(sound.PlayedSounds().size(), 1u);
    Select(0);
    EXPECT_TRUE(sound.IsPlaying()) << "and once more plays it again";
    Select(1);
    EXPECT_EQ(sound.Stops(), 2) << "choosing another stops the one playing";
    ASSERT_EQ(sound.PlayedSounds().size(), 3u);
    EXPECT_EQ(sound.PlayedSounds()[2].samples, kSounds[1].samples);
    // The sound playing says what it is above the preview area.
    ASSERT_EQ(dialog->WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(dialog->WindowCanvas().TextRuns()[0].text, L"sound_001.wav: 0.000 s, 22050 Hz, 2 channels, 16 bit");
    EXPECT_EQ(StatusText(), "Opened " + (folder.Path() / "music.sfx").string() + ": 2 members");
}

// Enter plays the row as a selection does, again stops it as a selection again does; Escape
// stops what plays, and neither closes the window.
TEST_F(DesktopDialogTest, EnterPlaysTheRowAndEscapeStopsTheSound) {
    ScopedRecordingSound sound;
    OpenSoundBank();
    dialog->OnSortColumn(MemberColumn::Rate);
    dialog->OnSortColumn(MemberColumn::Rate);  // 22050 Hz first: sound_001.wav
    dialog->OnEnterKey(0);
    ASSERT_EQ(sound.PlayedSounds().size(), 1u);
    EXPECT_EQ(sound.PlayedSounds()[0].samples, kSounds[1].samples);
    EXPECT_EQ(dialog->LastSelection(), 1);
    dialog->OnEscapeKey();
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.Stops(), 1);
    dialog->OnEscapeKey();
    EXPECT_EQ(sound.Stops(), 1) << "nothing more to stop";
    dialog->OnEnterKey(1);
    EXPECT_EQ(sound.PlayedSounds().back().samples, kSounds[0].samples);
    dialog->OnEnterKey(1);
    EXPECT_FALSE(sound.IsPlaying()) << "Enter again stops it, as selecting it again does";
    EXPECT_FALSE(window.endCode.has_value());
    EXPECT_TRUE(ui.Messages().empty());
}

// Several files dropped at once: the first opens as one file dropped alone would, and the
// status line says that the others were not opened.
TEST_F(DesktopDialogTest, SeveralFilesDroppedOpenTheFirstAndSaySo) {
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
    WriteFileBytes(folder.Path() / "music.sfx", SoundBankBytes(kSounds));
    WriteFileText(folder.Path() / "notes.txt", "hello");
    const std::string opened = "Opened " + (folder.Path() / "KRImages.pix").string() + ": 2 members";
    struct Case {
        std::vector<std::string> files;
        std::string status;
    };
    const std::vector<Case> cases = {
        {{"KRImages.pix"}, opened},
        {{"KRImages.pix", "music.sfx"}, opened + " (1 other file dropped was not opened: one file opens at a time)"},
        {{"KRImages.pix", "notes.txt", "music.sfx"},
         opened + " (2 other files dropped were not opened: one file opens at a time)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.size());
        Restart();
        std::vector<std::wstring> paths;
        for (const std::string& file : c.files) paths.push_back(folder.File(file));
        dialog->OnDropFiles(paths);
        EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
        EXPECT_EQ(dialog->ViewMode(), kViewPix);
        EXPECT_EQ(StatusText(), c.status);
        EXPECT_EQ(ui.OpenedFiles(), std::vector<std::wstring>{folder.File("KRImages.pix")});
        EXPECT_TRUE(ui.Messages().empty());
    }
    // A first file that doesn't open says so, and still that the others weren't tried.
    Restart();
    dialog->OnDropFiles({folder.File("notes.txt"), folder.File("KRImages.pix")});
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(StatusText(), "Opening notes.txt failed (1 other file dropped was not opened: one file opens at a time)");
    EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(DesktopDialogTest, WithoutAnAudioDeviceTheStatusLineSaysWhyNothingIsHeard) {
    ScopedRecordingSound sound;
    // The device has to go before the selection, which is when the dialog tries to play.
    sound.RemoveDevice();
    OpenSoundBank();
    Select(1);
    EXPECT_EQ(StatusText(), "sound_001.wav is not played: this machine has no audio device.");
    EXPECT_TRUE(ui.Messages().empty()) << "the status line only";
}

TEST_F(DesktopDialogTest, ControlCharactersInNamesShowEscapedAndTheItemStillPreviews) {
    // The first name holds a real tab followed by "here"; the second holds the bytes 07 and 1b.
    // The images differ in size so that a caption shows which gadget was found.
    const std::vector<GadgetFixture> gadgets = {
        {"tab\there", 1, {ThirtyTwoBitImage(3, 2, 1)}},
        {std::string("bell\x07") + "\x1b[2J", 2, {ThirtyTwoBitImage(2, 2, 60)}},
    };
    WriteFileBytes(folder.Path() / "ScrnGadg.gdg", GdgBankBytes(gadgets));
    Open(*FindFamily("gadget"), "ScrnGadg.gdg");
    // A tab appears as a backslash and t; the other two control characters appear as \x and two
    // hex digits.
    EXPECT_EQ(ListItems(), (Items{"tab\\there", "bell\\x07\\x1b[2J"}));
    EXPECT_EQ(dialog->ListItems(), window.items);
    // The lookup has to use the raw name, since the escaped text in the list matches no gadget.
    // The caption's 2 x 2 belongs to the second gadget; the first would give 3 x 2.
    Select(1);
    ASSERT_EQ(dialog->WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(dialog->WindowCanvas().TextRuns()[0].text, L"IMAGE 0: 2 x 2, 32 bit") << "found by its own name";
}

TEST_F(DesktopDialogTest, ThePreviewOfAFileNoLongerListedIsCleared) {
    ScopedRecordingSound sound;
    const FxSequenceFixture boom{.name = "BOOM.SEQ", .frames = {OpaqueFrame(4, 2, 1, 1, 10)}, .rate = 2};
    WriteFileBytes(folder.Path() / "Effects.azp", BuildAzp(EffectsMembers({.fx = {{1, 2, 3, 4, {0}}}, .sequences = {boom}})));
    Open(*FindFamily("fx"), "Effects.azp");
    Select(1);
    ASSERT_EQ(ListItems()[1], "BOOM.SEQ");
    ASSERT_FALSE(dialog->WindowCanvas().IsEmpty());
    ASSERT_TRUE(window.timers.contains(1));

    // Another file opens: the effect stops and is gone.
    OpenSoundBank();
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty());
    // Only the work folder's watch goes on, and the look for edits the opened file has.
    EXPECT_EQ(window.timers,
              (std::map<int, int>{{kWatchTimer, kWatchTimerPeriod}, {kSettleTimer, kSettleMilliseconds}}));

    // A sound that plays stops when another file opens.
    Select(0);
    ASSERT_TRUE(sound.IsPlaying());
    OpenPixBank();
    EXPECT_FALSE(sound.IsPlaying());

    // A rebuild lists the file anew, and the picture shown of the old one goes.
    Extract(Pix());
    Select(0);
    ASSERT_FALSE(dialog->WindowCanvas().IsEmpty());
    Rebuild(Pix());
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty());
    EXPECT_EQ(ui.BeepCount(), 2);
}

}  // namespace
}  // namespace tarnwick::test
