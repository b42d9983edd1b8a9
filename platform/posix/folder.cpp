/*
 * Answers questions about files and folders through POSIX calls and turns their failures into the
 * layer's own error codes. Most questions put the path through ResolveName first, then use stat
 * where a link counts as its target, or lstat where the link itself counts. Listing, deleting and
 * changing folder report failure as false with the system error set. A successful delete or change
 * of folder is passed on to the folder index, which would otherwise answer from outdated names.
 */
#include "platform/folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/binary_file.h"
#include "platform/folder_index.h"
#include "platform/posix/posix_errors.h"
#include "platform/system_error.h"
#include "platform/system_files.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

std::string NativeFolder(const std::wstring& folder) { return folder.empty() ? "." : NativePath(folder); }

}  // namespace

std::uint32_t SystemErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case 0: return kErrorSuccess;
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EMFILE:
        case ENFILE: return kErrorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR: return kErrorAccessDenied;
        case EBADF: return kErrorInvalidHandle;
        case ENOMEM: return kErrorNotEnoughMemory;
        case EROFS: return kErrorWriteProtect;
        case EIO: return kErrorReadFault;
        case ETXTBSY:
        case EBUSY: return kErrorSharingViolation;
        case EEXIST: return kErrorFileExists;
        case EINVAL: return kErrorInvalidParameter;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kErrorDiskFull;
        case ENAMETOOLONG: return kErrorFilenameTooLong;
        case ENOTEMPTY: return kErrorDirNotEmpty;
        // A code without a case, such as ELOOP, still comes out as a failure, never as success.
        default: return kErrorAccessDenied;
    }
}

// Every errno becomes one of the layer's own codes above, each of which has its text.
std::wstring SystemsOwnErrorText(std::uint32_t) { return std::wstring(); }

// ENOENT doesn't tell a missing file from a missing folder, so the folder is looked at: for
// a/b.txt, kErrorPathNotFound when a is missing, else kErrorFileNotFound. A bare name has no
// folder part and gives kErrorFileNotFound.
std::uint32_t SystemErrorForPath(int errnoValue, const std::wstring& path) {
    if (errnoValue == ENOENT) {
        const std::wstring folder = FolderPart(path);
        struct stat info {};
        if (!folder.empty() && ::stat(NativePath(ResolveName(folder)).c_str(), &info) != 0) return kErrorPathNotFound;
    }
    return SystemErrorFromErrno(errnoValue);
}

// Takes the path exactly as spelt. With lstat a link counts even when its target is gone.
std::wstring ExistingEntry(const std::wstring& path) {
    struct stat info {};
    return ::lstat(NativePath(path).c_str(), &info) == 0 ? path : std::wstring();
}

// Follows links, so a folder reached through a link has the same identity, and thus the same
// index, as under its own name.
std::optional<FileId> FolderId(const std::wstring& folder) {
    struct stat info {};
    if (::stat(NativeFolder(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

bool ForEachFolderEntry(const std::wstring& folder, const std::function<void(const std::wstring&)>& visit) {
    DIR* dir = ::opendir(NativeFolder(folder).c_str());
    if (dir == nullptr) {
        SetLastSystemError(SystemErrorFromErrno(errno));
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view native(entry->d_name);
        if (native == "." || native == "..") continue;
        visit(Utf8ToWide(native));
    }
    ::closedir(dir);
    return true;
}

wchar_t PathSeparator() { return L'/'; }

bool IsAbsolutePath(const std::wstring& path) { return !path.empty() && path.front() == L'/'; }

std::wstring FullPath(const std::wstring& path) { return IsAbsolutePath(path) ? path : JoinPath(CurrentFolder(), path); }

std::wstring CurrentFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return std::wstring();
    return Utf8ToWide(buffer);
}

bool SetCurrentFolder(const std::wstring& folder) {
    const std::wstring resolved = ResolveName(folder);
    if (::chdir(NativePath(resolved).c_str()) != 0) {
        // What is missing here is a folder, so ENOENT must not become kErrorFileNotFound as it
        // does in SystemErrorFromErrno.
        SetLastSystemError(errno == ENOENT ? kErrorPathNotFound : SystemErrorFromErrno(errno));
        return false;
    }
    // The index remembers relative spellings by the folder they named before the change.
    NoteCurrentFolderChanged();
    return true;
}

std::wstring ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept free for it.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::wstring();
    buffer[length] = '\0';
    std::wstring folder = FolderPart(Utf8ToWide(buffer));
    // Drops the trailing separator: /opt/app/tool gives /opt/app/, then /opt/app. The root stays
    // "/".
    if (folder.size() > 1) folder.pop_back();
    return folder;
}

bool FileExists(const std::wstring& path) {
    struct stat info {};
    return ::stat(NativePath(ResolveName(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

FileKindAndSize FileKindOf(const std::wstring& path) {
    struct stat info {};
    if (::stat(NativePath(ResolveName(path)).c_str(), &info) != 0) return {};
    if (S_ISREG(info.st_mode)) return {FileKind::Regular, static_cast<std::uint64_t>(info.st_size)};
    if (S_ISDIR(info.st_mode)) return {FileKind::Folder};
    if (S_ISFIFO(info.st_mode)) return {FileKind::Fifo};
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return {FileKind::Device};
    return {FileKind::Other};
}

bool IsPlainFile(const std::wstring& path) {
    struct stat info {};
    return ::lstat(NativePath(ResolveName(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Goes by the permission bits, not by the caller's rights: mode 0444 is read-only, 0464 is not,
// since one write bit is enough.
bool IsReadOnlyFile(const std::wstring& path) {
    struct stat info {};
    return ::lstat(NativePath(ResolveName(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Device and inode must both agree, since inode numbers repeat across file systems. Hard links to
// one file are the same; a missing file equals nothing, not even itself.
bool IsSameFile(const std::wstring& a, const std::wstring& b) {
    struct stat infoA {};
    struct stat infoB {};
    return ::stat(NativePath(ResolveName(a)).c_str(), &infoA) == 0 &&
           ::stat(NativePath(ResolveName(b)).c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

bool DeleteFileByName(const std::wstring& path) {
    const std::wstring resolved = ResolveName(path);
    // unlink would succeed on an open file, so the refusal has to be made here.
    if (IsOpenForReading(resolved)) {
        SetLastSystemError(kErrorSharingViolation);
        return false;
    }
    if (::unlink(NativePath(resolved).c_str()) != 0) {
        SetLastSystemError(SystemErrorForPath(errno, path));
        return false;
    }
    // The index removes only an exactly equal name, so it needs the resolved spelling.
    NoteFileRemoved(resolved);
    return true;
}

}  // namespace tarnwick
