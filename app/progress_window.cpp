/*
 * Shows a command's progress and passes a wish to cancel on to the function given at construction.
 * The owner of the command calls Show for each step, and the window hides only when told to.
 */
#include "app/progress_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick {

ProgressWindow::ProgressWindow(QWidget* owner, std::function<void()> cancel)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      cancel_(std::move(cancel)) {
    setObjectName(QStringLiteral("progressWindow"));
    // The main window goes on repainting; only its input waits for the command.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &ProgressWindow::reject);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void ProgressWindow::Show(const QString& title, const QString& text, int percent) {
    setWindowTitle(title);
    text_->setText(text);
    // QProgressBar ignores a value outside its range, so the bar would keep its last one.
    bar_->setValue(percent);
    if (!isVisible()) show();
}

QString ProgressWindow::Text() const { return text_->text(); }
int ProgressWindow::Percent() const { return bar_->value(); }

// The base class's reject is not called, as it would hide the window while the command still runs.
// The next Show replaces this text, and a second Cancel calls the function again.
void ProgressWindow::reject() {
    text_->setText(tr("Cancelling..."));
    if (cancel_) cancel_();
}

}  // namespace tarnwick
