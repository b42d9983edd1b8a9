#pragma once
#include <QApplication>
#include <QStringList>
#include <optional>
#include <string>

namespace tarnwick {

// The application object: prepares the platform, runs the main dialog until the user closes
// it, and ends the program. `tarnwick FILE` opens FILE once the window is up.
class CTarnwickApp : public QApplication {
    Q_OBJECT

public:
    CTarnwickApp(int& argc, char** argv);

    // Runs the dialog modally; returns false, as the program has no message loop of its own.
    virtual bool InitInstance();
};

// The full path of the file named on the command line (the program's own arguments, Qt's
// taken out), or nothing when there is none.
std::optional<std::wstring> FileNamedOnCommandLine(const QStringList& arguments);

}  // namespace tarnwick
