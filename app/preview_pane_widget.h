#pragma once
#include <QWidget>

namespace tarnwick {

class MainDialog;

// The previews' pane beside the list: shows the part of the dialog's canvas that falls in it
// (dialog/preview_pane.h), over the window's own colour, and tells the dialog its size.
class PreviewPaneWidget : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPaneWidget(QWidget* parent);
    // Set once the dialog's behaviour exists; the pane shows nothing until then.
    void SetDialog(MainDialog* dialog);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    MainDialog* dialog_ = nullptr;
};

}  // namespace tarnwick
