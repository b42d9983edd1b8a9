/*
 * Runs the main dialog through open, extract, rebuild and select for the bank families, and
 * compares what the user would see: messages, beeps, listed items, view mode and menu states. The
 * parameterised tests take their bank bytes, file name and expected items from a BankFamily; the
 * later ones build picture and sound banks from the fixtures at the top, so they can edit the
 * manifest and predict the rebuilt bytes. The tests share the DialogTest fixture's folder, dialog,
 * window and recording ui. Order matters: the bank is written before it is opened, and a rebuild
 * needs the manifest that an extract leaves.
 */
#include <filesystem>

#include "commands/view_mode.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_families.h"
#include "tests/support/bank_fixtures.h"

namespace tarnwick::test {
namespace {

using Kind = RecordingUi::Event::Kind;
using Items = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

// Widens char by char without decoding UTF-8, so it suits ASCII names alone.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The two differ in pixel size: 16 bytes for 2 x 2 pixels is 4 bytes a pixel, 6 bytes for 3 x 1 is
// 2.
const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 2, RampBytes(16, 1)},
    {"Map Key", 3, 1, RampBytes(6, 2)},
};

// Three different formats, each with whole sample frames: 20 of 1 byte, 8 of 4 bytes (two 16-bit
// channels) and 6 of 2 bytes.
const std::vector<SoundFixture> kSounds = {
    {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
    {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(32, 2)},
    {.channels = 1, .samplesPerSecond = 44100, .bitsPerSample = 16, .samples = RampBytes(12, 3)},
};

// The dialog over every bank family whose menu commands are exactly its bank's
// (tests/support/bank_families.h).
class BankDialogTest : public DialogTest, public testing::WithParamInterface<BankFamily> {
protected:
    // The lookup's result is dereferenced untested, so a BankFamily's key must be one that
    // FindFamily knows.
    const Family& TheFamily() const { return *FindFamily(GetParam().familyKey); }
    std::filesystem::path BankPath() const { return folder.Path() / GetParam().fileName; }
    Items ListedItems() const { return GetParam().items; }

    void OpenBank() {
        WriteFileBytes(BankPath(), GetParam().bank);
        Open(TheFamily(), GetParam().fileName);
    }
};

TEST_P(BankDialogTest, OpenListsTheBankAndEnablesOnlyItsMenu) {
    OpenBank();
    // One event means that the file dialog was all the user saw; a message would add another.
    ASSERT_EQ(ui.Events().size(), 1u);
    EXPECT_EQ(ui.Events()[0].kind, Kind::FileDialog);
    EXPECT_EQ(ui.Events()[0].filter, TheFamily().filter);
    EXPECT_EQ(ListItems(), ListedItems());
    EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&TheFamily()));
}

TEST_P(BankDialogTest, FailedOpenShowsTheLoadMessage) {
    WriteFileBytes(BankPath(), GetParam().refusals.front().bytes);  // counts no entries
    Open(TheFamily(), GetParam().fileName);
    const std::vector<RecordingUi::Message> messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, TheFamily().loadFailure);
    EXPECT_EQ(messages[0].owner, MessageOwner::MainWindow);
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_P(BankDialogTest, CancelledOpenForgetsTheListedBank) {
    OpenBank();
    // No file name stands for a user who cancels the dialog. That closes the bank listed before,
    // without a message.
    Open(TheFamily(), std::nullopt);
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(dialog->ViewMode(), kViewNone);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_P(BankDialogTest, ExtractBeepsAndChangesNothingThatCanBeSeen) {
    OpenBank();
    Extract(TheFamily());
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ListItems(), ListedItems());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&TheFamily()));
}

TEST_P(BankDialogTest, FailedExtractShowsBothMessagesAndKeepsTheList) {
    OpenBank();
    // Removed after the open, so the list is already filled and it is the extract that fails to
    // read the file.
    std::filesystem::remove(BankPath());
    Extract(TheFamily());
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Could not open " + std::wstring(GetParam().kind) + L" file.",
                                        TheFamily().extractSteps.front().failureMessage}));
    const std::vector<RecordingUi::Message> messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The module's own message has no owner window; the command's message, which follows, belongs
    // to the main window.
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ui.BeepCount(), 0);
    EXPECT_EQ(ListItems(), ListedItems());
    // The list outlives the failure, but the view mode and the menu commands are reset as if
    // nothing were open.
    EXPECT_EQ(dialog->ViewMode(), kViewNone);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_P(BankDialogTest, ExtractThenRebuildBeepsAndKeepsTheBank) {
    OpenBank();
    Extract(TheFamily());
    // Selects a row first, so that the -1 checked below proves the rebuild cleared the selection.
    // It needs a bank of two or more items.
    Select(1);
    Rebuild(TheFamily());
    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_EQ(ListItems(), ListedItems());
    EXPECT_EQ(dialog->ViewMode(), TheFamily().viewMode);
    EXPECT_EQ(dialog->LastSelection(), -1);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&TheFamily()));
}

TEST_P(BankDialogTest, FailedRebuildKeepsTheBankAndTheList) {
    OpenBank();
    Rebuild(TheFamily());  // nothing was extracted: there is no manifest
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Could not open " + Wide(GetParam().manifestName) + L".",
                                        TheFamily().rebuildSteps.front().failureMessage}));
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_EQ(ListItems(), ListedItems());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

// The pictures and sounds the selections show and play are tested with the previews.
TEST_P(BankDialogTest, SelectionRepaintsAndReportsNothing) {
    OpenBank();
    // A patch of marker colour: if the pixel inside it has changed after the selections, the area
    // was repainted.
    dialog->WindowCanvas().FillRect({300, 100, 310, 110}, 0x123456);
    Select(0);
    Select(0);
    EXPECT_NE(dialog->WindowCanvas().PixelAt(305, 105), 0x123456u);
    EXPECT_EQ(dialog->LastSelection(), 0);
    EXPECT_FALSE(window.timers.contains(1));
    EXPECT_FALSE(window.timers.contains(2));
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ui.BeepCount(), 0);
}

// The family's name becomes the test's suffix, so it must be unique and valid in a GoogleTest
// name.
INSTANTIATE_TEST_SUITE_P(Banks, BankDialogTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

// Fixtures without a parameter, for tests tied to one family; GetParam can't be used in a TEST_F.
class PixDialogTest : public DialogTest {};
class SfxDialogTest : public DialogTest {};

TEST_F(PixDialogTest, RebuildListsTheNewPictures) {
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
    Open(*FindFamily("pix"), "KRImages.pix");
    Extract(*FindFamily("pix"));
    // The manifest is a count, then that many names. Swapping the order and naming Map Key twice
    // shows that the rebuild follows the manifest, repeats included, and not the files in the
    // folder.
    WriteFileText(folder.Path() / "PIXDATA.TXT", "3\r\nMap Key\r\nTitle\r\nMap Key\r\n");
    Rebuild(*FindFamily("pix"));
    EXPECT_EQ(ListItems(), (Items{"Map Key", "Title", "Map Key"}));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"), PixBankBytes({kPictures[1], kPictures[0], kPictures[1]}));
    EXPECT_EQ(ui.BeepCount(), 2);
}

TEST_F(SfxDialogTest, RebuildLeavesTheListAsItWas) {
    WriteFileBytes(folder.Path() / "music.sfx", SoundBankBytes(kSounds));
    Open(*FindFamily("sfx"), "music.sfx");
    Extract(*FindFamily("sfx"));
    // Keeps just the third sound, so the packed file shrinks to kSounds[2] while the list still
    // shows three rows. A picture bank, by contrast, is listed anew after its rebuild.
    WriteFileText(folder.Path() / "SFXDATA.TXT", "1\r\nsound_002.wav\r\n");
    Rebuild(*FindFamily("sfx"));
    EXPECT_EQ(ListItems(), (Items{"sound_000.wav", "sound_001.wav", "sound_002.wav"}));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "music.sfx"), SoundBankBytes({kSounds[2]}));
    EXPECT_EQ(dialog->ViewMode(), kViewSfx);
    EXPECT_EQ(ui.BeepCount(), 2);
}

TEST_F(PixDialogTest, AModuleMessageComesBeforeTheCommandMessage) {
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
    Open(*FindFamily("pix"), "KRImages.pix");
    Extract(*FindFamily("pix"));
    // The manifest still names Title, so the rebuild fails on the missing picture: first the
    // message naming the file, then the command's general one. The old list stays, with extract
    // and rebuild disabled.
    std::filesystem::remove(folder.Path() / "Title.tga");
    Rebuild(*FindFamily("pix"));
    EXPECT_EQ(ui.MessageTexts(), (Texts{ErrorMessage(2, L"opening file 'Title.tga'"), L"Error rebuilding PIX File"}));
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

}  // namespace
}  // namespace tarnwick::test
