// The list's context menu in the dialog: a member out and in, and the open file verified, from
// the behaviour both windows share; and the title that names the open file.
#include <filesystem>
#include <set>

#include "commands/menu_commands.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/recording_sound.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 2, RampBytes(16, 1)},
    {"Map Key", 3, 1, RampBytes(6, 2)},
};

class MemberDialogTest : public DialogTest {
protected:
    void OpenPictures() {
        WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
        Open(*FindFamily("pix"), "KRImages.pix");
        ui.Clear();
    }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(MemberDialogTest, TheTitleNamesTheOpenFile) {
    EXPECT_EQ(window.title, L"Tarnwick");
    OpenPictures();
    EXPECT_EQ(window.title, L"KRImages.pix - Tarnwick");
    Open(*FindFamily("pix"), "Missing.pix");
    EXPECT_EQ(window.title, L"Tarnwick");
}

TEST_F(MemberDialogTest, NothingIsListedNothingCanBeChosen) {
    EXPECT_FALSE(dialog->MemberCommandEnabled(kCmdMemberVerify, -1));
    dialog->OnMemberCommand(kCmdMemberVerify, -1);
    EXPECT_TRUE(ui.Events().empty());
    OpenPictures();
    // Verify is of the file; extracting and replacing need a listed member under the pointer.
    EXPECT_TRUE(dialog->MemberCommandEnabled(kCmdMemberVerify, -1));
    for (const int command : {kCmdMemberExtract, kCmdMemberReplace}) {
        EXPECT_FALSE(dialog->MemberCommandEnabled(command, -1)) << command;
        EXPECT_FALSE(dialog->MemberCommandEnabled(command, 99)) << command;
        EXPECT_TRUE(dialog->MemberCommandEnabled(command, 0)) << command;
    }
}

TEST_F(MemberDialogTest, AMemberOutAndBackInKeepsTheListAndTheOtherMember) {
    OpenPictures();
    const std::vector<std::string> listed = ListItems();
    dialog->OnMemberCommand(kCmdMemberExtract, 1);
    EXPECT_EQ(Files(), (std::set<std::string>{"KRImages.pix", "Map Key.tga", "PIXDATA.TXT"}));
    EXPECT_EQ(ui.BeepCount(), 1);

    // The picture goes in as the other one, which keeps its bytes.
    ui.AnswerNextFileDialog(folder.File("Map Key.tga"));
    dialog->OnMemberCommand(kCmdMemberReplace, 0);
    ASSERT_EQ(ui.Events().size(), 3u) << StatusText();
    EXPECT_EQ(ui.Events()[1].filter, L"Pictures (*.tga;*.png)|*.tga;*.png|");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"),
              PixBankBytes({{"Title", 3, 1, RampBytes(6, 2)}, {"Map Key", 3, 1, RampBytes(6, 2)}}));
    EXPECT_EQ(ListItems(), listed);
    EXPECT_EQ(StatusText().rfind("Replaced Title in ", 0), 0u) << StatusText();

    // A cancelled file dialog changes nothing.
    ui.Clear();
    dialog->OnMemberCommand(kCmdMemberReplace, 1);
    EXPECT_EQ(ui.Events().size(), 1u);
    EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"),
              PixBankBytes({{"Title", 3, 1, RampBytes(6, 2)}, {"Map Key", 3, 1, RampBytes(6, 2)}}));
}

// Replace Member writes the bank from the one held: what no loose file carries stays (the
// header word 7, where a rebuild writes 2, and the bytes past the 16-bit picture's pixels),
// and the replaced picture's loose file beside the bank takes the new picture too.
TEST_F(MemberDialogTest, AReplaceKeepsWhatNoLooseFileCarries) {
    const std::vector<PictureFixture> pictures = {
        {"Title", 2, 2, RampBytes(16, 1)}, {"Tiles", 2, 2, RampBytes(10, 3)}, {"Map Key", 3, 1, RampBytes(6, 2)}};
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(pictures, 0xCAFE, 7));
    Open(*FindFamily("pix"), "KRImages.pix");
    ui.Clear();
    fs::create_directory(folder.Path() / "in");
    const Bytes pixels = RampBytes(8, 9);
    WriteFileBytes(folder.Path() / "in" / "New.tga", TgaBytes(1, 2, 32, 0x28, pixels));
    WriteFileText(folder.Path() / "Title.tga", "the picture as it was");

    ui.AnswerNextFileDialog((folder.Path() / "in" / "New.tga").wstring());
    dialog->OnMemberCommand(kCmdMemberReplace, 0);
    EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"),
              PixBankBytes({{"Title", 1, 2, pixels}, pictures[1], pictures[2]}, 0xCAFE, 7));
    EXPECT_EQ(ui.MessageTexts(),
              std::vector<std::wstring>{L"'Title.tga' beside 'KRImages.pix' now holds the new member too, so a rebuild "
                                        L"keeps it."});
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Title.tga"), TgaBytes(1, 2, 32, 0x20, pixels));
    EXPECT_EQ(Files(), (std::set<std::string>{"KRImages.pix", "Title.tga", "in"}));
    EXPECT_EQ(StatusText().rfind("Replaced Title in ", 0), 0u) << StatusText();
}

// Replace Member of a sound bank while a sound plays: the sound stops before the bank is
// written anew, the list stays, and a selection afterwards plays the new sound.
TEST_F(MemberDialogTest, ReplacingASoundAfterOnePlayed) {
    const std::vector<SoundFixture> sounds = {
        {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
        {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(12, 5)},
    };
    const SoundFixture bang{.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(30, 9)};
    ScopedRecordingSound sound;
    WriteFileBytes(folder.Path() / "music.sfx", SoundBankBytes(sounds));
    WriteFileBytes(folder.Path() / "bang.wav", CanonicalWavBytes(bang));
    Open(*FindFamily("sfx"), "music.sfx");
    Select(0);
    Select(1);
    ASSERT_TRUE(sound.IsPlaying());

    ui.AnswerNextFileDialog(folder.File("bang.wav"));
    dialog->OnMemberCommand(kCmdMemberReplace, 0);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(StatusText().rfind("Replaced sound_000.wav in ", 0), 0u) << StatusText();
    EXPECT_EQ(ReadFileBytes(folder.Path() / "music.sfx"), SoundBankBytes({bang, sounds[1]}));
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"sound_000.wav", "sound_001.wav"}));
    Select(0);
    ASSERT_TRUE(sound.IsPlaying());
    EXPECT_EQ(sound.PlayedSounds().back().samples, bang.samples);
}

TEST_F(MemberDialogTest, VerifySaysWhatItFoundAndWritesNothingBesideTheFile) {
    OpenPictures();
    dialog->OnMemberCommand(kCmdMemberVerify, -1);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::wstring>{L"KRImages.pix comes back byte for byte from its loose files."});
    EXPECT_EQ(Files(), std::set<std::string>{"KRImages.pix"});
    // The family holds the file again: Extract works on it as before.
    Extract(*FindFamily("pix"));
    EXPECT_EQ(Files(), (std::set<std::string>{"KRImages.pix", "Map Key.tga", "PIXDATA.TXT", "Title.tga"}));
}

// A member's files are the ones its extract wrote, however many: a gadget's images from 1000
// up are named with four digits. The status line counts what was written beside the file.
TEST_F(MemberDialogTest, AGadgetExtractedAloneGetsEveryImageFile) {
    std::vector<GadgetImageFixture> images;
    for (int i = 0; i < 1002; ++i) images.push_back(SixteenBitImage(1, 1, static_cast<std::uint8_t>(i)));
    const std::vector<GadgetFixture> gadgets = {{"Big", 1, images}, {"Bigger", 2, {SixteenBitImage(1, 1, 7)}}};
    WriteFileBytes(folder.Path() / "Gadgets.gdg", GdgBankBytes(gadgets));
    Open(*FindFamily("gadget"), "Gadgets.gdg");
    const struct {
        bool manifestThere;
        std::string status;
    } cases[] = {
        {false, "Extracted Big: 1003 files into "},
        {true, "Extracted Big: 1002 files into "},  // the manifest there stays as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        for (const std::string& file : Files()) {
            if (file != "Gadgets.gdg" && !(c.manifestThere && file == "GDGDATA.TXT")) fs::remove(folder.Path() / file);
        }
        ui.Clear();
        dialog->OnMemberCommand(kCmdMemberExtract, 0);
        EXPECT_TRUE(ui.MessageTexts().empty());
        EXPECT_EQ(StatusText(), c.status + fs::current_path().string());
        const std::set<std::string> files = Files();
        EXPECT_EQ(files.size(), 1002u + 2u);
        for (const int i : {0, 999, 1000, 1001}) {
            const std::string name = i < 1000 ? "Big_" + std::string(i < 10 ? "00" : "") + std::to_string(i) + ".tga"
                                              : "Big_" + std::to_string(i) + ".tga";
            EXPECT_EQ(ReadFileBytes(folder.Path() / name), GadgetImageTgaBytes(images[static_cast<std::size_t>(i)]))
                << name;
        }
        EXPECT_FALSE(files.contains("Bigger_000.tga"));
    }
}

}  // namespace
}  // namespace tarnwick::test
