/*
 * Checks the gadget bank's commands and its preview, where selecting one gadget repeatedly walks
 * through its images. Selections go through the dialog, and Caption reads back the one line of
 * text drawn, which names the image and its format. Loose TGA files in the folder take the place
 * of bank images in the preview. The failure tests check the order of messages, the view and the
 * menu states.
 */
#include <filesystem>

#include "commands/view_mode.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/gadget_fixtures.h"

namespace tarnwick::test {
namespace {

using Kind = RecordingUi::Event::Kind;
using Items = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

// Covers a gadget with several images of mixed depth, one with none and one with a single image,
// which are the cases the stepping has to handle.
const std::vector<GadgetFixture> kGadgets = {
    {"button", 1, {ThirtyTwoBitImage(3, 2, 1), ThirtyTwoBitImage(2, 2, 60), SixteenBitImage(4, 1, 9)}},
    {"bare", 2, {}},
    {"slider", 3, {SixteenBitImage(5, 2, 3)}},
};

class GadgetDialogTest : public DialogTest {
protected:
    const Family& Gadget() const { return *FindFamily("gadget"); }

    void OpenBank() {
        WriteFileBytes(folder.Path() / "ScrnGadg.gdg", GdgBankBytes(kGadgets));
        Open(Gadget(), "ScrnGadg.gdg");
    }

    // The caption the last selection drew, empty when it drew nothing; checks where it stands.
    std::wstring Caption() {
        const Canvas& canvas = dialog->WindowCanvas();
        if (canvas.TextRuns().empty()) return L"";
        // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(canvas.TextRuns().size(), 1u);
        EXPECT_EQ(canvas.TextRuns()[0].x, canvas.WindowRect().Width() / 3);
        EXPECT_EQ(canvas.TextRuns()[0].y, 48);
        return canvas.TextRuns()[0].text;
    }
};

TEST_F(GadgetDialogTest, OpenListsTheGadgetsAndEnablesOnlyTheGadgetMenu) {
    OpenBank();
    ASSERT_EQ(ui.Events().size(), 1u);
    EXPECT_EQ(ui.Events()[0].kind, Kind::FileDialog);
    EXPECT_EQ(ui.Events()[0].filter, L"Gadget Files (*.gdg)|*.gdg|");
    EXPECT_EQ(ListItems(), (Items{"button", "bare", "slider"}));
    EXPECT_EQ(dialog->ViewMode(), kViewGadget);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Gadget()));
}

TEST_F(GadgetDialogTest, FailedOpenShowsTheLoadMessage) {
    // A bank with no gadgets is refused, so an empty one serves as the bad file.
    WriteFileBytes(folder.Path() / "ScrnGadg.gdg", GdgBankBytes({}));
    Open(Gadget(), "ScrnGadg.gdg");
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Error loading GDG File"}));
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(GadgetDialogTest, SelectingAGadgetAgainStepsThroughItsImages) {
    OpenBank();
    const Texts expected = {L"IMAGE 0: 3 x 2, 32 bit", L"IMAGE 1: 2 x 2, 32 bit", L"IMAGE 2: 4 x 1, 16 bit", L"",
                            L"IMAGE 0: 3 x 2, 32 bit", L"IMAGE 1: 2 x 2, 32 bit"};
    // The count is the index of the image shown. After image 2, the last, comes a blank step with
    // -1, and the next selection starts again at 0.
    const std::vector<int> counts = {0, 1, 2, -1, 0, 1};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        Select(0);
        EXPECT_EQ(Caption(), expected[i]);
        EXPECT_EQ(dialog->RepeatCount(), counts[i]);
        EXPECT_EQ(dialog->WindowCanvas().IsEmpty(), expected[i].empty());
    }
    // Choosing another gadget ends the walk, which had reached image 1 of the first, so the return
    // to item 0 shows image 0 and not image 2.
    Select(2);
    EXPECT_EQ(Caption(), L"IMAGE 0: 5 x 2, 16 bit");
    Select(0);
    EXPECT_EQ(Caption(), L"IMAGE 0: 3 x 2, 32 bit") << "coming back starts again at image 0";
    Select(1);
    EXPECT_EQ(Caption(), L"") << "a gadget without images shows nothing";
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty());
    EXPECT_FALSE(window.timers.contains(1));
    EXPECT_FALSE(window.timers.contains(2));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(GadgetDialogTest, TheImageStandsAt240By80InTheClearedArea) {
    OpenBank();
    Select(0);
    const Canvas& canvas = dialog->WindowCanvas();
    const Bytes& pixels = kGadgets[0].images[0].pixels;
    // Builds 0xRRGGBB from the first pixel's bytes, stored blue, green, red.
    EXPECT_EQ(canvas.PixelAt(240, 80), std::uint32_t{pixels[2]} << 16 | std::uint32_t{pixels[1]} << 8 | pixels[0]);
    // The image is 3 wide and covers x from 240 to 242, so 243 is the first column to its right
    // and shows the background.
    EXPECT_EQ(canvas.PixelAt(243, 80), canvas.BackgroundColor());
    EXPECT_EQ(canvas.PixelAt(240, 48), canvas.BackgroundColor());
    // One pixel left of the image and one row above y 48 stay unpainted, which fixes the left and
    // top edges of the cleared area.
    EXPECT_FALSE(canvas.IsPainted(239, 80));
    EXPECT_FALSE(canvas.IsPainted(240, 47));
}

TEST_F(GadgetDialogTest, ALooseTgaFileIsShownFirstFoundIgnoringCase) {
    OpenBank();
    // The number 001 is the image index, so this file replaces image 1 of "button" although the
    // case differs. Its single pixel of 30, 20, 10 reads as 0x0A141E, and its 1 x 1 size sets the
    // caption apart from the bank's 2 x 2 image.
    WriteFileBytes(folder.Path() / "BUTTON_001.TGA", TgaBytes(1, 1, 32, 0x20, {30, 20, 10, 255}));
    Select(0);
    Select(0);
    EXPECT_EQ(Caption(), L"IMAGE 1: 1 x 1, 32 bit");
    EXPECT_EQ(dialog->WindowCanvas().PixelAt(240, 80), 0x0A141Eu);
    // No loose file exists for image 2, so this one comes from the bank again.
    Select(0);
    EXPECT_EQ(Caption(), L"IMAGE 2: 4 x 1, 16 bit");
}

TEST_F(GadgetDialogTest, ExtractThenRebuildBeepsAndListsTheNewGadgets) {
    OpenBank();
    Extract(Gadget());
    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_EQ(ReadFileText(folder.Path() / "GDGDATA.TXT"), GdgManifestText(kGadgets));
    // The first line, 5, is a value of the bank itself, the second the gadget count; then each
    // line gives a gadget's number and name. The edit drops "bare", swaps the other two and
    // renumbers them.
    WriteFileText(folder.Path() / "GDGDATA.TXT", "5\r\n2\r\n9\tslider\r\n8\tbutton\r\n");
    // Leaves a selection behind, so the -1 checked after the rebuild shows that it was reset.
    Select(1);
    Rebuild(Gadget());
    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ListItems(), (Items{"slider", "button"}));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "ScrnGadg.gdg"),
              GdgBankBytes({{"slider", 9, kGadgets[2].images}, {"button", 8, kGadgets[0].images}}, 5));
    EXPECT_EQ(dialog->ViewMode(), kViewGadget);
    EXPECT_EQ(dialog->LastSelection(), -1);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Gadget()));
}

TEST_F(GadgetDialogTest, FailuresShowTheModulesMessageThenTheCommands) {
    OpenBank();
    Rebuild(Gadget());  // nothing extracted: no manifest
    EXPECT_EQ(ui.MessageTexts(), (Texts{L"Could not open GDGDATA.TXT.", L"Error rebuilding GDG File"}));
    EXPECT_EQ(ListItems(), (Items{"button", "bare", "slider"}));
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));

    ui.Clear();
    // The failed rebuild left Extract and Rebuild disabled, so the bank is opened again before the
    // second failure is tried.
    OpenBank();
    // Extract opens the bank file anew, so it fails once the file is gone, even though the gadgets
    // are listed.
    std::filesystem::remove(folder.Path() / "ScrnGadg.gdg");
    Extract(Gadget());
    const std::vector<RecordingUi::Message> messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"Could not open GDG file.");
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].text, L"Error extracting GDG file");
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ui.BeepCount(), 0);
    EXPECT_EQ(dialog->ViewMode(), kViewNone);
}

}  // namespace
}  // namespace tarnwick::test
