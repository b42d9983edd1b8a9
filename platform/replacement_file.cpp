#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/system_error.h"
#include "platform/temporary_names.h"

namespace tarnwick {

namespace {

// The errors of a file system, or a kernel, that keeps no file without a name.
bool NoUnnamedFiles(int errnoValue) {
    return errnoValue == EOPNOTSUPP || errnoValue == EISDIR || errnoValue == EINVAL;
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
            file_.Adopt(fd, target_, ShareMode::Exclusive);
            // Synced once, at Commit; the disk writes start while it is written, so that sync
            // has little left to wait for.
            file_.StartWritebackWhileWriting();
            return true;
        }
        if (!NoUnnamedFiles(errno)) {
            SetLastSystemError(SystemErrorForPath(errno, target_));
            return false;
        }
    }
    return CreateNamed(replacesFile, mode);
}

std::wstring ReplacementFile::HiddenName(int attempt) const {
    return FolderPart(target_) + L"." + FileNamePart(target_) + L".new" + std::to_wstring(::getpid()) + L"-" +
           std::to_wstring(attempt);
}

bool ReplacementFile::CreateNamed(bool keepMode, unsigned mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = HiddenName(attempt);
        const std::string native = NativePath(candidate);
        // Created and registered in one step: a Ctrl-C between the two would leave it behind.
        const SignalsHeldOff held;
        const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            SetLastSystemError(SystemErrorForPath(errno, candidate));
            return false;
        }
        registration_ = std::make_unique<TemporaryName>(native);
        temporary_ = candidate;
        NoteFileCreated(temporary_);
        if (keepMode) ::fchmod(fd, mode);
        file_.Adopt(fd, target_, ShareMode::Exclusive);
        file_.StartWritebackWhileWriting();
        return true;
    }
    SetLastSystemError(kErrorFileExists);
    return false;
}

// Gives the unnamed new file a hidden name beside the target, for the rename that follows.
bool ReplacementFile::LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = HiddenName(attempt);
        const std::string native = NativePath(candidate);
        auto registration = std::make_unique<TemporaryName>(native);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, native.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) continue;
            SetLastSystemError(SystemErrorForPath(errno, candidate));
            return false;
        }
        registration_ = std::move(registration);
        temporary_ = candidate;
        NoteFileCreated(temporary_);
        return true;
    }
    SetLastSystemError(kErrorFileExists);
    return false;
}

bool ReplacementFile::Commit() {
    if (!file_.IsOpen()) {
        SetLastSystemError(kErrorInvalidHandle);
        return false;
    }
    // The new file must be whole on the disk before it takes the old one's place.
    if (!file_.Sync()) {
        Discard();
        return false;
    }
    // From the new file's first name to its last, no signal on this thread cuts in.
    const SignalsHeldOff held;
    if (temporary_.empty() && !LinkUnnamed()) {
        Discard();
        return false;
    }
    file_.Close();
    if (std::rename(NativePath(temporary_).c_str(), NativePath(target_).c_str()) != 0) {
        SetLastSystemError(SystemErrorFromErrno(errno));
        Discard();
        return false;
    }
    NoteFileRemoved(temporary_);
    NoteFileCreated(target_);
    temporary_.clear();
    registration_.reset();
    return true;
}

void ReplacementFile::Discard() {
    file_.Close();
    if (!temporary_.empty()) {
        ::unlink(NativePath(temporary_).c_str());
        NoteFileRemoved(temporary_);
        temporary_.clear();
    }
    registration_.reset();
}

}  // namespace tarnwick
