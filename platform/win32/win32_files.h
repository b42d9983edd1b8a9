#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system_files.h"

// Helpers of the Windows part of the platform layer.
namespace tarnwick {

// The path as the wide-character calls take it; empty for the current folder.
std::wstring SystemPath(const std::wstring& path);

// The identity, attributes and number of names of the entry at `path`; a link or other
// reparse point is looked at itself, not followed, unless `follow`.
struct EntryInfo {
    FileId id;
    DWORD attributes = 0;
    DWORD links = 0;
};
std::optional<EntryInfo> QueryEntry(const std::wstring& path, bool follow);
std::optional<EntryInfo> QueryHandle(HANDLE handle);

// Each step of the layer that uses the handle of an open file holds a FileStep while it runs,
// so that the console's Ctrl-C (private_folder.cpp) meets no step half done: StopFileSteps,
// on the console's thread, waits for the step in progress, closes every open file, and holds
// off every later step for the rest of the program, which is then ending. Steps nest.
class FileStep {
public:
    FileStep();
    ~FileStep();
    FileStep(const FileStep&) = delete;
    FileStep& operator=(const FileStep&) = delete;
};
void NoteFileOpened(HANDLE handle);
void NoteFileClosed(HANDLE handle);
void StopFileSteps();

// The code of the last failed Windows call, as the program's codes give it (they are the
// same numbers; a few kinds of one failure are shown as one).
std::uint32_t LastWindowsError();

}  // namespace tarnwick
