#include "app/tarnwick_app.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    // Drawn at the screen's own scale, 150 % included, rather than rounded to a whole one.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    tarnwick::CTarnwickApp app(argc, argv);
    app.InitInstance();
    return 0;
}
