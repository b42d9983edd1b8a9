#pragma once
#include <QString>
#include <string>

// The folder of the file opened last, kept across runs in the program's settings: the open-file
// dialog starts there.
namespace tarnwick {

// Empty when no file was opened yet, or the folder is gone.
QString LastOpenedFolder();
void RememberOpenedFile(const std::wstring& path);

}  // namespace tarnwick
