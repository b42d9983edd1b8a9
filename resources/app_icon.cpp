/*
 * Paints the icon with vector shapes on a 64 by 64 grid and scales that grid to the size asked
 * for. Later shapes cover earlier ones, so the order of drawing matters: tile, crate, lid, then
 * wrench.
 */
#include "resources/app_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QImage>
#include <QPixmap>

namespace tarnwick {

namespace {

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the tile leaves the corners uncovered.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 0.5, so the 60-unit tile becomes 30 pixels wide.
    p.scale(size / 64.0, size / 64.0);

    // Background tile.
    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(38, 84, 104));
    sky.setColorAt(1, QColor(18, 40, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);

    // The crate: a front face with planks and a lid.
    p.setBrush(QColor(196, 140, 72));
    p.setPen(QPen(QColor(92, 58, 24), 2.5));
    p.drawRect(QRectF(12, 28, 40, 26));
    p.drawLine(QPointF(12, 37), QPointF(52, 37));
    p.drawLine(QPointF(12, 46), QPointF(52, 46));
    QPainterPath lid;
    lid.moveTo(10, 28);
    lid.lineTo(18, 16);
    lid.lineTo(50, 12);
    lid.lineTo(54, 28);
    lid.closeSubpath();
    p.setBrush(QColor(224, 172, 96));
    p.drawPath(lid);

    // A wrench across the crate.
    p.setPen(QPen(QColor(230, 232, 236), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(22, 50), QPointF(44, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 232, 236));
    p.drawEllipse(QPointF(46, 26), 7, 7);
    // The gradient runs in grid coordinates, so this notch in the wrench's head takes the tile's
    // colour at the same height.
    p.setBrush(sky);
    p.drawRect(QRectF(45, 17, 5, 8));
    p.end();
    return image;
}

}  // namespace

QImage AppIconImage(int size) { return DrawIcon(size); }

QIcon MakeAppIcon() {
    QIcon icon;
    // Each size is drawn afresh, not shrunk from a larger one. QPixmap needs the QGuiApplication
    // to exist first.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(DrawIcon(size)));
    return icon;
}

}  // namespace tarnwick
