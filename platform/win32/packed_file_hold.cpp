#include "platform/packed_file_hold.h"

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/system_files.h"
#include "platform/text.h"
#include "platform/win32/win32_files.h"

namespace tarnwick {

namespace {

// Which file, and as it was: a file changed in place keeps its index but not its size or
// time of writing.
struct Seen {
    FileId id;
    std::uint64_t size = 0;
    FILETIME written{};

    bool operator==(const Seen& other) const {
        return id == other.id && size == other.size && written.dwLowDateTime == other.written.dwLowDateTime &&
               written.dwHighDateTime == other.written.dwHighDateTime;
    }
};

std::optional<Seen> SeenThrough(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return Seen{FileId{info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
                (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow, info.ftLastWriteTime};
}

std::optional<Seen> SeenAt(const std::wstring& path) {
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<Seen> seen = SeenThrough(handle);
    ::CloseHandle(handle);
    return seen;
}

// Holds tell each other apart by a lock on one byte far past the end of any packed file,
// where no reader or writer of its bytes ever comes; the share mode keeps other programs
// from writing it.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;
constexpr DWORD kLockOffsetLow = 0xFFFFFFF0;

enum class Lock { Taken, Busy, InUse, Unopened };

Lock LockFile(const std::wstring& path, HANDLE& locked) {
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION ? Lock::InUse : Lock::Unopened;
    OVERLAPPED at{};
    at.Offset = kLockOffsetLow;
    at.OffsetHigh = kLockOffsetHigh;
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD code = ::GetLastError();
        ::CloseHandle(handle);
        return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING ? Lock::Busy : Lock::Unopened;
    }
    locked = handle;
    return Lock::Taken;
}

}  // namespace

struct PackedFileHold::State {
    std::wstring path;
    std::optional<FileId> folder;
    std::wstring name;
    std::optional<Seen> seen;  // nothing while the file is absent
    HANDLE locked = INVALID_HANDLE_VALUE;
    bool refused = false;

    bool Names(const std::wstring& target) const {
        return folder && EqualsIgnoringCase(FileNamePart(target), name) && FolderId(FolderPart(target)) == folder;
    }
    void Unlock() {
        if (locked != INVALID_HANDLE_VALUE) ::CloseHandle(locked);
        locked = INVALID_HANDLE_VALUE;
    }
};

namespace {

std::mutex holdsLock;

std::vector<PackedFileHold::State*>& Holds() {
    static std::vector<PackedFileHold::State*> holds;
    return holds;
}

}  // namespace

PackedFileHold::PackedFileHold(const std::wstring& path) : state_(std::make_unique<State>()) {
    std::wstring resolved = ResolveName(path);
    // The commit that moves the hold to the new file may come from another current folder.
    if (!IsAbsolutePath(resolved)) resolved = JoinPath(CurrentFolder(), resolved);
    state_->path = resolved;
    state_->folder = FolderId(FolderPart(resolved));
    state_->name = FileNamePart(resolved);
    state_->seen = SeenAt(resolved);
    if (state_->seen) {
        const DWORD attributes = ::GetFileAttributesW(SystemPath(resolved).c_str());
        const bool plainFile = attributes != INVALID_FILE_ATTRIBUTES &&
                               (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
        switch (plainFile ? LockFile(resolved, state_->locked) : Lock::Unopened) {
            case Lock::Busy:
                SetLastSystemError(kErrorLockViolation);
                return;
            case Lock::InUse:
                SetLastSystemError(kErrorSharingViolation);
                return;
            case Lock::Taken:
                // The file as it was once no other writer could come.
                state_->seen = SeenThrough(state_->locked);
                break;
            case Lock::Unopened:
                break;
        }
    }
    held_ = true;
    const std::lock_guard lock(holdsLock);
    Holds().push_back(state_.get());
}

PackedFileHold::~PackedFileHold() {
    if (held_) {
        const std::lock_guard lock(holdsLock);
        auto& holds = Holds();
        holds.erase(std::remove(holds.begin(), holds.end(), state_.get()), holds.end());
    }
    state_->Unlock();
}

bool PackedFileHold::CommitRefused() const { return state_->refused; }

// Whether another program has the file open in a way that keeps it from being replaced; the
// program's own reading of it and its holds do not (they allow deletion).
bool InUseByAnotherProgram(const std::wstring& path) {
    const HANDLE probe = ::CreateFileW(SystemPath(path).c_str(), DELETE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// A commit that did not go through takes the hold of the old file up again.
HeldTarget::~HeldTarget() {
    if (state_ == nullptr) return;
    const std::lock_guard lock(holdsLock);
    if (state_->locked == INVALID_HANDLE_VALUE) LockFile(state_->path, state_->locked);
}

bool HeldTarget::Allows(const std::wstring& target, std::intptr_t) {
    const std::lock_guard lock(holdsLock);
    const auto& holds = Holds();
    const auto found =
        std::find_if(holds.begin(), holds.end(), [&](const PackedFileHold::State* state) { return state->Names(target); });
    if (found == holds.end()) return true;
    PackedFileHold::State& state = **found;
    const auto refuse = [&state] {
        state.refused = true;
        SetLastSystemError(kErrorLockViolation);
        return false;
    };
    if (SeenAt(target) != state.seen) return refuse();
    if (state.locked != INVALID_HANDLE_VALUE && SeenThrough(state.locked) != state.seen) return refuse();
    // No file open in this program can be replaced by a rename, whatever it shares: the hold
    // lets go of the old file for that moment. A file another program deleted goes only now,
    // with the hold's handle.
    state_ = &state;
    state.Unlock();
    if (SeenAt(target) != state.seen) return refuse();
    return true;
}

// The new file is held through its name once the handle that wrote it, which shares nothing,
// is closed; the lock of the old file went with that file.
void HeldTarget::Committed() {
    if (state_ == nullptr) return;
    const std::lock_guard lock(holdsLock);
    state_->Unlock();
    if (LockFile(state_->path, state_->locked) == Lock::Taken) {
        state_->seen = SeenThrough(state_->locked);
    } else {
        state_->seen = SeenAt(state_->path);
    }
}

}  // namespace tarnwick
