#pragma once
#include <QApplication>

namespace tarnwick {

// The application object: prepares the platform, runs the main dialog until the user closes
// it, and ends the program.
class CTarnwickApp : public QApplication {
    Q_OBJECT

public:
    CTarnwickApp(int& argc, char** argv);

    // Runs the dialog modally; returns false, as the program has no message loop of its own.
    virtual bool InitInstance();
};

}  // namespace tarnwick
