#include "platform/private_folder.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "platform/system_error.h"
#include "platform/win32/win32_files.h"

namespace tarnwick {

namespace {

std::mutex& FoldersLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::wstring>& LiveFolders() {
    static std::set<std::wstring> folders;
    return folders;
}

// Removes the folder with everything in it; a link or junction inside is removed itself,
// never what it leads to.
void RemoveFolder(const std::wstring& path) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileExW((path + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring entry = path + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
                RemoveFolder(entry);
                continue;
            }
            if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
                ::SetFileAttributesW(entry.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
            }
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                ::RemoveDirectoryW(entry.c_str());
            } else {
                ::DeleteFileW(entry.c_str());
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    ::RemoveDirectoryW(path.c_str());
}

// A private folder's name says whose it is: "tarnwick-" PID "." START "-" eight hexadecimal
// digits, START being when that process started. A process of that id that started then is
// the owner while it lives; any other, or none, means the owner is gone (killed, as
// TerminateProcess ends a program, with no handler run), and a later run removes what it left.
constexpr wchar_t kPrefix[] = L"tarnwick-";

std::optional<std::uint64_t> StartOf(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// Whether the run that named a folder `name` is gone; false for a name no private folder has.
bool IsGoneRunsFolder(const std::wstring& name) {
    unsigned long pid = 0;
    unsigned long long start = 0;
    unsigned random = 0;
    wchar_t rest = 0;
    if (name.rfind(kPrefix, 0) != 0 ||
        ::swscanf(name.c_str() + (sizeof kPrefix / sizeof kPrefix[0] - 1), L"%lu.%llu-%8x%lc", &pid, &start, &random,
                  &rest) != 3) {
        return false;
    }
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    const std::optional<std::uint64_t> started = StartOf(process);
    DWORD exitCode = 0;
    const bool running = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    ::CloseHandle(process);
    return started && (*started != start || !running);
}

void RemoveFoldersOfEndedRuns(const std::wstring& base) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((base + kPrefix + L"*").c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> left;
    do {
        const DWORD attributes = found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
        if (IsGoneRunsFolder(found.cFileName)) left.push_back(base + found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const std::wstring& folder : left) RemoveFolder(folder);
}

// Runs on a thread of its own when the console is closed or gets Ctrl-C or Ctrl-Break, each
// of which ends the program. The command's files are closed first, between two of its steps,
// and it takes no step after that, so nothing keeps a folder from going or makes a file in it
// anew; then the program ends as Ctrl-C ends it, here, since the command can't go on.
BOOL WINAPI RemoveOnConsoleEvent(DWORD) {
    StopFileSteps();
    {
        const std::lock_guard<std::mutex> held(FoldersLock());
        for (const std::wstring& folder : LiveFolders()) RemoveFolder(folder);
    }
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

struct PrivateFolder::Registration {
    explicit Registration(std::wstring folder) : path(std::move(folder)) {
        static std::once_flag installed;
        // One handler serves every folder, however many are made.
        std::call_once(installed, [] { ::SetConsoleCtrlHandler(RemoveOnConsoleEvent, TRUE); });
        const std::lock_guard<std::mutex> held(FoldersLock());
        LiveFolders().insert(path);
    }
    ~Registration() {
        const std::lock_guard<std::mutex> held(FoldersLock());
        LiveFolders().erase(path);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    std::wstring path;
};

// The user's own temporary folder, which other users can't enter.
PrivateFolder::PrivateFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    if (length == 0 || length > MAX_PATH) {
        SetLastSystemError(::GetLastError());
        return;
    }
    const std::wstring folder(base, length);
    const std::optional<std::uint64_t> start = StartOf(::GetCurrentProcess());
    // Without this process's start no folder can be told to be a gone run's.
    static std::once_flag swept;
    if (start) std::call_once(swept, [&] { RemoveFoldersOfEndedRuns(folder); });
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[80];
        ::swprintf(name, 80, L"tarnwick-%lu.%llu-%08x", static_cast<unsigned long>(::GetCurrentProcessId()),
                   static_cast<unsigned long long>(start.value_or(0)), static_cast<unsigned>(random()));
        const std::wstring candidate = folder + name;
        const FileStep step;
        if (::CreateDirectoryW(candidate.c_str(), nullptr)) {
            registration_ = std::make_unique<Registration>(candidate);
            path_ = candidate;
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    SetLastSystemError(::GetLastError());
}

PrivateFolder::~PrivateFolder() {
    const FileStep step;
    if (!path_.empty()) RemoveFolder(path_);
}

}  // namespace tarnwick
