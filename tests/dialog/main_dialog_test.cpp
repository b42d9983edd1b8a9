#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <filesystem>

#include "app/dialog_units.h"
#include "app/selection_list_box.h"
#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "resources/resource.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"

namespace tarnwick::test {
namespace {

using namespace resource;
using Kind = RecordingUi::Event::Kind;

const Family& Fx() { return *FindFamily("fx"); }

class MainDialogTest : public DialogTest {
protected:
    void WriteSampleArchive(const std::string& name = "Effects.azp") {
        WriteFileBytes(folder.Path() / name, BuildAzp(SampleMembers()));
    }
};

TEST_F(MainDialogTest, WindowFollowsTheTemplate) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Tarnwick");
    const int menuHeight = dialog->MenuBar()->height();
    EXPECT_EQ(dialog->size(), QSize(857, menuHeight + 531 + dialog->StatusBar()->height()));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->ListBox()->geometry(), QRect(11, menuHeight + 11, 192, 510));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->ListBox()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(dialog->ListBox()->isSortingEnabled());
}

TEST_F(MainDialogTest, MenuBarHasTheSevenMenusWithTheirItemsAndStates) {
    struct Item {
        const char* text;
        int command;
        unsigned state;
    };
    struct Popup {
        const char* title;
        std::vector<Item> items;
    };
    const std::vector<Popup> expected = {
        {"&File", {{"E&xit", 32774, kMenuEnabled}}},
        {"FX File", {{"&Open...", 32781, kMenuEnabled}, {"&Extract", 32782, kMenuGrayed}, {"&Rebuild", 32783, kMenuDisabled}}},
        {"Tanks / Guns / Shadows",
         {{"&Open...", 32778, kMenuEnabled}, {"&Extract", 32779, kMenuDisabled}, {"&Rebuild", 32780, kMenuDisabled}}},
        {"Gadget", {{"&Open...", 32785, kMenuEnabled}, {"&Extract", 32786, kMenuDisabled}, {"&Rebuild", 32787, kMenuDisabled}}},
        {"Sprite", {{"&Open...", 32789, kMenuEnabled}, {"&Extract", 32790, kMenuDisabled}, {"&Rebuild", 32791, kMenuDisabled}}},
        {"PIX", {{"&Open..", 32792, kMenuEnabled}, {"&Extract", 32793, kMenuDisabled}, {"&Rebuild", 32794, kMenuDisabled}}},
        {"SFX", {{"&Open...", 32795, kMenuEnabled}, {"&Extract", 32796, kMenuDisabled}, {"&Rebuild", 32797, kMenuDisabled}}},
    };
    const QList<QAction*> popups = dialog->MenuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE(expected[p].title);
        EXPECT_EQ(popups[static_cast<qsizetype>(p)]->text().toStdString(), expected[p].title);
        const QList<QAction*> items = popups[static_cast<qsizetype>(p)]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected[p].items.size()));
        for (std::size_t i = 0; i < expected[p].items.size(); ++i) {
            const Item& item = expected[p].items[i];
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->text().toStdString(), item.text);
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->data().toInt(), item.command);
            EXPECT_EQ(dialog->MenuItemState(item.command), item.state);
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->isEnabled(), item.state == kMenuEnabled);
        }
    }
}

TEST_F(MainDialogTest, StartsInTheProgramsOwnFolderWithNothingToExtract) {
    CTarnwickDlg fresh;
    EXPECT_EQ(std::filesystem::current_path().wstring(), ExecutableFolder());
    EXPECT_EQ(fresh.ViewMode(), kViewNone);
    EXPECT_EQ(fresh.LastSelection(), -1);
    EXPECT_TRUE(fresh.ListItems().isEmpty());
    // A command whose item is disabled does nothing.
    fresh.RunMenuCommand(kCmdFxExtract);
    fresh.RunMenuCommand(kCmdFxRebuild);
    EXPECT_TRUE(ui.Events().empty());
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
    EXPECT_EQ(std::filesystem::current_path(), folder.Path());
    EXPECT_EQ(ui.BeepCount(), 0);
}

TEST_F(MainDialogTest, CancelledOpenEmptiesTheListAndDisablesEverything) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    Open(Fx(), std::nullopt);

    EXPECT_TRUE(dialog->ListItems().isEmpty());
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
    EXPECT_TRUE(dialog->ListItems().isEmpty());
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
    EXPECT_EQ(ReadFileText(folder.Path() / "AZPDATA.TXT"), "3\r\na.bin\r\nb.bin\r\nFXData.fx\r\n");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "b.bin"), (Bytes{0xFF, 0x00, 0x80}));
}

TEST_F(MainDialogTest, FailedExtractShowsBothMessagesAndKeepsTheList) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    std::filesystem::remove(folder.Path() / "Effects.azp");
    Extract(Fx());

    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, L"Could not open AZP file.");
    EXPECT_EQ(messages[0].owner, MessageOwner::None);
    EXPECT_EQ(messages[1].text, L"Error unpacking AZP file");
    EXPECT_EQ(messages[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ui.BeepCount(), 0);
    EXPECT_EQ(dialog->ListItems().size(), 3);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(MainDialogTest, RebuildRelistsTheNewArchiveAndBeeps) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    Extract(Fx());
    WriteFileText(folder.Path() / "AZPDATA.TXT", "2\r\nb.bin\r\na.bin\r\n");
    ClickListItem(1);
    Rebuild(Fx());

    EXPECT_EQ(ui.BeepCount(), 2);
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
    EXPECT_EQ(dialog->ListItems().size(), 3);
    EXPECT_EQ(ExtractRebuildStates(), OnlyEnabled(nullptr));
}

TEST_F(MainDialogTest, SelectionCountsRepeatsOfTheSameItem) {
    WriteSampleArchive();
    Open(Fx(), "Effects.azp");
    dialog->WindowCanvas().FillRect({300, 100, 310, 110}, 0x123456);

    ClickListItem(0);
    EXPECT_EQ(dialog->LastSelection(), 0);
    EXPECT_EQ(dialog->RepeatCount(), 0);
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty()) << "a selection repaints the whole window";
    ClickListItem(0);
    ClickListItem(0);
    EXPECT_EQ(dialog->RepeatCount(), 2);
    ClickListItem(2);
    EXPECT_EQ(dialog->LastSelection(), 2);
    EXPECT_EQ(dialog->RepeatCount(), 0);
    // A keyboard move is one selection.
    QTest::keyClick(dialog->ListBox(), Qt::Key_Up);
    EXPECT_EQ(dialog->LastSelection(), 1);
    EXPECT_EQ(dialog->RepeatCount(), 0);
    // Members that are no effect sequences show nothing and report nothing.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(MainDialogTest, EnterEscapeAndExitEndTheDialog) {
    struct Case {
        const char* how;
        std::function<void(CTarnwickDlg&)> act;
        int result;
    };
    const std::vector<Case> cases = {
        {"Enter", [](CTarnwickDlg& d) { QTest::keyClick(d.ListBox(), Qt::Key_Return); }, QDialog::Accepted},
        {"Escape", [](CTarnwickDlg& d) { QTest::keyClick(d.ListBox(), Qt::Key_Escape); }, QDialog::Rejected},
        {"File > Exit", [](CTarnwickDlg& d) { d.CommandAction(kCmdFileExit)->trigger(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CTarnwickDlg d;
        d.setResult(-1);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        c.act(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), c.result);
    }
}

TEST_F(MainDialogTest, TimersRestartWithANewPeriodAndStopOnATickOutsideAnAnimatedView) {
    dialog->SetTimer(2, 100);
    dialog->SetTimer(2, 40);
    EXPECT_TRUE(dialog->IsTimerRunning(2));
    EXPECT_EQ(dialog->TimerInterval(2), 40);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(2); }, 2000));
}

TEST_F(MainDialogTest, AMinimisedWindowLeavesItsTimersAlone) {
    dialog->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isMinimized(); }, 2000));
    dialog->SetTimer(1, 5);
    QTest::qWait(100);
    EXPECT_TRUE(dialog->IsTimerRunning(1)) << "ticks of a minimised window change nothing";
    dialog->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(1); }, 2000));
}

}  // namespace
}  // namespace tarnwick::test
