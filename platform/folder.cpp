#include "platform/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>

#include "platform/binary_file.h"
#include "platform/folder_index.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

bool Exists(const std::string& nativePath) {
    struct stat info {};
    return ::lstat(nativePath.c_str(), &info) == 0;
}

std::size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"/\\"); }

// The device names Windows reserves in every folder, whatever extension follows them:
// "NUL.txt" and "com1.tga.bak" are the devices too. The digits include the superscripts
// Windows also takes as digits here.
bool IsWindowsDeviceName(std::wstring_view name) {
    std::wstring_view base = name.substr(0, name.find(L'.'));
    while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
    const auto is = [&base](std::wstring_view device) { return EqualsIgnoringAsciiCase(base, device); };
    if (is(L"CON") || is(L"PRN") || is(L"AUX") || is(L"NUL")) return true;
    if (base.size() != 4) return false;
    const wchar_t digit = base[3];
    const bool isDigit = (digit >= L'0' && digit <= L'9') || digit == L'\xB9' || digit == L'\xB2' || digit == L'\xB3';
    return isDigit && (is(std::wstring(L"COM") + digit) || is(std::wstring(L"LPT") + digit));
}

}  // namespace

std::string NativePath(const std::wstring& path) { return WideToUtf8(path); }

std::wstring ResolveName(const std::wstring& path) {
    if (path.empty() || Exists(NativePath(path))) return path;
    const std::wstring folder = FolderPart(path);
    const std::wstring name = FileNamePart(path);
    if (name.empty()) return path;
    const std::wstring found = FindNameIgnoringCase(folder, name);
    return found.empty() ? path : folder + found;
}

std::wstring FolderPart(const std::wstring& path) {
    const std::size_t at = LastSeparator(path);
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring FileNamePart(const std::wstring& path) {
    const std::size_t at = LastSeparator(path);
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) return name;
    const wchar_t last = folder.back();
    return (last == L'/' || last == L'\\') ? folder + name : folder + L"/" + name;
}

std::wstring CurrentFolder() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return std::wstring();
    return Utf8ToWide(buffer);
}

bool SetCurrentFolder(const std::wstring& folder) {
    const std::wstring resolved = ResolveName(folder);
    if (::chdir(NativePath(resolved).c_str()) != 0) {
        SetLastSystemError(errno == ENOENT ? kErrorPathNotFound : SystemErrorFromErrno(errno));
        return false;
    }
    return true;
}

std::wstring ExecutableFolder() {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::wstring();
    buffer[length] = '\0';
    std::wstring folder = FolderPart(Utf8ToWide(buffer));
    if (folder.size() > 1) folder.pop_back();
    return folder;
}

bool FileExists(const std::wstring& path) {
    struct stat info {};
    return ::stat(NativePath(ResolveName(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsReadOnlyFile(const std::wstring& path) {
    struct stat info {};
    return ::lstat(NativePath(ResolveName(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool IsSameFile(const std::wstring& a, const std::wstring& b) {
    struct stat infoA {};
    struct stat infoB {};
    return ::stat(NativePath(ResolveName(a)).c_str(), &infoA) == 0 &&
           ::stat(NativePath(ResolveName(b)).c_str(), &infoB) == 0 && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

std::uint32_t SystemErrorForPath(int errnoValue, const std::wstring& path) {
    if (errnoValue == ENOENT) {
        const std::wstring folder = FolderPart(path);
        struct stat info {};
        if (!folder.empty() && ::stat(NativePath(ResolveName(folder)).c_str(), &info) != 0) return kErrorPathNotFound;
    }
    return SystemErrorFromErrno(errnoValue);
}

bool DeleteFileByName(const std::wstring& path) {
    const std::wstring resolved = ResolveName(path);
    if (IsOpenForReading(resolved)) {
        SetLastSystemError(kErrorSharingViolation);
        return false;
    }
    if (::unlink(NativePath(resolved).c_str()) != 0) {
        SetLastSystemError(SystemErrorForPath(errno, path));
        return false;
    }
    NoteFileRemoved(resolved);
    return true;
}

bool WildcardMatch(const std::wstring& pattern, const std::wstring& name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starAt = std::wstring::npos;
    std::size_t matchAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starAt = p++;
            matchAt = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::wstring::npos) {
            p = starAt + 1;
            n = ++matchAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

std::vector<std::wstring> FindFiles(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    const std::wstring filePattern = FileNamePart(pattern);
    if (!ListFolder(FolderPart(pattern), names)) return names;
    std::erase_if(names, [&](const std::wstring& name) { return !WildcardMatch(filePattern, name); });
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // Separators and drives could lead out of the folder; the other characters are the ones
    // no Windows file name holds, so a folder of loose files can go to Windows and back.
    // Control characters also could split a manifest line or speak to a terminal.
    if (name.find_first_of(L"/\\:<>\"|?*") != std::wstring::npos) return false;
    for (wchar_t c : name) {
        if (c < 0x20) return false;
    }
    // Windows drops a trailing dot or space, so the name would change on the way there.
    if (name.back() == L'.' || name.back() == L' ') return false;
    return !IsWindowsDeviceName(name);
}

}  // namespace tarnwick
