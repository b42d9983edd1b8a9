// What the window does for a desktop user beyond the menus: the status line, the file dialog,
// opening a file named on the command line or dropped on the window, the list box's selection
// rules, and the picture and sound previews.
#include <QApplication>
#include <QAudioDevice>
#include <QFileDialog>
#include <QMediaDevices>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>

#include "app/qt_sound_output.h"
#include "app/qt_user_interface.h"
#include "app/selection_list_box.h"
#include "app/tarnwick_app.h"
#include "commands/view_mode.h"
#include "tests/dialog/dialog_test_support.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_sound.h"

namespace tarnwick::test {
namespace {

using Kind = RecordingUi::Event::Kind;
using Items = std::vector<std::string>;

const Family& Pix() { return *FindFamily("pix"); }
const Family& Sfx() { return *FindFamily("sfx"); }

// Two 32-bit pictures, the first 2 × 1: opaque red, then white at half alpha.
const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 1, {0, 0, 255, 255, 255, 255, 255, 128}},
    {"Map Key", 1, 1, {10, 20, 30, 255}},
};

const std::vector<SoundFixture> kSounds = {
    {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
    {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(32, 2)},
};

std::string Utf8(const QString& text) { return text.toStdString(); }

class DesktopDialogTest : public DialogTest {
protected:
    void OpenPixBank() {
        WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
        Open(Pix(), "KRImages.pix");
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

    // What a user sees after an open: messages, list, view, menu and status line.
    struct Outcome {
        std::vector<std::wstring> messages;
        Items items;
        int viewMode;
        std::vector<unsigned> states;
        std::string status;
        bool operator==(const Outcome&) const = default;
        friend void PrintTo(const Outcome& o, std::ostream* out) {
            *out << testing::PrintToString(o.messages) << " " << testing::PrintToString(o.items) << " view "
                 << o.viewMode << " status \"" << o.status << "\"";
        }
    };
    Outcome Seen() const {
        return {ui.MessageTexts(), ListItems(), dialog->ViewMode(), ExtractRebuildStates(), Utf8(dialog->StatusText())};
    }
    // A fresh window and fresh modules, as at program start, in the test's folder.
    void Restart() {
        dialog.reset();
        ResetModules();
        dialog = std::make_unique<CTarnwickDlg>();
        std::filesystem::current_path(folder.Path());
        ui.Clear();
    }
};

TEST_F(DesktopDialogTest, StatusLineSaysWhatTheLastCommandDid) {
    const std::string bank = (folder.Path() / "KRImages.pix").string();
    OpenPixBank();
    EXPECT_EQ(Utf8(dialog->StatusText()), "Opened " + bank + ": 2 members");
    Extract(Pix());
    EXPECT_EQ(Utf8(dialog->StatusText()), "Extracted 3 files into " + std::filesystem::current_path().string());
    Rebuild(Pix());
    EXPECT_EQ(Utf8(dialog->StatusText()),
              "Rebuilt " + bank + ": " + std::to_string(std::filesystem::file_size(bank)) + " bytes");
    std::filesystem::remove(folder.Path() / "Title.tga");
    Rebuild(Pix());
    EXPECT_EQ(Utf8(dialog->StatusText()), "PIX > Rebuild failed");
    Open(Pix(), std::nullopt);
    EXPECT_EQ(Utf8(dialog->StatusText()), "") << "a cancelled Open leaves nothing open";
    WriteFileBytes(folder.Path() / "Broken.pix", PixBankBytes({}));
    Open(Pix(), "Broken.pix");
    EXPECT_EQ(Utf8(dialog->StatusText()), "PIX > Open failed");
    // The message boxes and the beep stay as they were.
    EXPECT_EQ(ui.MessageTexts(), (std::vector<std::wstring>{L"Error 2 opening file 'Title.tga'.",
                                                            L"Error rebuilding PIX File", L"Error loading PIX File"}));
    EXPECT_EQ(ui.BeepCount(), 2);
}

TEST_F(DesktopDialogTest, StatusLineGrowsTheWindowAndMovesNothingElse) {
    const int menuHeight = dialog->MenuBar()->height();
    const int statusHeight = dialog->StatusBar()->height();
    EXPECT_GT(statusHeight, 0);
    EXPECT_EQ(dialog->StatusBar()->geometry(), QRect(0, menuHeight + 531, 857, statusHeight));
    EXPECT_EQ(dialog->size(), QSize(857, menuHeight + 531 + statusHeight));
    // The previews' client area is the template's.
    EXPECT_EQ(dialog->WindowCanvas().ClientRect().Height(), 531);
}

TEST_F(DesktopDialogTest, FileDialogShowsEachDescriptionOnceThenAllFiles) {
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

TEST_F(DesktopDialogTest, FileDialogStartsInTheFolderOfTheFileOpenedLast) {
    OpenPixBank();
    const QString opened = QString::fromStdString(folder.Path().string());
    dialog.reset();
    // Another run, started elsewhere.
    TempFolder elsewhere;
    QtUserInterface desktop;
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

TEST_F(DesktopDialogTest, FileNamedOnTheCommandLineOpensOnceTheWindowIsUp) {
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
    EXPECT_EQ(dialog->ViewMode(), kViewPix);
    EXPECT_EQ(std::filesystem::current_path(), folder.Path() / "banks");
    EXPECT_TRUE(ui.Events().empty()) << "no file dialog, no message";
}

TEST_F(DesktopDialogTest, ADroppedFileOpensAsItsFamilysOpenWould) {
    struct Case {
        const char* file;
        Bytes bytes;
        const char* family;
    };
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
        Restart();
        ASSERT_TRUE(Drop({folder.Path() / c.file}));
        const Outcome dropped = Seen();
        Restart();
        Open(*FindFamily(c.family), c.file);
        EXPECT_EQ(dropped, Seen());
    }
    // The drop really opened: the last one listed the sounds.
    EXPECT_EQ(ListItems(), (Items{"sound_000.wav", "sound_001.wav"}));
}

TEST_F(DesktopDialogTest, AFileNoFamilyTakesGetsAClearMessage) {
    OpenPixBank();
    ui.Clear();
    WriteFileText(folder.Path() / "notes.txt", "hello");
    ASSERT_TRUE(Drop({folder.Path() / "notes.txt"}));
    const auto messages = ui.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text,
              L"Tarnwick can't tell from its name what kind of file 'notes.txt' is. Open it from the menu of its kind.");
    EXPECT_EQ(messages[0].owner, MessageOwner::MainWindow);
    EXPECT_EQ(Utf8(dialog->StatusText()), "Opening notes.txt failed");
    // Nothing else changed.
    EXPECT_EQ(ListItems(), (Items{"Title", "Map Key"}));
    EXPECT_EQ(dialog->ViewMode(), kViewPix);
    // Several files at once are not taken.
    EXPECT_FALSE(Drop({folder.Path() / "KRImages.pix", folder.Path() / "notes.txt"}));
}

TEST_F(DesktopDialogTest, ListBoxSelectsAsTheWindowsListBoxDoes) {
    OpenPixBank();
    WriteFileBytes(folder.Path() / "More.pix", PixBankBytes({kPictures[0], kPictures[1], kPictures[0]}));
    Open(Pix(), "More.pix");
    // A list box that is not on the screen ignores drags.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    SelectionListBox* list = dialog->ListBox();
    QSignalSpy reports(list, &SelectionListBox::userSelected);

    Click(Qt::LeftButton, 0);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);

    // A right click selects nothing and reports nothing.
    Click(Qt::RightButton, 2);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(list->SelectedRow(), 0);

    // Ctrl+click on the selected item keeps it selected, and counts as selecting it again.
    Click(Qt::LeftButton, 0, Qt::ControlModifier);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(dialog->RepeatCount(), 1);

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
    EXPECT_EQ(dialog->LastSelection(), 1);
    ASSERT_EQ(dialog->WindowCanvas().TextRuns().size(), 1u);
    EXPECT_EQ(dialog->WindowCanvas().TextRuns()[0].text, L"1 x 1, 32 bit");
}

TEST_F(DesktopDialogTest, PixSelectionShowsThePicture) {
    OpenPixBank();
    dialog->WindowCanvas().FillRect({600, 300, 610, 310}, 0x123456);
    ClickListItem(0);
    const Canvas& canvas = dialog->WindowCanvas();
    ASSERT_EQ(canvas.TextRuns().size(), 1u);
    EXPECT_EQ(canvas.TextRuns()[0].text, L"2 x 1, 32 bit");
    EXPECT_EQ(canvas.TextRuns()[0].x, canvas.WindowRect().Width() / 3);
    EXPECT_EQ(canvas.TextRuns()[0].y, 48);
    EXPECT_EQ(canvas.PixelAt(240, 80), 0xFF0000u);
    EXPECT_EQ(canvas.PixelAt(241, 80), 0xBFBFBFu) << "half-transparent white over the preview grey";
    EXPECT_NE(canvas.PixelAt(605, 305), 0x123456u);
    EXPECT_TRUE(ui.Events().size() == 1 && ui.Events()[0].kind == Kind::FileDialog) << "a preview says nothing";
}

TEST_F(DesktopDialogTest, SfxSelectionPlaysAndStopsTheSound) {
    ScopedRecordingSound sound;
    WriteFileBytes(folder.Path() / "music.sfx", SoundBankBytes(kSounds));
    Open(Sfx(), "music.sfx");

    ClickListItem(0);
    ASSERT_EQ(sound.PlayedSounds().size(), 1u);
    EXPECT_EQ(sound.PlayedSounds()[0].samples, kSounds[0].samples);
    EXPECT_EQ(sound.PlayedSounds()[0].format.samplesPerSecond, 11025u);
    EXPECT_TRUE(sound.IsPlaying());
    ClickListItem(0);
    EXPECT_FALSE(sound.IsPlaying()) << "selecting it again stops it";
    EXPECT_EQ(sound.PlayedSounds().size(), 1u);
    ClickListItem(0);
    EXPECT_TRUE(sound.IsPlaying()) << "and once more plays it again";
    QTest::keyClick(dialog->ListBox(), Qt::Key_Down);
    EXPECT_EQ(sound.Stops(), 2) << "choosing another stops the one playing";
    ASSERT_EQ(sound.PlayedSounds().size(), 3u);
    EXPECT_EQ(sound.PlayedSounds()[2].samples, kSounds[1].samples);
    EXPECT_TRUE(dialog->WindowCanvas().IsEmpty());
}

TEST_F(DesktopDialogTest, DesktopSoundOutputPlaysOnlyWhereThereIsAnAudioDevice) {
    QtSoundOutput output;
    const SoundFormat format{1, 1, 11025, 8};
    output.Play(format, std::vector<std::uint8_t>(11025, 128));
    if (QMediaDevices::audioOutputs().isEmpty()) {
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

}  // namespace
}  // namespace tarnwick::test
