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

// The code of the last failed Windows call, as the program's codes give it (they are the
// same numbers; a few kinds of one failure are shown as one).
std::uint32_t LastWindowsError();

}  // namespace tarnwick
