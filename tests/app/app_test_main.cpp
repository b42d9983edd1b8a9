#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The window tests run the real Qt window in one application object, headless unless a
// platform is chosen. The program's settings go to a folder of this run's own, so the user's
// are never touched and runs side by side don't share them.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::string settings = (std::filesystem::temp_directory_path() / "tarnwick-settings-XXXXXX").string();
    if (mkdtemp(settings.data()) == nullptr) return 1;
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings));
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::filesystem::remove_all(settings);
    return result;
}
