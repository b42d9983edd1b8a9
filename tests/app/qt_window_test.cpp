// The Qt window over the dialog's behaviour: that it is laid out from the template, builds the
// menus, shows what the behaviour tells it (menu states, list, status line, canvas, timers) and
// forwards what the user does (menu items, list selections by mouse and keyboard, keys, drops,
// the file named on the command line). The behaviour itself is tested in tests/dialog/.
#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/qt_sound_output.h"
#include "app/progress_window.h"
#include "app/qt_user_interface.h"
#include "app/member_table_view.h"
#include "app/preview_pane_widget.h"
#include "app/tarnwick_app.h"
#include "app/tarnwick_dlg.h"
#include "commands/family.h"
#include "commands/menu_commands.h"
#include "commands/view_mode.h"
#include "dialog/menu_bar.h"
#include "formats/command_progress.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

using Items = std::vector<std::string>;

// The lookup result is dereferenced without a check, so the key must name an existing family. The
// reference also serves as an identity: the menu test compares its address with those of the
// entries of Families(), which works because both reach the same objects.
const Family& Pix() { return *FindFamily("pix"); }

// Each picture carries four bytes per pixel: 2 x 1 gives 8 bytes, 1 x 1 gives 4. The names are in
// reverse alphabetical order and only the second contains "ke", so sorting and filtering both
// visibly change the list.
const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 1, {0, 0, 255, 255, 255, 255, 255, 128}},
    {"Map Key", 1, 1, {10, 20, 30, 255}},
};

// The families keep state outside the dialog, so replacing the dialog alone would let one test's
// open bank show up in the next. A family without a reset function is skipped.
void ResetModules() {
    for (const Family& family : Families()) {
        if (family.resetState != nullptr) family.resetState();
    }
}

// Each test gets a fresh dialog, an empty temporary folder and a recorder standing in for the
// user's dialogs. The recorder is declared before the dialog and so outlives it, which keeps it in
// place for whatever the dialog asks while it is built or torn down.
class QtWindowTest : public ::testing::Test {
protected:
    QtWindowTest() { Restart(); }
    // The dialog goes first, so that it never looks at modules that have already been reset; the
    // folder and the recorder follow as members, in reverse order of declaration.
    ~QtWindowTest() override {
        dialog.reset();
        ResetModules();
    }

    // Also used in the middle of a test to start over in the same folder. The old dialog is
    // destroyed before the modules are reset and before the new one is built, so the two never
    // share module state.
    void Restart() {
        dialog.reset();
        ResetModules();
        dialog = std::make_unique<CTarnwickDlg>();
        // The dialog makes its own folder current; the tests work in theirs.
        std::filesystem::current_path(folder.Path());
        // Drops whatever was recorded during construction, so that a later check for no events
        // speaks only of what the test did.
        ui.Clear();
    }

    // Goes the whole way a user does, from the menu item through the file dialog to the filled
    // list. The answer has to be queued before the action is triggered, because the command asks
    // for the file while trigger() runs.
    void OpenPixBank(const std::vector<PictureFixture>& pictures = kPictures) {
        WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(pictures));
        ui.AnswerNextFileDialog(folder.File("KRImages.pix"));
        dialog->CommandAction(kCmdPixOpen)->trigger();
    }

    // Gives the rows as they are shown, so the result follows the filter and the sort order rather
    // than the order of the bank.
    Items ListItems() const {
        Items items;
        for (const QString& item : dialog->ListItems()) items.push_back(item.toStdString());
        return items;
    }

    // Drags `files` over the window and drops them; false when the window refuses the drag.
    bool Drop(const std::vector<std::filesystem::path>& files) {
        // Files travel as local file URLs in the MIME data, the form in which a desktop hands over
        // dragged files. The data lives on the stack and must outlast both events, which only
        // point to it.
        QList<QUrl> urls;
        for (const auto& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
        // A window that does not accept the enter event gets no drop from Qt either, so the helper
        // stops here instead of sending one.
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(400, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &drop);
        // The window opens the file once the drop is over.
        QApplication::processEvents();
        return true;
    }

    // Sends the list box a mouse event at the centre of item `row` (or at `at`).
    void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int row,
               Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // Finds the row through the model index, so `row` counts the rows now shown, from 0, and
        // not members. The rectangle is that of column 0, in viewport coordinates, which is what
        // MouseAt expects.
        MemberTableView* list = dialog->ListBox();
        MouseAt(type, button, held, list->visualRect(list->model()->index(row, 0)).center(), keys);
    }
    void MouseAt(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                 Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // An item view takes its mouse input through the viewport, not through the outer widget
        // with the headers and scroll bars. sendEvent returns after the event is handled, so a
        // test can check the result on the next line.
        QWidget* viewport = dialog->ListBox()->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, keys);
        QApplication::sendEvent(viewport, &event);
    }
    void Click(Qt::MouseButton button, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // `held` is the state after the event: the button is down in the press and already gone in
        // the release.
        Mouse(QEvent::MouseButtonPress, button, button, row, keys);
        Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, row, keys);
    }

    TempFolder folder;
    ScopedRecordingUi ui;
    std::unique_ptr<CTarnwickDlg> dialog;
};

// The widgets of the window's client area that must never cover each other.
std::vector<std::pair<const char*, QRect>> ClientWidgets(CTarnwickDlg& d) {
    // The widgets have different parents, so their own positions can't be compared. Mapping each
    // origin to the window puts all the rectangles in one coordinate system.
    const auto in = [&](QWidget* w) { return QRect(w->mapTo(&d, QPoint(0, 0)), w->size()); };
    return {{"menu bar", in(d.MenuBar())},
            {"filter", in(d.FilterField())},
            {"list", in(d.ListBox())},
            {"preview", in(d.PreviewPane())},
            {"status line", in(d.StatusBar())}};
}

TEST_F(QtWindowTest, WindowStartsAtTheTemplatesSizeAndIsNeverSmaller) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Tarnwick");
    // The heights of the menu bar and status line depend on font and style, so they are taken from
    // the widgets. Only the 531 pixels between them are fixed.
    const int menuHeight = dialog->MenuBar()->sizeHint().height();
    const int statusHeight = dialog->StatusBar()->sizeHint().height();
    EXPECT_GT(statusHeight, 0);
    EXPECT_EQ(dialog->size(), QSize(857, menuHeight + 531 + statusHeight));
    // The starting size doubles as the lower limit, which the resize test relies on when it asks
    // for less.
    EXPECT_EQ(dialog->minimumSize(), dialog->size());
    EXPECT_GT(dialog->maximumSize().width(), 10000) << "it can be resized";
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The list keeps the template's place, 7 dialog units in, 128 wide, below the filter.
    const QRect list(dialog->ListBox()->mapTo(dialog.get(), QPoint(0, 0)), dialog->ListBox()->size());
    // Both numbers fit 1.5 pixels to a horizontal dialog unit: 7 units are 10.5, rounded up to 11,
    // and 128 units are exactly 192.
    EXPECT_EQ(list.left(), 11);
    EXPECT_EQ(list.width(), 192);
    EXPECT_EQ(dialog->ListBox()->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(dialog->ListBox()->model()->columnCount(), kMemberColumnCount);
    // The previews' pane is the template's area right of the list, in the window's own colour.
    const Canvas& canvas = dialog->Behaviour().WindowCanvas();
    EXPECT_EQ(dialog->Behaviour().PreviewShownRect().Width(), dialog->PreviewPane()->width());
    EXPECT_EQ(dialog->Behaviour().PreviewShownRect().Height(), dialog->PreviewPane()->height());
    // rgb() puts an opaque alpha in the top byte, while the canvas keeps the colour alone; the
    // mask takes the alpha off before comparing.
    EXPECT_EQ(canvas.BackgroundColor(), dialog->palette().color(QPalette::Window).rgb() & 0xFFFFFFu);
}

// Resized, maximised or with the bar between list and pane moved, nothing covers anything
// else, list and pane take the room, and the previews' canvas follows the pane.
TEST_F(QtWindowTest, ResizedNothingOverlapsAndBothSidesGrow) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Measured after the window is exposed, when the layout has given the widgets their real
    // sizes; taken earlier, the widths could be meaningless.
    const QSize smallest = dialog->minimumSize();
    const int listWidth = dialog->ListBox()->width();
    const int paneWidth = dialog->PreviewPane()->width();
    // From 857 to 1400 the window gains 543 pixels of width. The checks below expect the pane to
    // grow and the list to stay as it was.
    dialog->resize(1400, 900);
    QApplication::processEvents();
    EXPECT_GT(dialog->PreviewPane()->width(), paneWidth) << "the pane takes what the window grows by";
    EXPECT_EQ(dialog->ListBox()->width(), listWidth) << "the list keeps its width";
    EXPECT_GT(dialog->ListBox()->height(), 510);
    struct Case {
        const char* how;
        std::function<void(CTarnwickDlg&)> act;
    };
    // The cases share one window and run in this order, each starting from the state the one
    // before left. The last undoes the maximising, since resize() is meant for a window in its
    // normal state.
    const std::vector<Case> cases = {
        {"wider and higher", [](CTarnwickDlg& d) { d.resize(1400, 900); }},
        {"below the smallest", [](CTarnwickDlg& d) { d.resize(300, 200); }},
        {"the bar moved right", [](CTarnwickDlg& d) { d.Splitter()->setSizes({500, 300}); }},
        {"maximised", [](CTarnwickDlg& d) { d.showMaximized(); }},
        {"back to normal", [](CTarnwickDlg& d) {
             d.showNormal();
             d.resize(d.minimumSize());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.act(*dialog);
        // Maximising and restoring go through the window system, which may answer a little later;
        // the wait lets its resize events arrive before anything is measured.
        QTest::qWait(50);
        QApplication::processEvents();
        // The headless screen may be smaller than the window's smallest size; maximised, the
        // window then takes the screen.
        if (!dialog->isMaximized()) {
            EXPECT_GE(dialog->width(), smallest.width());
            EXPECT_GE(dialog->height(), smallest.height());
        }
        const auto widgets = ClientWidgets(*dialog);
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            EXPECT_TRUE(dialog->rect().contains(widgets[i].second)) << widgets[i].first << " lies inside the window";
            EXPECT_GT(widgets[i].second.width(), 0) << widgets[i].first;
            // Starting at i + 1 checks each pair once and never a widget against itself: five
            // widgets make ten pairs.
            for (std::size_t j = i + 1; j < widgets.size(); ++j) {
                EXPECT_FALSE(widgets[i].second.intersects(widgets[j].second))
                    << widgets[i].first << " and " << widgets[j].first;
            }
        }
        // The behaviour has its own idea of the visible preview area, separate from the widget. If
        // a resize failed to reach it, drawing would still be laid out for the old size.
        const Rect& shown = dialog->Behaviour().PreviewShownRect();
        EXPECT_EQ(QSize(shown.Width(), shown.Height()), dialog->PreviewPane()->size());
        // The canvas window ends three pixels right of the area shown, and that margin has to stay
        // the same at every size.
        EXPECT_EQ(dialog->Behaviour().WindowCanvas().WindowRect().right, shown.right + 3);
    }
}

TEST_F(QtWindowTest, MenuBarIsBuiltFromTheLayoutAndShowsTheStates) {
    // The seven menus, then the Work menu.
    std::vector<MenuPopupLayout> layout = MenuBarLayout();
    // The Work menu has a layout function of its own and stands last in the bar, so it is appended
    // here to let one loop compare everything by position.
    layout.push_back(WorkMenuLayout());
    const QList<QAction*> popups = dialog->MenuBar()->actions();
    // An assertion rather than an expectation, because the loop indexes `popups` by the layout's
    // positions and would run past the end if the bar were shorter.
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(layout.size()));
    for (std::size_t p = 0; p < layout.size(); ++p) {
        const QString title = QString::fromWCharArray(layout[p].title);
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(popups[static_cast<qsizetype>(p)]->text(), title);
        const QList<QAction*> items = popups[static_cast<qsizetype>(p)]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(layout[p].items.size()));
        for (std::size_t i = 0; i < layout[p].items.size(); ++i) {
            const MenuItemLayout& item = layout[p].items[i];
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->text(), QString::fromWCharArray(item.text));
            // Each action carries its command number as data. The number is compared as well as
            // the text, since an item with the right wording could still run another command.
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->data().toInt(), item.command);
            EXPECT_EQ(items[static_cast<qsizetype>(i)]->isEnabled(), item.initialState == kMenuEnabled);
        }
    }
    // The Open item of the PIX menu has two dots.
    EXPECT_EQ(dialog->CommandAction(kCmdPixOpen)->text().toStdString(), "&Open..");

    // Chosen from the menu, Open lists the file and enables its family's items only.
    OpenPixBank();
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    for (const Family& family : Families()) {
        // Compares addresses, so exactly one family, PIX, is expected to have its items enabled;
        // every other family's must be disabled after the same open.
        EXPECT_EQ(dialog->CommandAction(family.extractCommand)->isEnabled(), &family == &Pix()) << family.key;
        EXPECT_EQ(dialog->CommandAction(family.rebuildCommand)->isEnabled(), &family == &Pix()) << family.key;
    }
    EXPECT_EQ(dialog->StatusLabelText().toStdString(),
              "Opened " + (folder.Path() / "KRImages.pix").string() + ": 2 members");
}

// Enter and Escape, from the list or the filter field, never close the window; File > Exit and
// the close box do.
TEST_F(QtWindowTest, OnlyFileExitAndTheCloseBoxCloseTheWindow) {
    struct Case {
        const char* how;
        std::function<void(CTarnwickDlg&)> act;
        bool closes;
        int result;
    };
    // Each case gets a window of its own, since two of them close it. Return and the keypad's
    // Enter are different keys in Qt, and the cases use one in the list and the other in the
    // filter.
    const std::vector<Case> cases = {
        {"Enter", [](CTarnwickDlg& d) { QTest::keyClick(d.ListBox(), Qt::Key_Return); }, false, -1},
        {"Escape", [](CTarnwickDlg& d) { QTest::keyClick(d.ListBox(), Qt::Key_Escape); }, false, -1},
        {"Enter in the filter", [](CTarnwickDlg& d) { QTest::keyClick(d.FilterField(), Qt::Key_Enter); }, false, -1},
        {"Escape in the filter", [](CTarnwickDlg& d) { QTest::keyClick(d.FilterField(), Qt::Key_Escape); }, false, -1},
        {"File > Exit", [](CTarnwickDlg& d) { d.CommandAction(kCmdFileExit)->trigger(); }, true, 0},
        {"the close box", [](CTarnwickDlg& d) { d.close(); }, true, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CTarnwickDlg d;
        // A new QDialog already has the result 0, which is also the value of Rejected. Starting
        // from -1 shows whether anything set a result: keys that close nothing leave -1, and both
        // ways of closing leave 0.
        d.setResult(-1);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        c.act(d);
        EXPECT_EQ(d.isVisible(), !c.closes);
        EXPECT_EQ(d.result(), c.result);
    }
}

// Enter plays or shows the row with the focus, as selecting it does; typing in the filter
// narrows the rows; a click on a heading sorts.
TEST_F(QtWindowTest, EnterShowsTheRowTheFilterNarrowsAndHeadingsSort) {
    OpenPixBank();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // Enter acts on the row with the focus, so row 1 is made current first. Without a filter or
    // sort that row is member 1, the 1 x 1 picture whose size the canvas then shows.
    dialog->ListBox()->setCurrentIndex(dialog->ListBox()->model()->index(1, 0));
    QTest::keyClick(dialog->ListBox(), Qt::Key_Return);
    EXPECT_EQ(dialog->Behaviour().LastSelection(), 1);
    ASSERT_EQ(dialog->Behaviour().WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(dialog->Behaviour().WindowCanvas().TextRuns()[0].text, L"1 x 1, 32 bit");

    // Lower-case "ke" has to find "Map Key", so the match ignores case and may lie anywhere in the
    // name.
    QTest::keyClicks(dialog->FilterField(), "ke");
    EXPECT_EQ(ListItems(), (Items{"Map Key"}));
    dialog->FilterField()->clear();
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    QHeaderView* header = dialog->ListBox()->horizontalHeader();
    // A point just inside the first heading, in the coordinates of the header's viewport, to which
    // the click is sent.
    const QPoint name(header->sectionViewportPosition(0) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, name);
    EXPECT_EQ(ListItems(), (Items{"Map Key", "Title"}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The row with Title, now second, is still member 0.
    Click(Qt::LeftButton, 1);
    // Selections are reported as member numbers, not rows. After sorting, row 1 holds Title, which
    // is member 0; mixing the two up would show or extract the wrong picture.
    EXPECT_EQ(dialog->Behaviour().LastSelection(), 0);
    EXPECT_EQ(dialog->Behaviour().SelectedMembers(), std::vector<int>{0});
}

TEST_F(QtWindowTest, WindowTimersRestartWithANewPeriodAndTickIntoTheDialog) {
    dialog->Behaviour().SetTimer(2, 100);
    // Setting a timer that already runs replaces its period and leaves one timer under that
    // number, so 40 is expected here and not 100.
    dialog->Behaviour().SetTimer(2, 40);
    EXPECT_TRUE(dialog->IsTimerRunning(2));
    EXPECT_EQ(dialog->TimerInterval(2), 40);
    // Outside an animated view the first tick stops the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(2); }, 2000));
    // The window's timer and the behaviour's record of it are separate and must agree, or a later
    // start could be taken for a restart.
    EXPECT_FALSE(dialog->Behaviour().IsTimerRunning(2));
}

TEST_F(QtWindowTest, AMinimisedWindowLeavesItsTimersAlone) {
    dialog->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isMinimized(); }, 2000));
    // With a period of 5 ms, about twenty ticks fall due in the 100 ms wait. In a window that is
    // not minimised the first would have stopped the timer, so its still running shows that the
    // ticks were ignored.
    dialog->Behaviour().SetTimer(1, 5);
    QTest::qWait(100);
    EXPECT_TRUE(dialog->IsTimerRunning(1)) << "ticks of a minimised window change nothing";
    dialog->showNormal();
    // Once the window is restored, the next tick is handled as usual and stops the timer, since no
    // animated view is open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(1); }, 2000));
}

TEST_F(QtWindowTest, ASpriteSequencePlaysOnTheWindowsTimer) {
    // Each sprite is 4 x 4, so 16 pixels, all of one colour. A single sampled pixel is therefore
    // enough to tell which frame is on the canvas.
    SprFixture file;
    file.sprites = {{4, 4, 1, 2, Bgra(std::vector<std::uint32_t>(16, 0xFF2040C0))},
                    {4, 4, 0, 0, Bgra(std::vector<std::uint32_t>(16, 0xFFC04020))}};
    // One sequence that plays sprite 0 and then sprite 1, so the colour of the second sprite is
    // the one left when it ends.
    file.sequences = {{0, {0, 1}}};
    WriteFileBytes(folder.Path() / "Soldier", SprBytes(file));
    ui.AnswerNextFileDialog(folder.File("Soldier"));
    dialog->RunMenuCommand(kCmdSpriteOpen);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    Click(Qt::LeftButton, 0);
    ASSERT_TRUE(dialog->IsTimerRunning(2));
    EXPECT_EQ(dialog->TimerInterval(2), 100);
    // Two ticks: the second frame, then the end of the sequence, which stops the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(2); }, 2000));
    const Canvas& canvas = dialog->Behaviour().WindowCanvas();
    // Samples the middle of the canvas's width, 80 pixels down, and finds the second sprite's
    // 0xFFC04020 without its alpha byte. The last frame thus stays visible after the timer stops.
    EXPECT_EQ(canvas.PixelAt(canvas.ClientRect().Width() / 2, 80), 0xC04020u);
}

TEST_F(QtWindowTest, FileDialogShowsEachDescriptionOnceThenAllFiles) {
    struct Case {
        const char* family;
        QStringList filters;
    };
    const std::vector<Case> cases = {
        {"fx", {"AZP Files (*.azp)", "All files (*)"}},
        {"tanks", {"AZP Files (*.azp)", "All files (*)"}},
        {"gadget", {"Gadget Files (*.gdg)", "All files (*)"}},
        {"sprite",
         {"Terrain Sprites (Terrain)", "Terrain Alpha (TerrainA.stm)", "Soldier Sprites (Soldier)",
          "Sprite Files (*.spr *.stm)", "All files (*)"}},
        {"pix", {"PIX Files (*.pix)", "All files (*)"}},
        {"sfx", {"SFX Files (*.sfx)", "All files (*)"}},
    };
    for (const Case& c : cases) {
        // The lists are compared whole, so the order counts too: the family's own entries first,
        // in their given order, and the catch-all last.
        EXPECT_EQ(FileDialogFilters(FindFamily(c.family)->filter), c.filters) << c.family;
    }
}

TEST_F(QtWindowTest, FileDialogStartsInTheFolderOfTheFileOpenedLast) {
    QtUserInterface desktop;
    // Uses the real desktop interface, not the recorder, because the remembered folder is what is
    // tested. Noting the file is enough; it does not have to exist.
    desktop.NoteOpenedFile(folder.File("KRImages.pix"));
    const QString opened = QString::fromStdString(folder.Path().string());
    // Another run, started elsewhere.
    TempFolder elsewhere;
    QString shownFolder;
    QStringList shownFilters;
    // ChooseFileToOpen blocks in the dialog's own event loop, so nothing after the call could
    // inspect it. The zero timer is set beforehand and fires inside that loop, where it reads the
    // dialog and then rejects it to let the call return.
    QTimer::singleShot(0, [&] {
        auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(fileDialog, nullptr);
        shownFolder = fileDialog->directory().absolutePath();
        shownFilters = fileDialog->nameFilters();
        fileDialog->reject();
    });
    // A rejected dialog gives no path at all, which callers can tell apart from a chosen file.
    EXPECT_EQ(desktop.ChooseFileToOpen(Pix().filter), std::nullopt);
    EXPECT_EQ(shownFolder, opened);
    EXPECT_EQ(shownFilters, (QStringList{"PIX Files (*.pix)", "All files (*)"}));
}

TEST_F(QtWindowTest, FileNamedOnTheCommandLineOpensOnceTheWindowIsUp) {
    // The first argument is the program's own name and must not be taken for a file.
    EXPECT_EQ(FileNamedOnCommandLine({"tarnwick"}), std::nullopt);
    std::filesystem::create_directory(folder.Path() / "banks");
    WriteFileBytes(folder.Path() / "banks" / "KRImages.pix", PixBankBytes(kPictures));
    const std::optional<std::wstring> path = FileNamedOnCommandLine({"tarnwick", "banks/KRImages.pix"});
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder.Path() / "banks" / "KRImages.pix").wstring()) << "made whole in the folder it was given in";

    // Only notes the path: the list is still empty afterwards, and the file is opened when the
    // window is shown and the event loop runs.
    dialog->OpenWhenShown(*path);
    EXPECT_TRUE(ListItems().empty());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ListItems().empty(); }, 2000));
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(dialog->Behaviour().ViewMode(), kViewPix);
    // Opening a bank makes the bank's folder current, which matters because the commands write and
    // read loose files there.
    EXPECT_EQ(std::filesystem::current_path(), folder.Path() / "banks");
    EXPECT_TRUE(ui.Events().empty()) << "no file dialog, no message";
}

TEST_F(QtWindowTest, ADroppedFileOpensAndOfSeveralTheFirst) {
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
    WriteFileText(folder.Path() / "notes.txt", "hello");
    ASSERT_TRUE(Drop({folder.Path() / "KRImages.pix"}));
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(dialog->Behaviour().ViewMode(), kViewPix);
    EXPECT_TRUE(ui.Events().empty());
    // Begins again with an empty list; otherwise the rows left by the first drop would pass for
    // the result of the second.
    Restart();
    ASSERT_TRUE(Drop({folder.Path() / "KRImages.pix", folder.Path() / "notes.txt"}));
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    // Two files were dropped and the first was opened, so one is left to mention. It is reported
    // in the status line, not in a message box that would have to be dismissed.
    EXPECT_NE(dialog->StatusLabelText().toStdString().find("1 other file dropped was not opened"), std::string::npos)
        << dialog->StatusLabelText().toStdString();
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(QtWindowTest, ListSelectsAsTheWindowsListDoes) {
    // Three rows are the fewest that allow a range with a row in between, and a drag that goes too
    // far and comes back.
    OpenPixBank({kPictures[0], kPictures[1], kPictures[0]});
    // A list that is not on the screen ignores drags.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    MemberTableView* list = dialog->ListBox();
    // Counts the reports the list makes to the behaviour. Each gesture must give exactly one,
    // since a surplus report would count as selecting the item again.
    QSignalSpy reports(list, &MemberTableView::userSelected);
    MainDialog& behaviour = dialog->Behaviour();
    using Members = std::vector<int>;

    Click(Qt::LeftButton, 0);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(behaviour.LastSelection(), 0);

    // A right click selects nothing and reports nothing.
    Click(Qt::RightButton, 2);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(behaviour.SelectedMembers(), Members{0});

    // A click on the item already selected counts as selecting it again.
    Click(Qt::LeftButton, 0);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(behaviour.RepeatCount(), 1);

    // Ctrl+click takes a row in, and out again; Shift+click a range.
    Click(Qt::LeftButton, 2, Qt::ControlModifier);
    // The selected members come in ascending order, while LastSelection is the row clicked most
    // recently.
    EXPECT_EQ(behaviour.SelectedMembers(), (Members{0, 2}));
    EXPECT_EQ(behaviour.LastSelection(), 2);
    Click(Qt::LeftButton, 2, Qt::ControlModifier);
    EXPECT_EQ(behaviour.SelectedMembers(), Members{0});
    EXPECT_EQ(list->SelectedRow(), -1) << "the row taken out is no selection to show";
    Click(Qt::LeftButton, 0);
    Click(Qt::LeftButton, 2, Qt::ShiftModifier);
    EXPECT_EQ(behaviour.SelectedMembers(), (Members{0, 1, 2}));

    // A click below the last item changes nothing.
    const int reported = static_cast<int>(reports.count());
    MouseAt(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(20, list->viewport()->height() - 5));
    MouseAt(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(20, list->viewport()->height() - 5));
    EXPECT_EQ(reports.count(), reported);
    EXPECT_EQ(behaviour.SelectedMembers(), (Members{0, 1, 2}));

    // A drag reports once, when the button is let go, and the preview shows the row it ends on.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 0);
    // In a move event no button changes, so the button argument is NoButton and the left button
    // appears only among those held.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 2);
    // Coming back from row 2 to row 1 shrinks the selection from 0 to 2 down to 0 to 1, so row 2
    // must not stay selected.
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 1);
    EXPECT_EQ(reports.count(), reported);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 1);
    EXPECT_EQ(reports.count(), reported + 1);
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(behaviour.LastSelection(), 1);
    EXPECT_EQ(behaviour.SelectedMembers(), (Members{0, 1})) << "the rows it passed";
    ASSERT_EQ(behaviour.WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(behaviour.WindowCanvas().TextRuns()[0].text, L"1 x 1, 32 bit");

    // A keyboard move is one selection.
    QTest::keyClick(list, Qt::Key_Down);
    // One report for the whole drag and one for the key. Down starts from row 1, where the drag
    // ended, and lands on row 2.
    EXPECT_EQ(reports.count(), reported + 2);
    EXPECT_EQ(behaviour.LastSelection(), 2);
    EXPECT_EQ(behaviour.RepeatCount(), 0);
    EXPECT_EQ(behaviour.SelectedMembers(), Members{2});
}

TEST_F(QtWindowTest, DesktopSoundOutputPlaysOnlyWhereThereIsAnAudioDevice) {
    QtSoundOutput output;
    const SoundFormat format{1, 1, 11025, 8};
    EXPECT_EQ(output.HasDevice(), !QMediaDevices::defaultAudioOutput().isNull());
    // 11025 bytes at 11025 eight-bit samples a second last one second. 128 is the middle of the
    // unsigned range, so the sound is silence, yet long enough to be caught playing.
    output.Play(format, std::vector<std::uint8_t>(11025, 128));
    // Build machines often have no sound device, so both outcomes are accepted; without one, Play
    // must simply do nothing.
    if (!output.HasDevice()) {
        EXPECT_FALSE(output.IsPlaying());
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return output.IsPlaying(); }, 2000));
        output.Stop();
        EXPECT_FALSE(output.IsPlaying());
    }
    // A format no device plays is not played.
    output.Play({2, 1, 11025, 4}, std::vector<std::uint8_t>(100, 0));
    EXPECT_FALSE(output.IsPlaying());
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(QtWindowTest, ALongExtractShowsTheProgressWindowWhileTheWindowGoesOn) {
    std::vector<PictureFixture> pictures;
    // Each picture is 2 x 1 and takes 8 bytes, so the four make 32. Held after two, the work has
    // done 16 of 32 bytes, hence the 50% and the text expected below.
    for (int i = 0; i < 4; ++i) pictures.push_back({"Picture " + std::to_string(i), 2, 1, RampBytes(8, 1)});
    OpenPixBank(pictures);
    // The work holds at its second member until the test has seen the window; Cancel lets
    // it stop there.
    std::atomic<bool> holding{false};
    dialog->Behaviour().WatchWork([&](const WorkProgress& progress) {
        // The callback runs on the work's own thread, while the test's thread keeps the event loop
        // going. The flag they share is atomic for that reason, and calls for other members return
        // at once.
        if (progress.done != 2) return;
        holding = true;
        while (!StopAsked()) std::this_thread::yield();
    });
    // The watcher has to be in place before this, because the work starts here and could otherwise
    // pass the second member unseen. trigger() returns while the work is still running.
    dialog->CommandAction(kCmdPixExtract)->trigger();
    ASSERT_TRUE(dialog->Behaviour().IsWorking());
    // The event loop runs meanwhile: the work timer shows the progress window with its title.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return holding && dialog->Progress() != nullptr && dialog->Progress()->isVisible() &&
               dialog->Progress()->windowTitle() == QStringLiteral("50% Extracting KRImages.pix");
    }, 5000));
    EXPECT_EQ(dialog->Progress()->Text(), QStringLiteral("Extracting 2 of 4, 16 bytes of 32 bytes"));
    EXPECT_EQ(dialog->Progress()->Percent(), 50);
    EXPECT_LE(dialog->TimerInterval(kWorkTimer), 100);
    // Neither a second extract nor leaving the program may start while the worker is busy; the
    // extract item comes back when the work has ended.
    EXPECT_FALSE(dialog->CommandAction(kCmdPixExtract)->isEnabled());
    EXPECT_FALSE(dialog->CommandAction(kCmdFileExit)->isEnabled());

    // The progress window's Cancel.
    QTest::keyClick(dialog->Progress(), Qt::Key_Escape);
    // Cancelling only asks the work to stop. The callback then lets go and the work ends on its
    // own thread, so the test has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Behaviour().IsWorking(); }, 5000));
    EXPECT_FALSE(dialog->Progress()->isVisible());
    EXPECT_TRUE(dialog->CommandAction(kCmdPixExtract)->isEnabled());
    EXPECT_EQ(dialog->StatusLabelText().toStdString(),
              "PIX > Extract cancelled: 3 files kept in " + std::filesystem::current_path().string());
    // The work stops between members: what was finished before the hold stays on disk, and the
    // next picture is never begun.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Picture 1.tga"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Picture 2.tga"));
}

}  // namespace
}  // namespace tarnwick::test
