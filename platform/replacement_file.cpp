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

namespace tarnwick {

ReplacementFile::~ReplacementFile() { Discard(); }

bool ReplacementFile::Create(const std::wstring& target) {
    Discard();
    if (target.empty()) {
        SetLastSystemError(kErrorPathNotFound);
        return false;
    }
    target_ = ResolveName(target);
    const std::string native = NativePath(target_);
    struct stat info {};
    const bool exists = ::stat(native.c_str(), &info) == 0;
    if (exists && (S_ISDIR(info.st_mode) || ::access(native.c_str(), W_OK) != 0 || IsReadOnlyFile(target_))) {
        SetLastSystemError(kErrorAccessDenied);
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = FolderPart(target_) + L"." + FileNamePart(target_) + L".new" +
                                       std::to_wstring(::getpid()) + L"-" + std::to_wstring(attempt);
        const int fd = ::open(NativePath(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            SetLastSystemError(SystemErrorForPath(errno, candidate));
            return false;
        }
        if (exists) ::fchmod(fd, info.st_mode & 07777);
        ::close(fd);
        temporary_ = candidate;
        if (!file_.Create(temporary_, ShareMode::Exclusive)) return false;
        // Synced once, at Commit; the disk writes start while it is written, so that sync
        // has little left to wait for.
        file_.StartWritebackWhileWriting();
        return true;
    }
    SetLastSystemError(kErrorFileExists);
    return false;
}

bool ReplacementFile::Commit() {
    if (temporary_.empty()) {
        SetLastSystemError(kErrorInvalidHandle);
        return false;
    }
    // The new file must be whole on the disk before it takes the old one's place.
    if (!file_.Sync()) {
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
    return true;
}

void ReplacementFile::Discard() {
    file_.Close();
    if (!temporary_.empty()) {
        ::unlink(NativePath(temporary_).c_str());
        NoteFileRemoved(temporary_);
        temporary_.clear();
    }
}

}  // namespace tarnwick
