// Writes the program's icon as files, drawn by the program's own icon code:
//   tarnwick-render-icons FOLDER SIZE...      FOLDER/hicolor/SIZExSIZE/apps/tarnwick.png for
//                                             each size, for the desktop's icon theme
//   tarnwick-render-icons --ico FILE SIZE...  one Windows icon file holding every size
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <vector>

#include "resources/app_icon.h"

namespace {

// A Windows icon file: a directory of 16-byte entries, then each image as a PNG file, which
// Windows takes at every size.
QByteArray IconFile(const std::vector<int>& sizes) {
    std::vector<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tarnwick::AppIconImage(size).save(&buffer, "PNG");
        images.push_back(png);
    }
    QByteArray file;
    const auto u8 = [&file](int v) { file.append(static_cast<char>(v & 0xFF)); };
    const auto u16 = [&](int v) { u8(v); u8(v >> 8); };
    const auto u32 = [&](qint64 v) { u16(static_cast<int>(v & 0xFFFF)); u16(static_cast<int>(v >> 16)); };
    u16(0);
    u16(1);  // an icon, not a cursor
    u16(static_cast<int>(sizes.size()));
    qint64 offset = 6 + 16 * static_cast<qint64>(sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // 256 is written as 0.
        u8(sizes[i] % 256);
        u8(sizes[i] % 256);
        u8(0);  // no palette
        u8(0);
        u16(1);   // colour planes
        u16(32);  // bits per pixel
        u32(images[i].size());
        u32(offset);
        offset += images[i].size();
    }
    for (const QByteArray& image : images) file.append(image);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    // The icon is drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    const bool ico = args.size() > 1 && args[1] == QStringLiteral("--ico");
    const qsizetype first = ico ? 3 : 2;
    if (args.size() <= first) {
        std::fprintf(stderr, "usage: tarnwick-render-icons FOLDER SIZE...\n"
                             "       tarnwick-render-icons --ico FILE SIZE...\n");
        return 2;
    }
    std::vector<int> sizes;
    for (qsizetype i = first; i < args.size(); ++i) {
        bool isNumber = false;
        const int size = args[i].toInt(&isNumber);
        if (!isNumber || size <= 0 || (ico && size > 256)) {
            std::fprintf(stderr, "tarnwick-render-icons: not a size: %s\n", qPrintable(args[i]));
            return 2;
        }
        sizes.push_back(size);
    }
    if (ico) {
        QFile file(args[2]);
        if (!file.open(QIODevice::WriteOnly) || file.write(IconFile(sizes)) < 0 || !file.flush()) {
            std::fprintf(stderr, "tarnwick-render-icons: can't write %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    for (int size : sizes) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(args[1]).arg(size);
        if (!QDir().mkpath(folder) || !tarnwick::AppIconImage(size).save(folder + QStringLiteral("/tarnwick.png"))) {
            std::fprintf(stderr, "tarnwick-render-icons: can't write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
