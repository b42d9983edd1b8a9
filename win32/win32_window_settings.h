#pragma once
#include "platform/window_settings.h"

namespace tarnwick {

// The window's settings for the user, in the registry under
// HKEY_CURRENT_USER\Software\Tarnwick\Work Folders: one value for each packed file, named by
// its path (value names ignore letter case, as Windows paths do), holding its work folder.
class Win32WindowSettings : public WindowSettings {
public:
    std::wstring RememberedWorkFolder(const std::wstring& packedFilePath) const override;
    void RememberWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) override;
};

}  // namespace tarnwick
