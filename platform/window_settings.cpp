/*
 * Remembers work folders in a map in memory and hands out one settings object to all callers: the
 * one last given to SetSettings, or the in-memory one while that pointer is null.
 */
#include "platform/window_settings.h"

#include <map>

#include "platform/text.h"

namespace tarnwick {

namespace {

// For the run only, by the packed file's path with its letter case folded.
class SettingsOfTheRun : public WindowSettings {
public:
    std::wstring RememberedWorkFolder(const std::wstring& packedFilePath) const override {
        // Searched with find, so asking about an unknown file adds no entry.
        const auto found = folders_.find(FoldedName(packedFilePath));
        return found != folders_.end() ? found->second : std::wstring();
    }
    void RememberWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) override {
        if (folder.empty()) {
            folders_.erase(FoldedName(packedFilePath));
        } else {
            folders_[FoldedName(packedFilePath)] = folder;
        }
    }

private:
    std::map<std::wstring, std::wstring> folders_;
};

// Not owned: an installed object must stay alive until SetSettings replaces it or puts back null.
WindowSettings* current = nullptr;

}  // namespace

WindowSettings& Settings() {
    static SettingsOfTheRun ofTheRun;
    return current != nullptr ? *current : ofTheRun;
}

void SetSettings(WindowSettings* settings) { current = settings; }

}  // namespace tarnwick
