#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/posix/posix_errors.h"
#include "platform/posix/temporary_names.h"
#include "platform/system_error.h"
#include "platform/system_files.h"

namespace tarnwick {

// The hidden name the new file has, once it has one, and what removes that name when the
// program ends before Commit.
struct ReplacementFile::Pending {
    std::wstring temporary;  // empty while the file has no name
    std::unique_ptr<TemporaryName> registration;
    std::unique_ptr<RemovalWatch> watch;

    static std::wstring HiddenName(const std::wstring& target, int attempt) {
        return FolderPart(target) + L"." + FileNamePart(target) + L".new" + std::to_wstring(::getpid()) + L"-" +
               std::to_wstring(attempt);
    }

    // Takes over a hidden name just given to the new file; `registration` and `watch` were set
    // up for it before the name existed, so that no moment is left uncovered.
    void Named(const std::wstring& name, std::unique_ptr<TemporaryName> registered, std::unique_ptr<RemovalWatch> watching) {
        temporary = name;
        registration = std::move(registered);
        watch = std::move(watching);
        NoteFileCreated(temporary);
    }

    // Forgets the name once it is no longer there.
    void Unnamed() {
        temporary.clear();
        registration.reset();
        watch.reset();
    }

    // A file synced at Commit has its disk writes started while it is written, so that the
    // sync has little left to wait for; one made only to be packed leaves them to the system.
    static void StartWriteback(BinaryFile& file) {
        if (SyncsOnCommit()) file.StartWritebackWhileWriting();
    }

    static bool CreateNamed(ReplacementFile& replacement, bool keepMode, unsigned mode);
    static bool LinkUnnamed(ReplacementFile& replacement);
};

namespace {

// The errors of a file system, or a kernel, that keeps no file without a name.
bool NoUnnamedFiles(int errnoValue) {
    return errnoValue == EOPNOTSUPP || errnoValue == EISDIR || errnoValue == EINVAL;
}

// Puts the file `from` in the place of `to`. Renamed over an existing file, a new file's data
// is written out at once by ext4 (and file systems that took up its habit), which a synced
// commit has already done and a file made only to be packed can do without: that file, which
// may be gone again before the disk would have had it, changes places with the old one, and
// the old one is then removed under the temporary name.
int PutInPlace(const std::string& from, const std::string& to, bool synced) {
    if (!synced) {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
            if (::unlink(from.c_str()) == 0) return 0;
            // Something put a folder there since Create looked: it goes back where it was.
            const int error = errno;
            ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
            errno = error;
            return -1;
        }
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

}  // namespace

ReplacementFile::ReplacementFile() = default;

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::wstring& target, Temporary temporary) {
    Discard();
    if (target.empty()) {
        SetLastSystemError(kErrorPathNotFound);
        return false;
    }
    target_ = ResolveName(target);
    pending_ = std::make_unique<Pending>();
    const std::string native = NativePath(target_);
    struct stat entry {};
    const bool exists = ::lstat(native.c_str(), &entry) == 0;
    const bool replacesFile = exists && S_ISREG(entry.st_mode);
    if (exists && (S_ISDIR(entry.st_mode) || (replacesFile && (::access(native.c_str(), W_OK) != 0 ||
                                                                 IsReadOnlyFile(target_))))) {
        SetLastSystemError(kErrorAccessDenied);
        return false;
    }
    const unsigned mode = entry.st_mode & 07777;
    // An unnamed file is given its name through /proc; without it only a privileged user can.
    if (temporary == Temporary::Unnamed && ::access("/proc/self/fd", F_OK) == 0) {
        const std::wstring folder = FolderPart(target_);
        const std::string nativeFolder = folder.empty() ? std::string(".") : NativePath(folder);
        const int fd = ::open(nativeFolder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (replacesFile) ::fchmod(fd, mode);
            file_.Adopt(fd, target_);
            Pending::StartWriteback(file_);
            return true;
        }
        if (!NoUnnamedFiles(errno)) {
            SetLastSystemError(SystemErrorForPath(errno, target_));
            return false;
        }
    }
    return Pending::CreateNamed(*this, replacesFile, mode);
}

bool ReplacementFile::Pending::CreateNamed(ReplacementFile& replacement, bool keepMode, unsigned mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = HiddenName(replacement.target_, attempt);
        const std::string native = NativePath(candidate);
        auto watch = std::make_unique<RemovalWatch>(native);
        // Created and registered in one step: a Ctrl-C between the two would leave it behind.
        const SignalsHeldOff held;
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            SetLastSystemError(SystemErrorForPath(errno, candidate));
            return false;
        }
        replacement.pending_->Named(candidate, std::make_unique<TemporaryName>(native), std::move(watch));
        if (keepMode) ::fchmod(fd, mode);
        replacement.file_.Adopt(fd, replacement.target_);
        StartWriteback(replacement.file_);
        return true;
    }
    SetLastSystemError(kErrorFileExists);
    return false;
}

// Gives the unnamed new file a hidden name beside the target, for the rename that follows.
bool ReplacementFile::Pending::LinkUnnamed(ReplacementFile& replacement) {
    const std::string self = "/proc/self/fd/" + std::to_string(replacement.file_.handle_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = HiddenName(replacement.target_, attempt);
        const std::string native = NativePath(candidate);
        auto registration = std::make_unique<TemporaryName>(native);
        auto watch = std::make_unique<RemovalWatch>(native);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            SetLastSystemError(SystemErrorForPath(errno, candidate));
            return false;
        }
        replacement.pending_->Named(candidate, std::move(registration), std::move(watch));
        return true;
    }
    SetLastSystemError(kErrorFileExists);
    return false;
}

bool ReplacementFile::Commit() {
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
    // From the new file's first name to its last, no signal on this thread cuts in.
    const SignalsHeldOff held;
    if (pending_->temporary.empty() && !Pending::LinkUnnamed(*this)) {
        Discard();
        return false;
    }
    // The one check of every commit that the file it replaces is the one the command read.
    HeldTarget heldTarget;
    if (!heldTarget.Allows(target_, file_.handle_)) {
        Discard();
        return false;
    }
    file_.Close();
    if (PutInPlace(NativePath(pending_->temporary), NativePath(target_), sync) != 0) {
        SetLastSystemError(SystemErrorFromErrno(errno));
        Discard();
        return false;
    }
    heldTarget.Committed();
    NoteFileRemoved(pending_->temporary);
    NoteFileCreated(target_);
    pending_->Unnamed();
    pending_.reset();
    return true;
}

void ReplacementFile::Discard() {
    file_.Close();
    if (pending_ && !pending_->temporary.empty()) {
        ::unlink(NativePath(pending_->temporary).c_str());
        NoteFileRemoved(pending_->temporary);
        pending_->Unnamed();
    }
    pending_.reset();
}

}  // namespace tarnwick
