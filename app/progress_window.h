#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;

namespace tarnwick {

// The progress window of a command that runs beside the event loop, over the main window:
// its title says how far the command has come ("37% Extracting KRImages.pix"), a line and a
// bar say it again, and Cancel, Escape or the close box ask the command to stop. The window
// stays until the command ends, which hides it.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    ProgressWindow(QWidget* owner, std::function<void()> cancel);

    void Show(const QString& title, const QString& text, int percent);

    // What the tests look at.
    QString Text() const;
    int Percent() const;

public slots:
    // Cancel, Escape and the close box: the command stops at its next member.
    void reject() override;

private:
    QLabel* text_ = nullptr;
    QProgressBar* bar_ = nullptr;
    std::function<void()> cancel_;
};

}  // namespace tarnwick
