#include "platform/folder.h"

#include <windows.h>

#include <vector>

#include "platform/binary_file.h"
#include "platform/folder_index.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/win32/win32_files.h"

namespace tarnwick {

std::wstring SystemPath(const std::wstring& path) { return path; }

// Reads the thread's last error, so it must run before another Windows call can overwrite it.
// Codes outside the switch pass through unchanged; a bad network path, for one, comes out as
// kErrorPathNotFound.
std::uint32_t LastWindowsError() {
    const DWORD code = ::GetLastError();
    switch (code) {
        case ERROR_HANDLE_DISK_FULL: return kErrorDiskFull;
        case ERROR_LOCK_VIOLATION: return kErrorLockViolation;
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return kErrorPathNotFound;
        default: return code;
    }
}

std::wstring SystemsOwnErrorText(std::uint32_t code) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) ::LocalFree(buffer);
    // A message's text after the number: one line, no period of its own, a lower-case start.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    if (!text.empty()) {
        wchar_t lowered = text[0];
        if (::LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, &text[0], 1, &lowered, 1) == 1) text[0] = lowered;
    }
    return text;
}

std::optional<EntryInfo> QueryHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    EntryInfo entry;
    // Windows gives the file index in two halves: high 1 and low 2 make 0x100000002. The volume's
    // serial number goes with it because an index only tells files apart within one volume.
    entry.id = FileId{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    entry.attributes = info.dwFileAttributes;
    entry.links = info.nNumberOfLinks;
    return entry;
}

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder as well as a file; without it
// FolderId would find no folder.
std::optional<EntryInfo> QueryEntry(const std::wstring& path, bool follow) {
    // No access asked: only the entry's information is read, whatever the sharing of others.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const std::wstring system = path.empty() ? std::wstring(L".") : SystemPath(path);
    const HANDLE handle = ::CreateFileW(system.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<EntryInfo> entry = QueryHandle(handle);
    ::CloseHandle(handle);
    return entry;
}

// Gives the path with its last part spelled as the disk has it, or an empty string when nothing is
// there. For "Games\readme.txt" stored as "ReadMe.txt" the result ends in "ReadMe.txt"; the folder
// part keeps the caller's spelling.
std::wstring ExistingEntry(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    // A name with wildcards names no file; "." and ".." and a drive's root have no entry of
    // their own to take the spelling from.
    if (::GetFileAttributesW(SystemPath(path).c_str()) == INVALID_FILE_ATTRIBUTES) return std::wstring();
    if (name.empty() || name == L"." || name == L".." || name.find_first_of(L"*?") != std::wstring::npos) return path;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(SystemPath(path).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, 0);
    // The entry was there a moment ago, so a failed search only costs the stored spelling.
    if (search == INVALID_HANDLE_VALUE) return path;
    ::FindClose(search);
    return FolderPart(path) + found.cFileName;
}

// Links are followed, so a junction gives the identity of the folder it leads to. A file or a
// missing path gives nothing.
std::optional<FileId> FolderId(const std::wstring& folder) {
    const std::optional<EntryInfo> entry = QueryEntry(folder, true);
    if (!entry || (entry->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return std::nullopt;
    return entry->id;
}

// Visits subfolders as well as files, by bare name without the folder, in the order the file
// system returns them. False means the search could not start, and then nothing was visited.
bool ForEachFolderEntry(const std::wstring& folder, const std::function<void(const std::wstring&)>& visit) {
    const std::wstring pattern = (folder.empty() ? std::wstring(L".\\") : JoinPath(SystemPath(folder), L"")) + L"*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return true;  // an empty folder of a drive's root
        SetLastSystemError(LastWindowsError());
        return false;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") visit(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return true;
}

wchar_t PathSeparator() { return L'\\'; }

bool IsAbsolutePath(const std::wstring& path) {
    const auto isSeparator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    // "\\server\share\...", "\\?\C:\..." and "\Games\..." on the current drive
    if (!path.empty() && isSeparator(path[0])) return true;
    // "C:\..." (not "C:name", which is relative to the drive's current folder)
    const bool drive = path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
                       path[1] == L':' && isSeparator(path[2]);
    return drive;
}

std::wstring FullPath(const std::wstring& path) {
    if (!path.empty()) {
        std::wstring full(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
            if (length == 0) break;
            if (length < full.size()) {
                full.resize(length);
                return full;
            }
            full.resize(length);
        }
    }
    return JoinPath(CurrentFolder(), path);
}

std::wstring CurrentFolder() {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return std::wstring();
    // The first call counts the terminating null, the second does not: "C:\Games" gives size 9,
    // then length 8. If the folder changed to a longer one in between, length is not below size
    // and the result is empty.
    std::wstring folder(size, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    folder.resize(length < size ? length : 0);
    return folder;
}

bool SetCurrentFolder(const std::wstring& folder) {
    if (::SetCurrentDirectoryW(SystemPath(ResolveName(folder)).c_str())) {
        NoteCurrentFolderChanged();
        return true;
    }
    const DWORD code = ::GetLastError();
    // What is missing here is a folder, so "file not found" is reported as a missing path.
    SetLastSystemError(code == ERROR_FILE_NOT_FOUND ? kErrorPathNotFound : LastWindowsError());
    return false;
}

std::wstring ExecutableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // A buffer that is too small gets a cut-off path and a length equal to its size, so only a
        // smaller length proves the path whole. Otherwise the buffer doubles, from 260 to 520
        // characters and on.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring folder = FolderPart(path);
    // "C:\" keeps its separator; "C:\Games\" does not.
    if (folder.size() > 3) folder.pop_back();
    return folder;
}

// A symbolic link is judged by its own attributes, so a file link counts even when its target is
// gone.
bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FileKindAndSize FileKindOf(const std::wstring& path) {
    // No access asked: the entry is looked at, never read, whatever the sharing of others. A
    // pipe or a device answers such an open too, and the handle's type tells which it is.
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE handle =
        ::CreateFileW(SystemPath(path).c_str(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    FileKindAndSize found{FileKind::Other};
    switch (::GetFileType(handle)) {
        case FILE_TYPE_PIPE:
            found.kind = FileKind::Fifo;
            break;
        case FILE_TYPE_CHAR:
            found.kind = FileKind::Device;
            break;
        case FILE_TYPE_DISK: {
            const std::optional<EntryInfo> entry = QueryHandle(handle);
            LARGE_INTEGER size{};
            if (entry && (entry->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                found.kind = FileKind::Folder;
            } else if (entry && ::GetFileSizeEx(handle, &size)) {
                found = {FileKind::Regular, static_cast<std::uint64_t>(size.QuadPart)};
            }
            break;
        }
        default:
            break;
    }
    ::CloseHandle(handle);
    return found;
}

bool IsPlainFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// Folders are left out because the read-only attribute does not protect them from writing, and
// reparse points because the attribute read is the link's own and not its target's.
bool IsReadOnlyFile(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(SystemPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Compares identities, not spellings, so two hard links or a link and its target count as the same
// file. If either can't be opened the answer is false, even for equal paths.
bool IsSameFile(const std::wstring& a, const std::wstring& b) {
    const std::optional<EntryInfo> infoA = QueryEntry(a, true);
    const std::optional<EntryInfo> infoB = QueryEntry(b, true);
    return infoA && infoB && infoA->id == infoB->id;
}

bool DeleteFileByName(const std::wstring& path) {
    const std::wstring resolved = ResolveName(path);
    // Asked before Windows is, so a file the program itself is reading is refused here with a
    // sharing violation whatever sharing its handle allows.
    if (IsOpenForReading(resolved)) {
        SetLastSystemError(kErrorSharingViolation);
        return false;
    }
    if (!::DeleteFileW(SystemPath(resolved).c_str())) {
        SetLastSystemError(LastWindowsError());
        return false;
    }
    NoteFileRemoved(resolved);
    return true;
}

}  // namespace tarnwick
