#include "app/tarnwick_app.h"

#include "app/qt_user_interface.h"
#include "app/tarnwick_dlg.h"
#include "resources/app_icon.h"

namespace tarnwick {

CTarnwickApp::CTarnwickApp(int& argc, char** argv) : QApplication(argc, argv) { setWindowIcon(MakeAppIcon()); }

bool CTarnwickApp::InitInstance() {
    QtUserInterface ui;
    SetUi(&ui);
    {
        CTarnwickDlg dialog;
        ui.SetMainWindow(&dialog);
        dialog.exec();
    }
    SetUi(nullptr);
    return false;
}

}  // namespace tarnwick
