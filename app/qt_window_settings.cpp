#include "app/qt_window_settings.h"

#include <QSettings>

namespace tarnwick {

namespace {

QSettings ProgramSettings() { return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("tarnwick")); }

// A path holds the separators that a settings key takes for groups, so the key is its UTF-8
// bytes in hexadecimal.
QString WorkFolderKey(const std::wstring& packedFilePath) {
    return QStringLiteral("workFolders/") +
           QString::fromLatin1(QString::fromStdWString(packedFilePath).toUtf8().toHex());
}

}  // namespace

std::wstring QtWindowSettings::RememberedWorkFolder(const std::wstring& packedFilePath) const {
    return ProgramSettings().value(WorkFolderKey(packedFilePath)).toString().toStdWString();
}

void QtWindowSettings::RememberWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) {
    QSettings settings = ProgramSettings();
    if (folder.empty()) {
        settings.remove(WorkFolderKey(packedFilePath));
    } else {
        settings.setValue(WorkFolderKey(packedFilePath), QString::fromStdWString(folder));
    }
}

}  // namespace tarnwick
