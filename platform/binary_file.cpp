#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/system_error.h"

namespace tarnwick {

BinaryFile::~BinaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool BinaryFile::Open(const std::wstring& path, int flags, ShareMode share) {
    Close();
    if (path.empty()) {
        SetLastSystemError(kErrorPathNotFound);
        return false;
    }
    const std::wstring resolved = ResolveName(path);
    if ((flags & O_ACCMODE) != O_RDONLY && IsReadOnlyFile(resolved)) {
        SetLastSystemError(kErrorAccessDenied);
        return false;
    }
    const int fd = ::open(NativePath(resolved).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastSystemError(SystemErrorForPath(errno, resolved));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        SetLastSystemError(kErrorAccessDenied);
        return false;
    }
    fd_ = fd;
    path_ = resolved;
    share_ = share;
    return true;
}

bool BinaryFile::OpenForReading(const std::wstring& path, ShareMode share) {
    return Open(path, O_RDONLY, share);
}

bool BinaryFile::Create(const std::wstring& path, ShareMode share) {
    return Open(path, O_WRONLY | O_CREAT | O_TRUNC, share);
}

void BinaryFile::Fail(int errnoValue) const {
    throw FileError::FromSystemError(SystemErrorFromErrno(errnoValue), path_);
}

bool BinaryFile::OpenForAppend(const std::wstring& path, ShareMode share) {
    return Open(path, O_WRONLY | O_CREAT | O_APPEND, share);
}

std::size_t BinaryFile::Read(void* buffer, std::size_t size) {
    if (fd_ < 0) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd_, bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void BinaryFile::Write(const void* buffer, std::size_t size) {
    if (fd_ < 0) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd_, bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (put == 0) throw FileError(FileError::Cause::DiskFull, path_, kErrorDiskFull);
        done += static_cast<std::size_t>(put);
    }
}

std::uint64_t BinaryFile::Seek(std::int64_t offset, SeekFrom from) {
    if (fd_ < 0) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (at < 0) throw FileError(FileError::Cause::BadSeek, path_, kErrorNegativeSeek);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t BinaryFile::Position() const {
    if (fd_ < 0) return 0;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t BinaryFile::Length() const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool BinaryFile::Sync() {
    if (fd_ >= 0 && ::fsync(fd_) == 0) return true;
    SetLastSystemError(fd_ >= 0 ? SystemErrorFromErrno(errno) : kErrorInvalidHandle);
    return false;
}

void BinaryFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

std::uint64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::uint64_t size) {
    constexpr std::size_t kChunk = 1 << 16;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(size < kChunk ? size : kChunk));
    std::uint64_t copied = 0;
    while (copied < size) {
        const std::uint64_t left = size - copied;
        const std::size_t want = left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        const std::size_t got = from.Read(buffer.data(), want);
        if (got == 0) break;
        to.Write(buffer.data(), got);
        copied += got;
    }
    return copied;
}

}  // namespace tarnwick
