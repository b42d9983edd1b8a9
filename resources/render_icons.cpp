// Writes the program's icon as PNG files for the desktop's icon theme:
//   tarnwick-render-icons FOLDER SIZE...
// makes FOLDER/hicolor/SIZExSIZE/apps/tarnwick.png for each size.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "resources/app_icon.h"

int main(int argc, char** argv) {
    // The icon is drawn off screen; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: tarnwick-render-icons FOLDER SIZE...\n");
        return 2;
    }
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool isNumber = false;
        const int size = args[i].toInt(&isNumber);
        if (!isNumber || size <= 0) {
            std::fprintf(stderr, "tarnwick-render-icons: not a size: %s\n", qPrintable(args[i]));
            return 2;
        }
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(args[1]).arg(size);
        if (!QDir().mkpath(folder) || !tarnwick::AppIconImage(size).save(folder + QStringLiteral("/tarnwick.png"))) {
            std::fprintf(stderr, "tarnwick-render-icons: can't write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
