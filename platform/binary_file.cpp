/*
 * Works on files through POSIX descriptors and turns errno values into the program's own system
 * error codes. The three ways of opening share one Open, which closes the file held before and
 * takes over the new descriptor only once it has passed its checks. From then on a failed read,
 * write or seek throws FileError with the path Open stored, while Open and Sync answer false and
 * set the last system error. Write and the kernel part of CopyBytes both report their bytes to
 * Wrote, which starts the disk writes in steps when that was asked for.
 */
#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/system_error.h"

namespace tarnwick {

BinaryFile::~BinaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool BinaryFile::Open(const std::wstring& path, int flags, ShareMode share) {
    Close();
    openError_ = kErrorSuccess;
    // Records the code in the object and as the last system error, and returns false so that a
    // check can end Open in one statement.
    const auto fail = [this](std::uint32_t code) {
        openError_ = code;
        SetLastSystemError(code);
        return false;
    };
    if (path.empty()) return fail(kErrorPathNotFound);
    const std::wstring resolved = ResolveName(path);
    // O_ACCMODE picks the access mode out of the flags. The check has to come before ::open, which
    // with O_TRUNC would already have emptied the file.
    if ((flags & O_ACCMODE) != O_RDONLY && IsReadOnlyFile(resolved)) return fail(kErrorAccessDenied);
    const int fd = ::open(NativePath(resolved).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return fail(SystemErrorForPath(errno, resolved));
    struct stat info {};
    // POSIX lets a directory be opened for reading, so it is turned away here. The descriptor is
    // still local at this point and must be closed by hand.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(kErrorAccessDenied);
    }
    // O_CREAT doesn't tell whether the file was new, so this also runs for one that was already
    // there.
    if ((flags & O_CREAT) != 0) NoteFileCreated(resolved);
    fd_ = fd;
    path_ = resolved;
    share_ = share;
    // Writeback is off again after every open, so StartWritebackWhileWriting has to be called
    // after opening, not before.
    writebackWhileWriting_ = false;
    writtenSinceWriteback_ = 0;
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
    // One ::read may give less than asked, so only a result of 0 counts as the end. With 6 bytes
    // left and a size of 10, the first pass gets 6, the second 0, and 6 is returned.
    while (done < size) {
        const ssize_t got = ::read(fd_, bytes + done, size - done);
        if (got < 0) {
            // The signal came before any byte was moved, so trying again loses and repeats
            // nothing.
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
        // Without this, a write that accepts nothing would keep the loop going forever.
        if (put == 0) throw FileError(FileError::Cause::DiskFull, path_, kErrorDiskFull);
        done += static_cast<std::size_t>(put);
    }
    Wrote(size);
}

void BinaryFile::Wrote(std::uint64_t size) {
    constexpr std::uint64_t kWritebackStep = 8 << 20;
    if (!writebackWhileWriting_) return;
    writtenSinceWriteback_ += size;
    if (writtenSinceWriteback_ < kWritebackStep) return;
    // The count restarts at 0 and the excess is dropped: after three writes of 3 MiB it stands at
    // 9 MiB, passes the 8 MiB step and goes to 0, not 1. The zero offset and length below mean the
    // whole file.
    writtenSinceWriteback_ = 0;
    // Only starts the writes of the pages that are not being written already; a failure here
    // costs speed, not data, and Sync reports what matters.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

std::uint64_t BinaryFile::Seek(std::int64_t offset, SeekFrom from) {
    if (fd_ < 0) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (at < 0) throw FileError(FileError::Cause::BadSeek, path_, kErrorNegativeSeek);
    return static_cast<std::uint64_t>(at);
}

// Gives 0 both without an open file and where the descriptor can't seek, such as a pipe.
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
    // errno means something only if fsync was really called, hence the separate code for a closed
    // file.
    SetLastSystemError(fd_ >= 0 ? SystemErrorFromErrno(errno) : kErrorInvalidHandle);
    return false;
}

void BinaryFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // Makes a second Close, and the destructor after it, do nothing.
        fd_ = -1;
    }
}

std::uint64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::uint64_t size) {
    if (from.fd_ < 0) throw FileError(FileError::Cause::InvalidFile, from.path_, kErrorInvalidHandle);
    if (to.fd_ < 0) throw FileError(FileError::Cause::InvalidFile, to.path_, kErrorInvalidHandle);
    std::uint64_t copied = 0;
    // In the kernel first. Where the files don't allow it (another file system on an older
    // kernel, a file opened for append, a special file) or anything else goes wrong, the
    // buffered loop below does the rest and reports a real failure with the right file's name.
    while (copied < size) {
        // At most 1 GiB is asked for at a time: 2.5 GiB takes at least three calls, as the kernel
        // may also move less than asked.
        constexpr std::uint64_t kLargestStep = 1 << 30;
        const std::uint64_t left = size - copied;
        // The null offsets make the kernel use and advance the files' own positions, so the
        // buffered loop can carry on exactly where this one stops.
        const ssize_t moved = ::copy_file_range(from.fd_, nullptr, to.fd_, nullptr,
                                                static_cast<std::size_t>(left < kLargestStep ? left : kLargestStep), 0);
        if (moved < 0 && errno == EINTR) continue;
        // Zero may simply be the end of `from`; the first Read below then also gets 0 and the
        // short count is returned.
        if (moved <= 0) break;
        copied += static_cast<std::uint64_t>(moved);
        // These bytes never pass through Write, so they are counted for the writeback here.
        to.Wrote(static_cast<std::uint64_t>(moved));
    }
    if (copied == size) return copied;
    constexpr std::size_t kChunk = 1 << 16;
    const std::uint64_t rest = size - copied;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(rest < kChunk ? rest : kChunk));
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
