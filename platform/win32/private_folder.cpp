/*
 * Makes a randomly named folder under the temporary folder and removes it, with all it holds, when
 * its PrivateFolder object ends or a console event arrives. The constructor creates the folder and
 * then registers its path in a set shared by the process; the event handler walks that set from
 * its own thread, so one lock guards it. If creation fails, path_ stays empty and the error goes
 * to SetLastSystemError.
 */
#include "platform/private_folder.h"

#include <windows.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <set>
#include <system_error>

#include "platform/system_error.h"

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

void RemoveFolder(const std::wstring& path) {
    // With an error code passed in, file system errors don't throw; what can't be removed stays
    // behind.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

// Runs on a thread of its own when the console is closed or gets Ctrl-C or Ctrl-Break; FALSE
// hands the event on, so the program then ends as it would have.
BOOL WINAPI RemoveOnConsoleEvent(DWORD) {
    // Held through the whole removal, so no folder can join or leave the set while it is walked.
    const std::lock_guard<std::mutex> held(FoldersLock());
    for (const std::wstring& folder : LiveFolders()) RemoveFolder(folder);
    return FALSE;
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
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        ::swprintf(name, 32, L"tarnwick-%08x", static_cast<unsigned>(random()));
        const std::wstring candidate = std::wstring(base, length) + name;
        // This call fails when the name is taken, so a folder that already exists is never
        // adopted; only that failure leads to another random name.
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
    // The path is still registered at this point, since registration_ is destroyed after this
    // body, so a console event during the removal still finds the folder.
    if (!path_.empty()) RemoveFolder(path_);
}

}  // namespace tarnwick
