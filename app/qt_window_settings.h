#pragma once
#include "platform/window_settings.h"

namespace tarnwick {

// The window's settings in the desktop's settings store (QSettings), beside the folder of the
// file opened last: one work folder for each packed file, by its path.
class QtWindowSettings : public WindowSettings {
public:
    std::wstring RememberedWorkFolder(const std::wstring& packedFilePath) const override;
    void RememberWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) override;
};

}  // namespace tarnwick
