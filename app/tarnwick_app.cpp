/*
 * Starts the program's services, runs the main dialog until it closes, and takes the services
 * back.
 */
#include "app/tarnwick_app.h"

#include <QFileInfo>

#include "app/qt_sound_output.h"
#include "app/qt_user_interface.h"
#include "app/qt_window_settings.h"
#include "app/tarnwick_dlg.h"
#include "resources/app_icon.h"

namespace tarnwick {

std::optional<std::wstring> FileNamedOnCommandLine(const QStringList& arguments) {
    // The first argument is the program's own name.
    if (arguments.size() < 2) return std::nullopt;
    // The dialog makes its own folder current, so a relative name is made whole first.
    return QFileInfo(arguments[1]).absoluteFilePath().toStdWString();
}

CTarnwickApp::CTarnwickApp(int& argc, char** argv) : QApplication(argc, argv) { setWindowIcon(MakeAppIcon()); }

bool CTarnwickApp::InitInstance() {
    const std::optional<std::wstring> fileToOpen = FileNamedOnCommandLine(arguments());
    QtUserInterface ui;
    QtSoundOutput sound;
    QtWindowSettings settings;
    // The services are set before the dialog is built, so they are there from its constructor on.
    // They are locals, so the pointers are cleared before they go; the inner block destroys the
    // dialog earlier still, while the services are set.
    SetUi(&ui);
    SetSoundOutput(&sound);
    SetSettings(&settings);
    {
        CTarnwickDlg dialog;
        ui.SetMainWindow(&dialog);
        if (fileToOpen) dialog.OpenWhenShown(*fileToOpen);
        dialog.exec();
    }
    SetSettings(nullptr);
    SetSoundOutput(nullptr);
    SetUi(nullptr);
    return false;
}

}  // namespace tarnwick
