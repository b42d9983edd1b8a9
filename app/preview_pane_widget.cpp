/*
 * Copies the shown part of the dialog's canvas into an image, paints that, and draws the canvas's
 * text runs over it. The dialog learns the pane's size when it is set and at each later resize.
 */
#include "app/preview_pane_widget.h"

#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include "dialog/main_dialog.h"

namespace tarnwick {

PreviewPaneWidget::PreviewPaneWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("previewPane"));
    setMinimumSize(1, 1);
}

void PreviewPaneWidget::SetDialog(MainDialog* dialog) {
    dialog_ = dialog;
    // The pane may have got its size before the dialog existed, so the present size is reported at
    // once.
    if (dialog_ != nullptr) dialog_->OnPreviewPaneResized(width(), height());
}

void PreviewPaneWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (dialog_ != nullptr) dialog_->OnPreviewPaneResized(event->size().width(), event->size().height());
}

void PreviewPaneWidget::paintEvent(QPaintEvent*) {
    if (dialog_ == nullptr) return;
    const Canvas& canvas = dialog_->WindowCanvas();
    if (canvas.IsEmpty()) return;
    const Rect& shown = dialog_->PreviewShownRect();
    QImage image(shown.Width(), shown.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < shown.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < shown.Width(); ++x) {
            const int cx = shown.left + x;
            const int cy = shown.top + y;
            // With shown.left at 200, image column 5 reads canvas column 205. Painted pixels are
            // made opaque; the others stay fully transparent, so the window's colour shows
            // through.
            line[x] = canvas.IsPainted(cx, cy) ? (0xFF000000u | canvas.PixelAt(cx, cy)) : 0u;
        }
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    for (const TextRun& run : canvas.TextRuns()) {
        // drawText takes the baseline, while a run gives its top, hence the ascent.
        painter.drawText(QPoint(run.x - shown.left, run.y - shown.top + painter.fontMetrics().ascent()),
                         QString::fromStdWString(run.text));
    }
}

}  // namespace tarnwick
