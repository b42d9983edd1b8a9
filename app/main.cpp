/*
 * Builds the application, runs its dialog to the end and exits with 0.
 */
#include "app/tarnwick_app.h"

int main(int argc, char** argv) {
    tarnwick::CTarnwickApp app(argc, argv);
    app.InitInstance();
    return 0;
}
