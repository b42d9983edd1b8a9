#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "commands/family.h"

// Rebuilding a packed file whenever its loose files change: the files of its folder as last
// seen, and the loop that rebuilds once a change has settled.
namespace tarnwick {

// The files of a folder as they were seen at one moment, by name, size and time of last
// change: only what tells when to look at them again, never what decides an edit.
class FolderState {
public:
    // The regular files of `folder` but `except` (a file name, letter case ignored: the packed
    // file, which a rebuild itself changes).
    static FolderState Of(const std::wstring& folder, const std::wstring& except);

    // The names of the files that are new, gone or changed since `before`.
    std::vector<std::wstring> ChangedSince(const FolderState& before) const;
    bool operator==(const FolderState& other) const = default;

private:
    struct Entry {
        std::wstring name;
        std::uint64_t size = 0;
        std::int64_t changed = 0;
        bool operator==(const Entry& other) const = default;
    };
    std::vector<Entry> entries_;  // by name
};

// How long the loose files must be let be before a rebuild starts: an editor saving a file
// writes it in several steps, and a modder saving several files saves them one by one.
inline constexpr int kSettleMilliseconds = 500;

// Watches the work folder of the packed file `path` and rebuilds it with `family` each time its
// loose files change and then settle, saying in one line for each rebuild what changed and
// how it went; a failed rebuild leaves the packed file as it was (its messages are shown as
// any rebuild's) and the watch goes on. Ends when `goOn` says so, which it asks between waits.
void WatchAndRebuild(const Family& family, const std::wstring& path, const std::function<void(const std::wstring&)>& say,
                     const std::function<bool()>& goOn);

}  // namespace tarnwick
