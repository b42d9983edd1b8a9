/*
 * Notices when a file changes between being read and being replaced. A hold records the file's
 * identity, size and modification time, takes an flock on it where it can, and enters its state in
 * a process-wide list. Before a replacement, Allows looks the target up in that list and refuses
 * if the file on disk no longer matches; after the rename, Committed moves the hold on to the new
 * file. Allows must therefore come before the rename and Committed only after it has succeeded.
 */
#include "platform/packed_file_hold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/system_files.h"
#include "platform/posix/temporary_names.h"

namespace tarnwick {

// What a hold knows of its file: where it is, which file it is, and the open file that
// carries the lock (none where the file could not be opened).
struct PackedFileHold::State {
    std::string native;  // the file's path, whatever folder is current when it is committed
    std::optional<FileId> folder;
    std::wstring name;
    bool present = false;
    struct stat seen {};
    int locked = -1;
    bool refused = false;

    bool Names(const std::wstring& target) const {
        // The folder is compared by its id, not its spelling, so two paths to the same folder
        // match. A folder without an id matches nothing.
        return folder && FileNamePart(target) == name && FolderId(FolderPart(target)) == folder;
    }
};

namespace {

// Guards the list and, during Allows and Committed, the states it points to.
std::mutex holdsLock;

std::vector<PackedFileHold::State*>& Holds() {
    static std::vector<PackedFileHold::State*> holds;
    return holds;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Contents are not read: a change shows only through the size or the modification time, compared
// to the nanosecond.
bool SameContent(const struct stat& a, const struct stat& b) {
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

enum class Lock { Taken, Busy, Unopened };

// Locks the regular file at `native`, making sure the lock is on the file that is there
// once it is taken: one renamed into its place meanwhile is locked instead.
Lock LockFile(const std::string& native, PackedFileHold::State& state) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // O_NOFOLLOW makes a symbolic link fail here, and O_NONBLOCK keeps the open from waiting
        // if a FIFO has taken the name.
        const int fd = ::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return Lock::Unopened;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return errno == EWOULDBLOCK ? Lock::Busy : Lock::Unopened;
        }
        struct stat opened {};
        struct stat there {};
        if (::fstat(fd, &opened) == 0 && ::lstat(native.c_str(), &there) == 0 && SameFile(opened, there)) {
            state.locked = fd;
            state.seen = opened;
            return Lock::Taken;
        }
        ::close(fd);
    }
    return Lock::Busy;
}

}  // namespace

PackedFileHold::PackedFileHold(const std::wstring& path) : state_(std::make_unique<State>()) {
    RemovalWatch::StartWatching();
    std::wstring resolved = ResolveName(path);
    if (!IsAbsolutePath(resolved)) resolved = JoinPath(CurrentFolder(), resolved);
    state_->native = NativePath(resolved);
    state_->folder = FolderId(FolderPart(resolved));
    state_->name = FileNamePart(resolved);
    const std::string& native = state_->native;
    struct stat entry {};
    state_->present = ::lstat(native.c_str(), &entry) == 0;
    if (state_->present) {
        state_->seen = entry;
        // Only a Busy result fails the hold. A file that can't be opened is held without a lock,
        // and Allows then relies on the recorded stat alone.
        if (S_ISREG(entry.st_mode) && LockFile(native, *state_) == Lock::Busy) {
            SetLastSystemError(kErrorLockViolation);
            return;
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
    if (state_->locked >= 0) ::close(state_->locked);
}

bool PackedFileHold::CommitRefused() const { return state_->refused; }

bool InUseByAnotherProgram(const std::wstring&) { return false; }

HeldTarget::~HeldTarget() {
    if (newLock_ >= 0) ::close(static_cast<int>(newLock_));
}

bool HeldTarget::Allows(const std::wstring& target, std::intptr_t newFile) {
    const std::lock_guard lock(holdsLock);
    const auto& holds = Holds();
    const auto found =
        std::find_if(holds.begin(), holds.end(), [&](const PackedFileHold::State* state) { return state->Names(target); });
    // A target that no hold names may be replaced freely; state_ stays null, so Committed does
    // nothing.
    if (found == holds.end()) return true;
    PackedFileHold::State& state = **found;
    struct stat there {};
    const bool present = ::lstat(NativePath(target).c_str(), &there) == 0;
    // A file that has appeared or vanished since the hold began counts as changed; one absent both
    // times does not.
    bool unchanged = present == state.present;
    if (unchanged && present) {
        // Without a lock this copy equals the recorded stat, so the last comparison below passes
        // by itself.
        struct stat held = state.seen;
        if (state.locked >= 0) ::fstat(state.locked, &held);
        unchanged = SameFile(there, state.seen) && SameContent(there, state.seen) && SameContent(held, state.seen);
    }
    if (!unchanged) {
        state.refused = true;
        SetLastSystemError(kErrorLockViolation);
        return false;
    }
    // The new file is locked before it has its name, so that no other writer comes between.
    const int duplicate = ::fcntl(static_cast<int>(newFile), F_DUPFD_CLOEXEC, 0);
    // An flock belongs to the open file description, which the duplicate shares, so the lock
    // outlives the caller's closing of newFile. Failing to get it doesn't stop the commit.
    if (duplicate >= 0 && ::flock(duplicate, LOCK_EX | LOCK_NB) == 0) {
        newLock_ = duplicate;
    } else if (duplicate >= 0) {
        ::close(duplicate);
    }
    state_ = &state;
    return true;
}

void HeldTarget::Committed() {
    if (state_ == nullptr) return;
    const std::lock_guard lock(holdsLock);
    if (state_->locked >= 0) ::close(state_->locked);
    // The hold now owns the descriptor; clearing newLock_ keeps the destructor from closing it.
    state_->locked = static_cast<int>(newLock_);
    newLock_ = -1;
    // Recording the new file as the expected one lets a second commit under the same hold pass
    // Allows.
    state_->present = true;
    if (state_->locked >= 0) {
        ::fstat(state_->locked, &state_->seen);
    } else {
        ::lstat(state_->native.c_str(), &state_->seen);
    }
}

}  // namespace tarnwick
