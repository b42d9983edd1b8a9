#include "win32/win32_window_settings.h"

#include <windows.h>

#include <vector>

namespace tarnwick {

namespace {
constexpr const wchar_t* kWorkFoldersKey = L"Software\\Tarnwick\\Work Folders";
}

std::wstring Win32WindowSettings::RememberedWorkFolder(const std::wstring& packedFilePath) const {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kWorkFoldersKey, packedFilePath.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS ||
        size < sizeof(wchar_t)) {
        return {};
    }
    std::vector<wchar_t> folder(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(folder.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, kWorkFoldersKey, packedFilePath.c_str(), RRF_RT_REG_SZ, nullptr,
                     folder.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    return folder.data();
}

void Win32WindowSettings::RememberWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) {
    if (folder.empty()) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kWorkFoldersKey, packedFilePath.c_str());
        return;
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, kWorkFoldersKey, packedFilePath.c_str(), REG_SZ, folder.c_str(),
                    static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
}

}  // namespace tarnwick
