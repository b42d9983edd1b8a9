/*
 * Drives the main dialog through its commands, selections, keys and timer ticks, then compares
 * what the recording window and the recording user interface took down. Most tests first write an
 * archive into the fixture's folder, because Open, Extract and Rebuild work on files there;
 * removing or rewriting a file between two steps stages a failure or an edit. The list and the
 * enabled menu items are checked apart, since a failed step can keep the one while it disables the
 * other.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "dialog/menu_bar.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"

namespace tarnwick::test {
namespace {

using Kind = RecordingUi::Event::Kind;

const Family& Fx() { return *FindFamily("fx"); }

class MainDialogTest : public DialogTest {
protected:
    // The sample holds a.bin, b.bin and FXData.fx, in that order. The dialog isn't told of the
    // file here; a test still has to call Open with the same name.
    void WriteSampleArchive(const std::string& name = "Effects.azp") {
        WriteFileBytes(folder.Path() / name, BuildAzp(SampleMembers()));
    }
};

TEST_F(MainDialogTest, MenuStartsAsTheResourceHasIt) {
    // The Extract item of the FX File menu is greyed, the other eleven disabled without grey.
    std::map<int, unsigned> expected;
    // Keyed by command, so the popups fall away and the whole map is compared at once: a command
    // missing from the window, or one too many, fails as surely as a wrong state.
    for (const MenuPopupLayout& popup : MenuBarLayout()) {
        for (const MenuItemLayout& item : popup.items) expected[item.command] = item.initialState;
    }
    EXPECT_EQ(window.menuStates, expected);
    EXPECT_EQ(MenuBarLayout().size(), 7u);
    EXPECT_EQ(expected.at(kCmdFxExtract), kMenuGrayed);
    EXPECT_EQ(expected.at(kCmdFxRebuild), kMenuDisabled);
    EXPECT_EQ(expected.at(kCmdPixExtract), kMenuDisabled);
    EXPECT_EQ(expected.at(kCmdPixOpen), kMenuEnabled);
    EXPECT_EQ(expected.at(kCmdFileExit), kMenuEnabled);
}

TEST_F(MainDialogTest, StartsInTheProgramsOwnFolderWithNothingToExtract) {
    RecordingWindow freshWindow;
    MainDialog fresh(freshWindow);
    EXPECT_EQ(std::filesystem::current_path().wstring(), ExecutableFolder());
    EXPECT_EQ(fresh.ViewMode(), kViewNone);
    EXPECT_EQ(fresh.LastSelection(), -1);
    EXPECT_TRUE(fresh.ListItems().empty());
    // A command whose item is disabled does nothing.
    fresh.OnCommand(kCmdFxExtract);
    fresh.OnCommand(kCmdFxRebuild);
    EXPECT_TRUE(ui.Events().empty());
    // An empty record means the command ended before the busy cursor was put up, not that it ran
    // and found nothing.
    EXPECT_TRUE(freshWindow.busyShown.empty());
}

TEST_F(MainDialogTest, OpenListsTheMembersAndEnablesOnlyItsFamily) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");

    ASSERT_EQ(ui.Events().size(), 1u);
    EXPECT_EQ(ui.Events()[0].kind, Kind::FileDialog);
    EXPECT_EQ(ui.Events()[0].filter, L"AZP Files (*.azp)|*.azp|");
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"a.bin", "b.bin", "FXData.fx"}));
    EXPECT_EQ(dialog->ViewMode(), kViewFx);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Fx()));
    // Opening moves the process to the archive's folder, away from the program's own where a new
    // dialog starts.
    EXPECT_EQ(std::filesystem::current_path(), folder.Path());
    EXPECT_EQ(ui.BeepCount(), 0);
}

TEST_F(MainDialogTest, CancelledOpenEmptiesTheListAndDisablesEverything) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    // No answer stands for a cancelled file dialog. The archive opened before it leaves the list
    // as well, so cancelling is no way back to the earlier state.
    Open(Fx(), std::nullopt);

    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(dialog->ViewMode(), kViewNone);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainDialogTest, FailedOpenShowsTheMessageOwnedByTheDialog) {
    WriteFileBytes(folder.Path() / "Broken.azp", ByteWriter().I32(-1).Data());
    Open(Fx(), "Broken.azp");

    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, L"Error loading AZP File");
    EXPECT_EQ(messages[0].title, L"Tarnwick");
    EXPECT_EQ(messages[0].owner, MessageOwner::MainWindow);
    EXPECT_TRUE(ListItems().empty());
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(MainDialogTest, ExtractBeepsAndChangesNothingThatCanBeSeen) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    Extract(Fx());

    EXPECT_EQ(ui.BeepCount(), 1);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"a.bin", "b.bin", "FXData.fx"}));
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Fx()));
    EXPECT_EQ(window.busyShown, (std::vector<bool>{true, false})) << "the busy cursor while it runs";
    // The manifest gives the member count, then one name a line in archive order, with CRLF line
    // ends. RebuildRelistsTheNewArchiveAndBeeps replaces this same file.
    EXPECT_EQ(ReadFileText(folder.Path() / "AZPDATA.TXT"), "3\r\na.bin\r\nb.bin\r\nFXData.fx\r\n");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "b.bin"), (Bytes{0xFF, 0x00, 0x80}));
}

TEST_F(MainDialogTest, FailedExtractShowsBothMessagesAndKeepsTheList) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    // The list is already filled, so what fails is the extract's own opening of the file.
    std::filesystem::remove(folder.Path() / "Effects.azp");
    Extract(Fx());

    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"Could not open AZP file.");
    // The first message names the cause and has no owner; the second has the main window as its
    // owner. Their order counts.
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].text, L"Error unpacking AZP file");
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ui.BeepCount(), 0);
    EXPECT_EQ(ListItems().size(), 3u);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(MainDialogTest, RebuildRelistsTheNewArchiveAndBeeps) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    Extract(Fx());
    // The edited manifest swaps two members and drops FXData.fx, and the rebuilt archive follows
    // it: two members, b.bin first. The Extract before it is needed for the loose files.
    WriteFileText(folder.Path() / "AZPDATA.TXT", "2\r\nb.bin\r\na.bin\r\n");
    // Moves the last selection to 1, so the -1 expected below shows that relisting resets it.
    Select(1);
    Rebuild(Fx());

    EXPECT_EQ(ui.BeepCount(), 2);
    EXPECT_EQ(window.busyShown, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(ListItems(), (std::vector<std::string>{"b.bin", "a.bin"}));
    EXPECT_EQ(dialog->ViewMode(), kViewFx);
    EXPECT_EQ(dialog->LastSelection(), -1);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(&Fx()));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Effects.azp"),
              BuildAzp({{"b.bin", {0xFF, 0x00, 0x80}}, {"a.bin", {1, 2, 3, 4, 5}}}));
}

TEST_F(MainDialogTest, FailedRebuildKeepsTheArchiveAndTheList) {
    WriteSampleArchive();
    const Bytes original = ReadFileBytes(folder.Path() / "Effects.azp");
    Open(Fx(), "Effects.azp");
    Rebuild(Fx());  // nothing was extracted: there is no effect text and no manifest

    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{L"Could not open FXDATA.TXT.", L"Error rebuilding FX files"}));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "Effects.azp"), original);
    EXPECT_EQ(ListItems().size(), 3u);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(MainDialogTest, SelectionCountsRepeatsOfTheSameItem) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    // Leaves a mark on the canvas; without it an empty canvas after the selection would prove
    // nothing.
    dialog->WindowCanvas().FillRect({300, 100, 310, 110}, 0x123456);
    const int repaints = window.repaints;

    Select(0);
    EXPECT_EQ(dialog->LastSelection(), 0);
    EXPECT_EQ(dialog->RepeatCount(), 0);
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty()) << "a selection repaints the whole window";
    EXPECT_GT(window.repaints, repaints);
    Select(0);
    Select(0);
    // The first selection of an item counts 0, so three in a row give 2.
    EXPECT_EQ(dialog->RepeatCount(), 2);
    Select(2);
    EXPECT_EQ(dialog->LastSelection(), 2);
    EXPECT_EQ(dialog->RepeatCount(), 0);
    Select(-1);
    EXPECT_EQ(dialog->LastSelection(), 2) << "no selection: nothing to count";
    // Members that are no effect sequences show nothing and report nothing.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainDialogTest, OnlyFileExitEndsTheDialogNeverEnterOrEscape) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    struct Case {
        const char* how;
        std::function<void(MainDialog&)> act;
        std::optional<int> endCode;
    };
    // The cases run in order on one dialog, and Exit comes last because it is the one that ends
    // it.
    const std::vector<Case> cases = {
        {"Enter on a row", [](MainDialog& d) { d.OnEnterKey(0); }, std::nullopt},
        {"Enter on no row", [](MainDialog& d) { d.OnEnterKey(-1); }, std::nullopt},
        {"Escape", [](MainDialog& d) { d.OnEscapeKey(); }, std::nullopt},
        {"Escape once too often", [](MainDialog& d) { d.OnEscapeKey(); }, std::nullopt},
        {"File > Exit", [](MainDialog& d) { d.OnCommand(kCmdFileExit); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        window.endCode.reset();
        c.act(*dialog);
        EXPECT_EQ(window.endCode, c.endCode);
    }
    EXPECT_EQ(ListItems().size(), 3u) << "the file stays listed";
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainDialogTest, TimersRestartWithANewPeriodAndStopOnATickOutsideAnAnimatedView) {
    dialog->SetTimer(2, 100);
    // The same id again replaces the period instead of adding a timer: of 100 and 40, one entry
    // with 40 is left.
    dialog->SetTimer(2, 40);
    EXPECT_EQ(window.timers, (std::map<int, int>{{2, 40}}));
    // No archive is open here, so no view is animated and the tick takes the timer away.
    dialog->OnTimer(2);
    EXPECT_TRUE(window.timers.empty());
}

TEST_F(MainDialogTest, AMinimisedWindowLeavesItsTimersAlone) {
    window.minimised = true;
    dialog->SetTimer(1, 5);
    const int repaints = window.repaints;
    dialog->OnTimer(1);
    EXPECT_TRUE(window.timers.contains(1)) << "ticks of a minimised window change nothing";
    EXPECT_EQ(window.repaints, repaints);
    window.minimised = false;
    // The same tick on the restored window does stop the timer, so it was the minimised state that
    // spared it before.
    dialog->OnTimer(1);
    EXPECT_FALSE(window.timers.contains(1));
}

}  // namespace
}  // namespace tarnwick::test
