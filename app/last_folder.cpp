/*
 * Keeps one folder path in QSettings, written from an opened file's path and read back only while
 * that folder exists.
 */
#include "app/last_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace tarnwick {

namespace {

const QString kLastFolderKey = QStringLiteral("lastFolder");

QSettings ProgramSettings() { return QSettings(QStringLiteral("Tarnwick"), QStringLiteral("tarnwick")); }

}  // namespace

QString LastOpenedFolder() {
    const QString folder = ProgramSettings().value(kLastFolderKey).toString();
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void RememberOpenedFile(const std::wstring& path) {
    // Stored as an absolute path, so it still holds when a later run starts elsewhere.
    ProgramSettings().setValue(kLastFolderKey, QFileInfo(QString::fromStdWString(path)).absolutePath());
}

}  // namespace tarnwick
