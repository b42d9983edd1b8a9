#include "platform/folder.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/folder_index.h"
#include "platform/system_files.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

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

bool CreateFolders(const std::wstring& folder) {
    const std::string utf8 = WideToUtf8(folder);
    // From UTF-8 whatever the system's code page, as the program's own paths are.
    const std::filesystem::path native(std::u8string(utf8.begin(), utf8.end()));
    std::error_code error;
    std::filesystem::create_directories(native, error);
    return std::filesystem::is_directory(native, error);
}

std::wstring ResolveName(const std::wstring& path) {
    if (path.empty()) return path;
    std::wstring existing = ExistingEntry(path);
    if (!existing.empty()) return existing;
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
    return (last == L'/' || last == L'\\') ? folder + name : folder + PathSeparator() + name;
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
