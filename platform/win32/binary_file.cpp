#include "platform/binary_file.h"

#include <windows.h>

#include <vector>

#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/system_error.h"
#include "platform/win32/win32_files.h"

namespace tarnwick {

BinaryFile::~BinaryFile() { Close(); }

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// What others may do with the file while it is open. Deleting and renaming stay allowed to a
// file opened for reading, so that a rebuild can put a new file in the place of the one it
// read, as on POSIX.
DWORD ShareFlags(ShareMode share, bool writing) {
    switch (share) {
        case ShareMode::DenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        case ShareMode::DenyWrite: return FILE_SHARE_READ | (writing ? 0 : FILE_SHARE_DELETE);
        // A writer shares nothing here, while a reader still lets others delete or rename the
        // file.
        case ShareMode::Exclusive: return writing ? 0 : FILE_SHARE_DELETE;
    }
    return 0;
}

// What an output does with the entry already in its place, told by one look at it. A
// read-only file is never written, nor one the program is reading; a link (or any other reparse
// point) is never followed, and a file with other names may be one outside the folder: the
// output gets an entry of its own.
enum class OutputEntry { None, WriteInto, Replace, ReadOnly, BeingRead };

OutputEntry ClassifyOutputEntry(const std::wstring& path) {
    const std::optional<EntryInfo> entry = QueryEntry(path, false);
    if (!entry) return OutputEntry::None;
    const bool plainFile = (entry->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (plainFile && (entry->attributes & FILE_ATTRIBUTE_READONLY) != 0) return OutputEntry::ReadOnly;
    if (plainFile && IsBeingRead(entry->id)) return OutputEntry::BeingRead;
    if ((entry->attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return OutputEntry::Replace;
    if ((entry->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && entry->links > 1) return OutputEntry::Replace;
    return OutputEntry::WriteInto;
}

}  // namespace

bool BinaryFile::Open(const std::wstring& path, Access access, ShareMode share) {
    const FileStep step;
    Close();
    openError_ = kErrorSuccess;
    const auto fail = [this](std::uint32_t code) {
        openError_ = code;
        SetLastSystemError(code);
        return false;
    };
    if (path.empty()) return fail(kErrorPathNotFound);
    const bool writing = access != Access::Read;
    // While a command runs, an output's name is looked up in its folder's index. A name the
    // index knows nothing of is a new file: no link, read-only file or file being read can
    // stand there, so it is only created, without a look at its place (under Wine each look at
    // a name that is not there reads the whole folder). Should another program have made it
    // meanwhile, the creation fails and the look below decides.
    const std::optional<std::wstring> indexed = writing ? IndexedName(path) : std::nullopt;
    if (indexed && indexed->empty()) {
        const HANDLE created = ::CreateFileW(SystemPath(path).c_str(), access == Access::Create ? GENERIC_WRITE
                                                                  : FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                             ShareFlags(share, true), nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            NoteFileCreated(path);
            Adopt(reinterpret_cast<Handle>(created), path);
            return true;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) return fail(LastWindowsError());
    }
    const std::wstring resolved = indexed && !indexed->empty() ? FolderPart(path) + *indexed : ResolveName(path);
    const std::wstring system = SystemPath(resolved);
    if (writing) {
        const OutputEntry entry = ClassifyOutputEntry(resolved);
        if (entry == OutputEntry::ReadOnly) return fail(kErrorAccessDenied);
        if (entry == OutputEntry::BeingRead) return fail(kErrorSharingViolation);
        if (entry == OutputEntry::Replace) {
            if (access == Access::Append) return fail(kErrorAccessDenied);
            // A link to a folder is removed as a folder.
            if (!::DeleteFileW(system.c_str()) && !::RemoveDirectoryW(system.c_str())) return fail(LastWindowsError());
        }
    }
    const DWORD desired = access == Access::Read     ? GENERIC_READ
                          : access == Access::Create ? GENERIC_WRITE
                                                     : FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    const DWORD disposition = access == Access::Read     ? OPEN_EXISTING
                              : access == Access::Create ? CREATE_ALWAYS
                                                         : OPEN_ALWAYS;
    // A link made after the look above is not followed either.
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (writing ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle =
        ::CreateFileW(system.c_str(), desired, ShareFlags(share, writing), nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail(LastWindowsError());
    const std::optional<EntryInfo> info = QueryHandle(handle);
    // Devices such as NUL have no file information; a folder is refused.
    if (info && (info->attributes & (FILE_ATTRIBUTE_DIRECTORY | (writing ? FILE_ATTRIBUTE_REPARSE_POINT : 0))) != 0) {
        ::CloseHandle(handle);
        return fail(kErrorAccessDenied);
    }
    if (writing) NoteFileCreated(resolved);
    Adopt(reinterpret_cast<Handle>(handle), resolved);
    if (!writing && info) {
        reading_ = true;
        readVolume_ = info->id.volume;
        readIndex_ = info->id.index;
        CountReading(info->id);
    }
    return true;
}

void BinaryFile::Adopt(Handle handle, const std::wstring& path) {
    const FileStep step;
    Close();
    NoteFileOpened(AsHandle(handle));
    handle_ = handle;
    path_ = path;
    writebackWhileWriting_ = false;
    writtenSinceWriteback_ = 0;
}

bool BinaryFile::OpenForReading(const std::wstring& path, ShareMode share) {
    return Open(path, Access::Read, share);
}

bool BinaryFile::Create(const std::wstring& path, ShareMode share) { return Open(path, Access::Create, share); }

bool BinaryFile::OpenForAppend(const std::wstring& path, ShareMode share) {
    return Open(path, Access::Append, share);
}

void BinaryFile::Fail(std::uint32_t systemError) const { throw FileError::FromSystemError(systemError, path_); }

std::size_t BinaryFile::Read(void* buffer, std::size_t size) {
    const FileStep step;
    if (!IsOpen()) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        constexpr std::size_t kMostAtOnce = 1u << 30;
        const DWORD want = static_cast<DWORD>(size - done < kMostAtOnce ? size - done : kMostAtOnce);
        DWORD got = 0;
        if (!::ReadFile(AsHandle(handle_), bytes + done, want, &got, nullptr)) {
            if (::GetLastError() == ERROR_HANDLE_EOF || ::GetLastError() == ERROR_BROKEN_PIPE) break;
            Fail(LastWindowsError());
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

void BinaryFile::Write(const void* buffer, std::size_t size) {
    const FileStep step;
    if (!IsOpen()) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        constexpr std::size_t kMostAtOnce = 1u << 30;
        const DWORD want = static_cast<DWORD>(size - done < kMostAtOnce ? size - done : kMostAtOnce);
        DWORD put = 0;
        if (!::WriteFile(AsHandle(handle_), bytes + done, want, &put, nullptr)) Fail(LastWindowsError());
        if (put == 0) throw FileError(FileError::Cause::DiskFull, path_, kErrorDiskFull);
        done += put;
    }
    Wrote(size);
}

// Windows writes a file out on its own schedule; the sync at the end does what is left.
void BinaryFile::Wrote(std::uint64_t) {}

std::uint64_t BinaryFile::Seek(std::int64_t offset, SeekFrom from) {
    const FileStep step;
    if (!IsOpen()) throw FileError(FileError::Cause::InvalidFile, path_, kErrorInvalidHandle);
    const DWORD method = from == SeekFrom::Begin ? FILE_BEGIN : from == SeekFrom::Current ? FILE_CURRENT : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(AsHandle(handle_), distance, &at, method)) {
        throw FileError(FileError::Cause::BadSeek, path_, kErrorNegativeSeek);
    }
    return static_cast<std::uint64_t>(at.QuadPart);
}

std::uint64_t BinaryFile::Position() const {
    const FileStep step;
    if (!IsOpen()) return 0;
    LARGE_INTEGER at{};
    if (!::SetFilePointerEx(AsHandle(handle_), LARGE_INTEGER{}, &at, FILE_CURRENT)) return 0;
    return static_cast<std::uint64_t>(at.QuadPart);
}

std::uint64_t BinaryFile::Length() const {
    const FileStep step;
    LARGE_INTEGER size{};
    if (!IsOpen() || !::GetFileSizeEx(AsHandle(handle_), &size)) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

bool BinaryFile::Sync() {
    const FileStep step;
    if (IsOpen() && ::FlushFileBuffers(AsHandle(handle_))) return true;
    SetLastSystemError(IsOpen() ? LastWindowsError() : kErrorInvalidHandle);
    return false;
}

void BinaryFile::Close() {
    const FileStep step;
    if (IsOpen()) {
        NoteFileClosed(AsHandle(handle_));
        ::CloseHandle(AsHandle(handle_));
        handle_ = kNoHandle;
    }
    if (reading_) {
        reading_ = false;
        UncountReading(FileId{readVolume_, readIndex_});
    }
}

std::optional<FileId> RegularFileId(const std::wstring& path) {
    const std::optional<EntryInfo> entry = QueryEntry(ResolveName(path), false);
    if (!entry || (entry->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return std::nullopt;
    return entry->id;
}

// Compares identities rather than spellings, so another name for the same file is recognised too.
// Folders and links give false.
bool IsOpenForReading(const std::wstring& path) {
    const std::optional<EntryInfo> entry = QueryEntry(ResolveName(path), false);
    return entry && (entry->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
           IsBeingRead(entry->id);
}

// Copies from the current position of `from` to that of `to`. A source that ends early gives a
// smaller result rather than an error, so the caller has to compare it with `size`.
std::uint64_t CopyBytes(BinaryFile& from, BinaryFile& to, std::uint64_t size) {
    if (size == 0) return 0;
    if (!from.IsOpen()) throw FileError(FileError::Cause::InvalidFile, from.path_, kErrorInvalidHandle);
    if (!to.IsOpen()) throw FileError(FileError::Cause::InvalidFile, to.path_, kErrorInvalidHandle);
    constexpr std::size_t kChunk = 1 << 20;
    // At most 1 MiB is held at once: 2.5 MiB goes through as two full chunks and one half, and a
    // small copy allocates just its own size.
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
