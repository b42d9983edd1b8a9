#include "platform/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/posix/posix_errors.h"
#include "platform/system_error.h"
#include "platform/system_files.h"

namespace tarnwick {

BinaryFile::~BinaryFile() { Close(); }

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

FileId IdOf(const struct stat& entry) { return FileId{entry.st_dev, entry.st_ino}; }

// What an output does with the entry already in its place.
enum class OutputEntry { WriteInto, Replace, Refuse };

OutputEntry ClassifyOutputEntry(const struct stat& entry) {
    // A link is never followed, and a file with other names may be one outside the folder:
    // the output gets an entry of its own.
    if (S_ISLNK(entry.st_mode)) return OutputEntry::Replace;
    if (S_ISREG(entry.st_mode)) return entry.st_nlink > 1 ? OutputEntry::Replace : OutputEntry::WriteInto;
    // A device the user names, such as /dev/null, is written; opening a folder fails.
    if (S_ISCHR(entry.st_mode) || S_ISDIR(entry.st_mode)) return OutputEntry::WriteInto;
    // A pipe would wait for a reader, a block device is a disk.
    return OutputEntry::Refuse;
}

// Opens a file to write without ever writing anywhere but in the entry of that name: a link
// or a file of several names there is replaced by a new file. Appending refuses such an
// entry, since replacing it would lose what is there. `entry` is what lstat found in the
// file's place a moment ago, null when there was nothing. Returns the descriptor, or -1 with
// errno set.
int OpenOutput(const std::string& native, int flags, const struct stat* entry) {
    const int noFollow = (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC;
    if (entry == nullptr) {
        // What an extract mostly writes: a file that is not there yet. Made here or not at
        // all, so it is a new plain file of one name and needs no look after opening; when
        // another process put something there since, that is looked at as below.
        const int fd = ::open(native.c_str(), noFollow | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    struct stat found {};
    if (entry == nullptr && ::lstat(native.c_str(), &found) == 0) entry = &found;
    if (entry != nullptr) {
        const OutputEntry kind = ClassifyOutputEntry(*entry);
        if (kind == OutputEntry::Refuse || (kind == OutputEntry::Replace && (flags & O_APPEND) != 0)) {
            errno = EACCES;
            return -1;
        }
        if (kind == OutputEntry::Replace) {
            if (::unlink(native.c_str()) != 0) return -1;
            return ::open(native.c_str(), noFollow | O_EXCL, 0666);
        }
        if (S_ISREG(entry->st_mode) && IsBeingRead(IdOf(*entry))) {
            errno = EBUSY;
            return -1;
        }
    }
    // Truncated only once the open file is known to be what the look above saw: another
    // process may have put a link or a pipe in its place since. Opening a pipe does not wait.
    const int fd = ::open(native.c_str(), noFollow | O_NONBLOCK, 0666);
    if (fd < 0) return -1;
    struct stat opened {};
    int error = 0;
    if (::fstat(fd, &opened) != 0) {
        error = errno;
    } else if (ClassifyOutputEntry(opened) != OutputEntry::WriteInto) {
        error = EACCES;
    } else if ((flags & O_TRUNC) != 0 && S_ISREG(opened.st_mode) && opened.st_size > 0 &&
               ::ftruncate(fd, 0) != 0) {
        error = errno;
    } else if (::fcntl(fd, F_SETFL, flags & O_APPEND) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// ResolveName, with what lstat finds at the name it gives: `exists` false when nothing is
// there.
std::wstring ResolveOutputName(const std::wstring& path, struct stat& entry, bool& exists) {
    exists = ::lstat(NativePath(path).c_str(), &entry) == 0;
    if (exists) return path;
    const std::wstring name = FileNamePart(path);
    const std::wstring found = name.empty() ? std::wstring() : FindNameIgnoringCase(FolderPart(path), name);
    if (found.empty()) return path;
    const std::wstring resolved = FolderPart(path) + found;
    exists = ::lstat(NativePath(resolved).c_str(), &entry) == 0;
    return resolved;
}

}  // namespace

bool BinaryFile::Open(const std::wstring& path, Access access, ShareMode) {
    const bool writing = access != Access::Read;
    const int flags = access == Access::Read     ? O_RDONLY
                      : access == Access::Create ? O_WRONLY | O_CREAT | O_TRUNC
                                                 : O_WRONLY | O_CREAT | O_APPEND;
    Close();
    openError_ = kErrorSuccess;
    const auto fail = [this](std::uint32_t code) {
        openError_ = code;
        SetLastSystemError(code);
        return false;
    };
    if (path.empty()) return fail(kErrorPathNotFound);
    if (writing) {
        // One look at the entry serves the letter-case rule (ResolveName), the read-only rule
        // (IsReadOnlyFile) and the output's.
        struct stat entry {};
        bool exists = false;
        const std::wstring resolved = ResolveOutputName(path, entry, exists);
        const std::string native = NativePath(resolved);
        if (exists && S_ISREG(entry.st_mode) && (entry.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            return fail(kErrorAccessDenied);
        }
        const int fd = OpenOutput(native, flags, exists ? &entry : nullptr);
        if (fd < 0) return fail(SystemErrorForPath(errno, resolved));
        NoteFileCreated(resolved);
        Adopt(fd, resolved);
        return true;
    }
    const std::wstring resolved = ResolveName(path);
    const int fd = ::open(NativePath(resolved).c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return fail(SystemErrorForPath(errno, resolved));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return fail(kErrorAccessDenied);
    }
    Adopt(fd, resolved);
    reading_ = true;
    readVolume_ = info.st_dev;
    readIndex_ = info.st_ino;
    CountReading(FileId{readVolume_, readIndex_});
    return true;
}

void BinaryFile::Adopt(Handle handle, const std::wstring& path) {
    Close();
    handle_ = handle;
    path_ = path;
    writebackWhileWriting_ = false;
    writtenSinceWriteback_ = 0;
}

bool BinaryFile::OpenForReading(const std::wstring& path, ShareMode share) {
    return Open(path, Access::Read, share);
}

bool BinaryFile::Create(const std::wstring& path, ShareMode share) {
    return Open(path, Access::Create, share);
}

void BinaryFile::Fail(std::uint32_t systemError) const { throw FileError::FromSystemError(systemError, path_); }

bool BinaryFile::OpenForAppend(const std::wstring& path, ShareMode share) {
    return Open(path, Access::Append, share);
}

std::size_t BinaryFile::Read(void* buffer, std::size_t size) {
    if (!IsOpen()) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(Descriptor(handle_), bytes + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(SystemErrorFromErrno(errno));
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void BinaryFile::Write(const void* buffer, std::size_t size) {
    if (!IsOpen()) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(Descriptor(handle_), bytes + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            Fail(SystemErrorFromErrno(errno));
        }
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
    writtenSinceWriteback_ = 0;
    // Only starts the writes of the pages that are not being written already; a failure here
    // costs speed, not data, and Sync reports what matters.
    ::sync_file_range(Descriptor(handle_), 0, 0, SYNC_FILE_RANGE_WRITE);
}

std::uint64_t BinaryFile::Seek(std::int64_t offset, SeekFrom from) {
    if (!IsOpen()) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const int whence = from == SeekFrom::Begin ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    const off_t at = ::lseek(Descriptor(handle_), static_cast<off_t>(offset), whence);
    if (at < 0) throw FileError(FileError::Cause::BadSeek, path_, kErrorNegativeSeek);
    return static_cast<std::uint64_t>(at);
}

std::uint64_t BinaryFile::Position() const {
    if (!IsOpen()) return 0;
    const off_t at = ::lseek(Descriptor(handle_), 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t BinaryFile::Length() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(Descriptor(handle_), &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool BinaryFile::Sync() {
    if (IsOpen() && ::fsync(Descriptor(handle_)) == 0) return true;
    SetLastSystemError(IsOpen() ? SystemErrorFromErrno(errno) : kErrorInvalidHandle);
    return false;
}

void BinaryFile::Close() {
    if (IsOpen()) {
        ::close(Descriptor(handle_));
        handle_ = kNoHandle;
    }
    if (reading_) {
        reading_ = false;
        UncountReading(FileId{readVolume_, readIndex_});
    }
}

std::optional<FileId> RegularFileId(const std::wstring& path) {
    struct stat entry {};
    if (::lstat(NativePath(ResolveName(path)).c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) return std::nullopt;
    return IdOf(entry);
}

bool IsOpenForReading(const std::wstring& path) {
    struct stat entry {};
    return ::lstat(NativePath(ResolveName(path)).c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && IsBeingRead(IdOf(entry));
}

std::uint64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::uint64_t size) {
    if (size == 0) return 0;
    if (!from.IsOpen()) throw FileError(FileError::Cause::InvalidFile, from.path_, kErrorInvalidHandle);
    if (!to.IsOpen()) throw FileError(FileError::Cause::InvalidFile, to.path_, kErrorInvalidHandle);
    std::uint64_t copied = 0;
    // The kernel copies at most 16 pages in one pass. Where the two files' positions lie at
    // different places in a page, as most members' do, each pass ends partway into a page of
    // the written file and every later write into it is unaligned: it gets single pages, each
    // taken from the allocator and kept track of on its own, and the copy runs slower than
    // cp's. A large copy goes in steps that end on a 32 KiB boundary of the written file (at
    // most 9 pages of the read one, so one pass each), or 64 KiB where both positions lie
    // alike, which keeps the written file's writes aligned and its pages large.
    constexpr std::uint64_t kLargeCopy = 256 << 10;
    constexpr off_t kPage = 4096;
    std::uint64_t step = std::uint64_t{1} << 30;  // one call, for a small copy
    std::uint64_t writeStart = 0;
    if (size >= kLargeCopy) {
        const off_t read = ::lseek(Descriptor(from.handle_), 0, SEEK_CUR);
        const off_t write = ::lseek(Descriptor(to.handle_), 0, SEEK_CUR);
        if (read >= 0 && write >= 0) {
            step = (read - write) % kPage == 0 ? 64 << 10 : 32 << 10;
            writeStart = static_cast<std::uint64_t>(write);
        }
    }
    // In the kernel first. Where the files don't allow it (another file system on an older
    // kernel, a file opened for append, a special file) or anything else goes wrong, the
    // buffered loop below does the rest and reports a real failure with the right file's name.
    while (copied < size) {
        const std::uint64_t left = size - copied;
        const std::uint64_t toBoundary = step - (writeStart + copied) % step;
        const ssize_t moved = ::copy_file_range(Descriptor(from.handle_), nullptr, Descriptor(to.handle_), nullptr,
                                                static_cast<std::size_t>(left < toBoundary ? left : toBoundary), 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) break;
        copied += static_cast<std::uint64_t>(moved);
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
