// The Qt window over the dialog's behaviour: that it is laid out from the template, builds the
// menus, shows what the behaviour tells it (menu states, list, status line, canvas, timers) and
// forwards what the user does (menu items, list selections by mouse and keyboard, keys, drops,
// the file named on the command line). The behaviour itself is tested in tests/dialog/.
#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QFileDialog>
#include <QMediaDevices>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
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
#include "app/selection_list_box.h"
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

const Family& Pix() { return *FindFamily("pix"); }

const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 1, {0, 0, 255, 255, 255, 255, 255, 128}},
    {"Map Key", 1, 1, {10, 20, 30, 255}},
};

void ResetModules() {
    for (const Family& family : Families()) {
        if (family.resetState != nullptr) family.resetState();
    }
}

class QtWindowTest : public ::testing::Test {
protected:
    QtWindowTest() { Restart(); }
    ~QtWindowTest() override {
        dialog.reset();
        ResetModules();
    }

    void Restart() {
        dialog.reset();
        ResetModules();
        dialog = std::make_unique<CTarnwickDlg>();
        // The dialog makes its own folder current; the tests work in theirs.
        std::filesystem::current_path(folder.Path());
        ui.Clear();
    }

    void OpenPixBank(const std::vector<PictureFixture>& pictures = kPictures) {
        WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(pictures));
        ui.AnswerNextFileDialog(folder.File("KRImages.pix"));
        dialog->CommandAction(kCmdPixOpen)->trigger();
    }

    Items ListItems() const {
        Items items;
        for (const QString& item : dialog->ListItems()) items.push_back(item.toStdString());
        return items;
    }

    // Drags `files` over the window and drops them; false when the window refuses the drag.
    bool Drop(const std::vector<std::filesystem::path>& files) {
        QList<QUrl> urls;
        for (const auto& file : files) urls << QUrl::fromLocalFile(QString::fromStdString(file.string()));
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(400, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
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
        QListWidget* list = dialog->ListBox();
        MouseAt(type, button, held, list->visualItemRect(list->item(row)).center(), keys);
    }
    void MouseAt(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                 Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* viewport = dialog->ListBox()->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, keys);
        QApplication::sendEvent(viewport, &event);
    }
    void Click(Qt::MouseButton button, int row, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, button, button, row, keys);
        Mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, row, keys);
    }

    TempFolder folder;
    ScopedRecordingUi ui;
    std::unique_ptr<CTarnwickDlg> dialog;
};

TEST_F(QtWindowTest, WindowFollowsTheTemplateAndTheStatusLineGrowsIt) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Tarnwick");
    const int menuHeight = dialog->MenuBar()->height();
    const int statusHeight = dialog->StatusBar()->height();
    EXPECT_GT(statusHeight, 0);
    EXPECT_EQ(dialog->size(), QSize(857, menuHeight + 531 + statusHeight));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->ListBox()->geometry(), QRect(11, menuHeight + 11, 192, 510));
    EXPECT_EQ(dialog->StatusBar()->geometry(), QRect(0, menuHeight + 531, 857, statusHeight));
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->ListBox()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(dialog->ListBox()->isSortingEnabled());
    // The previews' client area is the template's, in the window's own colour.
    const Canvas& canvas = dialog->Behaviour().WindowCanvas();
    EXPECT_EQ(canvas.ClientRect().Height(), 531);
    EXPECT_EQ(canvas.BackgroundColor(), dialog->palette().color(QPalette::Window).rgb() & 0xFFFFFFu);
}

TEST_F(QtWindowTest, MenuBarIsBuiltFromTheLayoutAndShowsTheStates) {
    // The seven menus, then the Work menu.
    std::vector<MenuPopupLayout> layout = MenuBarLayout();
    layout.push_back(WorkMenuLayout());
    const QList<QAction*> popups = dialog->MenuBar()->actions();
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
        EXPECT_EQ(dialog->CommandAction(family.extractCommand)->isEnabled(), &family == &Pix()) << family.key;
        EXPECT_EQ(dialog->CommandAction(family.rebuildCommand)->isEnabled(), &family == &Pix()) << family.key;
    }
    EXPECT_EQ(dialog->StatusLabelText().toStdString(),
              "Opened " + (folder.Path() / "KRImages.pix").string() + ": 2 members");
}

TEST_F(QtWindowTest, EnterEscapeAndExitEndTheDialog) {
    struct Case {
        const char* how;
        std::function<void(CTarnwickDlg&)> act;
        int result;
    };
    const std::vector<Case> cases = {
        {"Enter", [](CTarnwickDlg& d) { QTest::keyClick(d.ListBox(), Qt::Key_Return); }, kEndOk},
        {"Escape", [](CTarnwickDlg& d) { QTest::keyClick(d.ListBox(), Qt::Key_Escape); }, kEndCancel},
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

TEST_F(QtWindowTest, WindowTimersRestartWithANewPeriodAndTickIntoTheDialog) {
    dialog->Behaviour().SetTimer(2, 100);
    dialog->Behaviour().SetTimer(2, 40);
    EXPECT_TRUE(dialog->IsTimerRunning(2));
    EXPECT_EQ(dialog->TimerInterval(2), 40);
    // Outside an animated view the first tick stops the timer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(2); }, 2000));
    EXPECT_FALSE(dialog->Behaviour().IsTimerRunning(2));
}

TEST_F(QtWindowTest, AMinimisedWindowLeavesItsTimersAlone) {
    dialog->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isMinimized(); }, 2000));
    dialog->Behaviour().SetTimer(1, 5);
    QTest::qWait(100);
    EXPECT_TRUE(dialog->IsTimerRunning(1)) << "ticks of a minimised window change nothing";
    dialog->showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->IsTimerRunning(1); }, 2000));
}

TEST_F(QtWindowTest, ASpriteSequencePlaysOnTheWindowsTimer) {
    SprFixture file;
    file.sprites = {{4, 4, 1, 2, Bgra(std::vector<std::uint32_t>(16, 0xFF2040C0))},
                    {4, 4, 0, 0, Bgra(std::vector<std::uint32_t>(16, 0xFFC04020))}};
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
         {"Terrain Sprites (Terrain)", "Terrain Alpha (TerrainA.stm)", "Soldier Sprites (Soldier)", "All files (*)"}},
        {"pix", {"PIX Files (*.pix)", "All files (*)"}},
        {"sfx", {"SFX Files (*.sfx)", "All files (*)"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileDialogFilters(FindFamily(c.family)->filter), c.filters) << c.family;
    }
}

TEST_F(QtWindowTest, FileDialogStartsInTheFolderOfTheFileOpenedLast) {
    QtUserInterface desktop;
    desktop.NoteOpenedFile(folder.File("KRImages.pix"));
    const QString opened = QString::fromStdString(folder.Path().string());
    // Another run, started elsewhere.
    TempFolder elsewhere;
    QString shownFolder;
    QStringList shownFilters;
    QTimer::singleShot(0, [&] {
        auto* fileDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(fileDialog, nullptr);
        shownFolder = fileDialog->directory().absolutePath();
        shownFilters = fileDialog->nameFilters();
        fileDialog->reject();
    });
    EXPECT_EQ(desktop.ChooseFileToOpen(Pix().filter), std::nullopt);
    EXPECT_EQ(shownFolder, opened);
    EXPECT_EQ(shownFilters, (QStringList{"PIX Files (*.pix)", "All files (*)"}));
}

TEST_F(QtWindowTest, FileNamedOnTheCommandLineOpensOnceTheWindowIsUp) {
    EXPECT_EQ(FileNamedOnCommandLine({"tarnwick"}), std::nullopt);
    std::filesystem::create_directory(folder.Path() / "banks");
    WriteFileBytes(folder.Path() / "banks" / "KRImages.pix", PixBankBytes(kPictures));
    const std::optional<std::wstring> path = FileNamedOnCommandLine({"tarnwick", "banks/KRImages.pix"});
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (folder.Path() / "banks" / "KRImages.pix").wstring()) << "made whole in the folder it was given in";

    dialog->OpenWhenShown(*path);
    EXPECT_TRUE(ListItems().empty());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ListItems().empty(); }, 2000));
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(dialog->Behaviour().ViewMode(), kViewPix);
    EXPECT_EQ(std::filesystem::current_path(), folder.Path() / "banks");
    EXPECT_TRUE(ui.Events().empty()) << "no file dialog, no message";
}

TEST_F(QtWindowTest, OneDroppedFileOpensAndSeveralAreRefused) {
    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
    WriteFileText(folder.Path() / "notes.txt", "hello");
    EXPECT_FALSE(Drop({folder.Path() / "KRImages.pix", folder.Path() / "notes.txt"}));
    EXPECT_TRUE(ListItems().empty());
    ASSERT_TRUE(Drop({folder.Path() / "KRImages.pix"}));
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(dialog->Behaviour().ViewMode(), kViewPix);
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(QtWindowTest, ListBoxSelectsAsTheWindowsListBoxDoes) {
    OpenPixBank({kPictures[0], kPictures[1], kPictures[0]});
    // A list box that is not on the screen ignores drags.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    SelectionListBox* list = dialog->ListBox();
    QSignalSpy reports(list, &SelectionListBox::userSelected);
    MainDialog& behaviour = dialog->Behaviour();

    Click(Qt::LeftButton, 0);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(behaviour.LastSelection(), 0);

    // A right click selects nothing and reports nothing.
    Click(Qt::RightButton, 2);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);

    // Ctrl+click on the selected item keeps it selected, and counts as selecting it again.
    Click(Qt::LeftButton, 0, Qt::ControlModifier);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(behaviour.RepeatCount(), 1);

    // A click below the last item changes nothing.
    MouseAt(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(20, list->viewport()->height() - 5));
    MouseAt(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPoint(20, list->viewport()->height() - 5));
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(list->SelectedRow(), 0);

    // A drag reports once, the item it ends on, and the preview shows that item.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 0);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 2);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 1);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(list->SelectedRow(), 1) << "the selection follows the mouse";
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 1);
    EXPECT_EQ(reports.count(), 3);
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(behaviour.LastSelection(), 1);
    ASSERT_EQ(behaviour.WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(behaviour.WindowCanvas().TextRuns()[0].text, L"1 x 1, 32 bit");

    // A keyboard move is one selection.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(reports.count(), 4);
    EXPECT_EQ(behaviour.LastSelection(), 2);
    EXPECT_EQ(behaviour.RepeatCount(), 0);
}

TEST_F(QtWindowTest, DesktopSoundOutputPlaysOnlyWhereThereIsAnAudioDevice) {
    QtSoundOutput output;
    const SoundFormat format{1, 1, 11025, 8};
    EXPECT_EQ(output.HasDevice(), !QMediaDevices::defaultAudioOutput().isNull());
    output.Play(format, std::vector<std::uint8_t>(11025, 128));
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
    for (int i = 0; i < 4; ++i) pictures.push_back({"Picture " + std::to_string(i), 2, 1, RampBytes(8, 1)});
    OpenPixBank(pictures);
    // The work holds at its second member until the test has seen the window; Cancel lets
    // it stop there.
    std::atomic<bool> holding{false};
    dialog->Behaviour().WatchWork([&](const WorkProgress& progress) {
        if (progress.done != 2) return;
        holding = true;
        while (!StopAsked()) std::this_thread::yield();
    });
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
    EXPECT_FALSE(dialog->CommandAction(kCmdPixExtract)->isEnabled());
    EXPECT_FALSE(dialog->CommandAction(kCmdFileExit)->isEnabled());

    // The progress window's Cancel.
    QTest::keyClick(dialog->Progress(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->Behaviour().IsWorking(); }, 5000));
    EXPECT_FALSE(dialog->Progress()->isVisible());
    EXPECT_TRUE(dialog->CommandAction(kCmdPixExtract)->isEnabled());
    EXPECT_EQ(dialog->StatusLabelText().toStdString(),
              "PIX > Extract cancelled: 3 files kept in " + std::filesystem::current_path().string());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Picture 1.tga"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Picture 2.tga"));
}

}  // namespace
}  // namespace tarnwick::test
