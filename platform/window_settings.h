#pragma once
#include <string>

// What the window remembers from one run of the program to the next: the work folder of each
// packed file. The Qt window keeps it in its settings, the Win32 window in the registry under
// HKEY_CURRENT_USER\Software\Tarnwick; until a window installs its own, it is kept for the
// run only (tarnwick-cli, tests).
namespace tarnwick {

class WindowSettings {
public:
    virtual ~WindowSettings() = default;

    // The work folder remembered for the packed file at `packedFilePath`; empty when none is.
    virtual std::wstring RememberedWorkFolder(const std::wstring& packedFilePath) const = 0;
    // Remembers `folder` as its work folder; an empty `folder` forgets the one remembered.
    virtual void RememberWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) = 0;
};

// The settings in use.
WindowSettings& Settings();
void SetSettings(WindowSettings* settings);

}  // namespace tarnwick
