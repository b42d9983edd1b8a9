#include "platform/replacement_file.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/packed_file_hold.h"
#include "platform/system_error.h"
#include "platform/system_files.h"
#include "platform/text.h"
#include "platform/win32/win32_files.h"

namespace tarnwick {

// The hidden name of the new file. The file is marked to be deleted when its handle closes,
// so a program that ends before Commit leaves nothing behind (but for the moments
// RemoveLeftTemporaries is there for).
struct ReplacementFile::Pending {
    std::wstring temporary;

    static HANDLE HandleOf(ReplacementFile& replacement) { return reinterpret_cast<HANDLE>(replacement.file_.handle_); }
};

namespace {

// Sets or clears the mark that deletes the file when its last handle closes.
bool MarkForDeletion(HANDLE handle, bool deleteOnClose) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleteOnClose ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

// Whether `name` is one of the hidden names Create gives the new file of `targetName`:
// "." + the target's name (in any letter case) + ".new" + process id + "-" + attempt.
bool IsTemporaryNameOf(const std::wstring& name, const std::wstring& targetName) {
    const std::wstring head = L"." + targetName;
    if (name.size() <= head.size() || !EqualsIgnoringCase(std::wstring_view(name).substr(0, head.size()), head)) {
        return false;
    }
    std::wstring_view rest = std::wstring_view(name).substr(head.size());
    if (rest.substr(0, 4) != L".new") return false;
    rest.remove_prefix(4);
    const auto isDigit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    const std::size_t pid = std::find_if_not(rest.begin(), rest.end(), isDigit) - rest.begin();
    if (pid == 0 || pid == rest.size() || rest[pid] != L'-') return false;
    rest.remove_prefix(pid + 1);
    return !rest.empty() && std::all_of(rest.begin(), rest.end(), isDigit);
}

// The delete-on-close mark is set just after the new file is made and cleared just before
// it is renamed, and it lives only in memory: a kill between those steps, or a power cut at
// any time, leaves the hidden new file behind. The next write of the same file takes away
// what earlier runs left. A new file that a running program is still writing is held open
// without sharing, so deleting it fails and it stays; failures are of no matter here.
void RemoveLeftTemporaries(const std::wstring& target) {
    const std::wstring folder = FolderPart(target);
    const std::wstring targetName = FileNamePart(target);
    if (targetName.empty()) return;
    const std::wstring pattern = SystemPath(folder + L"." + targetName + L".new*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        const DWORD attributes = found.dwFileAttributes;
        if ((attributes & FILE_ATTRIBUTE_HIDDEN) == 0 ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            !IsTemporaryNameOf(found.cFileName, targetName)) {
            continue;
        }
        const std::wstring left = folder + found.cFileName;
        if (::DeleteFileW(SystemPath(left).c_str())) NoteFileRemoved(left);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

// The new file is hidden while it is one; in the target's place it is a file like the one it
// replaces (the attribute would otherwise stay with it through the rename).
void Unhide(HANDLE handle) {
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return;
    basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
    if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    // Times of zero are left as they are.
    basic.CreationTime.QuadPart = 0;
    basic.LastAccessTime.QuadPart = 0;
    basic.LastWriteTime.QuadPart = 0;
    basic.ChangeTime.QuadPart = 0;
    ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::wstring& target, Temporary) {
    const FileStep step;
    Discard();
    if (target.empty()) {
        SetLastSystemError(kErrorPathNotFound);
        return false;
    }
    target_ = ResolveName(target);
    const DWORD attributes = ::GetFileAttributesW(SystemPath(target_).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || IsReadOnlyFile(target_))) {
        SetLastSystemError(kErrorAccessDenied);
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && InUseByAnotherProgram(target_)) {
        SetLastSystemError(kErrorSharingViolation);
        return false;
    }
    RemoveLeftTemporaries(target_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = FolderPart(target_) + L"." + FileNamePart(target_) + L".new" +
                                       std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
        const HANDLE handle = ::CreateFileW(SystemPath(candidate).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS) continue;
            SetLastSystemError(LastWindowsError());
            return false;
        }
        // Marked for deletion before a byte is written. (The mark FILE_FLAG_DELETE_ON_CLOSE
        // would set at creation can't be taken back everywhere before the rename.)
        if (!MarkForDeletion(handle, true)) {
            SetLastSystemError(LastWindowsError());
            ::CloseHandle(handle);
            ::DeleteFileW(SystemPath(candidate).c_str());
            return false;
        }
        file_.Adopt(reinterpret_cast<std::intptr_t>(handle), target_);
        pending_ = std::make_unique<Pending>();
        pending_->temporary = candidate;
        NoteFileCreated(candidate);
        return true;
    }
    SetLastSystemError(kErrorFileExists);
    return false;
}

bool ReplacementFile::Commit() {
    const FileStep step;
    if (!file_.IsOpen() || !pending_) {
        SetLastSystemError(kErrorInvalidHandle);
        return false;
    }
    // The new file must be whole on the disk before it takes the old one's place, unless it
    // is only on its way into a packed file.
    const bool sync = SyncsOnCommit();
    if (sync && !file_.Sync()) {
        Discard();
        return false;
    }
    const HANDLE handle = Pending::HandleOf(*this);
    // The one check of every commit that the file it replaces is the one the command read.
    HeldTarget heldTarget;
    if (!heldTarget.Allows(target_, file_.handle_)) {
        Discard();
        return false;
    }
    if (!MarkForDeletion(handle, false)) {
        SetLastSystemError(LastWindowsError());
        Discard();
        return false;
    }
    // Renamed through its own handle over the target, replacing it.
    const std::wstring destination = SystemPath(target_);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + destination.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(destination.size() * sizeof(wchar_t));
    std::copy(destination.begin(), destination.end(), rename->FileName);
    if (!::SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) {
        const DWORD code = ::GetLastError();
        MarkForDeletion(handle, true);
        if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION) {
            if (InUseByAnotherProgram(target_)) {
                Discard();
                SetLastSystemError(kErrorSharingViolation);
                return false;
            }
        }
        Discard();
        SetLastSystemError(code);
        return false;
    }
    Unhide(handle);
    // The new name on the disk too before the old file counts as replaced.
    if (sync) ::FlushFileBuffers(handle);
    NoteFileRemoved(pending_->temporary);
    NoteFileCreated(target_);
    pending_.reset();
    file_.Close();
    heldTarget.Committed();
    return true;
}

void ReplacementFile::Discard() {
    const FileStep step;
    // Closing the handle deletes the file.
    file_.Close();
    if (pending_) NoteFileRemoved(pending_->temporary);
    pending_.reset();
}

}  // namespace tarnwick
