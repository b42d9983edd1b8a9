/*
 * Compares snapshots of a folder to decide when a packed file is rebuilt. The loop takes a first
 * snapshot, waits for a notice or a timeout, and takes another; when they differ it waits for
 * quiet, names the differences and rebuilds. The snapshot after the rebuild is the base for the
 * next round, so notices only wake the loop and the comparison decides.
 */
#include "commands/loose_watch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "commands/family_commands.h"
#include "commands/member_commands.h"
#include "formats/work_folder.h"
#include "platform/folded_names.h"
#include "platform/folder.h"
#include "platform/folder_watch.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// Goes through char8_t, which std::filesystem reads as UTF-8 on each platform; a plain char string
// would be read in the system's code page on Windows.
std::filesystem::path FileSystemPath(const std::wstring& path) {
    const std::string utf8 = WideToUtf8(path);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// "a.tga, b.tga and 3 more"
std::wstring NamesOf(const std::vector<std::wstring>& names) {
    constexpr std::size_t kNamed = 5;
    std::wstring text;
    for (std::size_t i = 0; i < names.size() && i < kNamed; ++i) text += (i == 0 ? L"" : L", ") + ShownName(names[i]);
    if (names.size() > kNamed) text += Format(L" and %d more", {static_cast<long long>(names.size() - kNamed)});
    return text;
}

// Waits until the folder has been let be for the settling time, and gives how it is then.
FolderState Settled(FolderWatch& watch, const std::wstring& folder, const std::wstring& packed, FolderState now) {
    // A quiet wait alone is not enough: two snapshots with a quiet wait between them must also be
    // equal, which covers a folder that gives no notices.
    for (;;) {
        while (watch.WaitForChange(kSettleMilliseconds)) {
        }
        FolderState later = FolderState::Of(folder, packed);
        if (later == now) return now;
        now = std::move(later);
    }
}

}  // namespace

FolderState FolderState::Of(const std::wstring& folder, const std::wstring& except) {
    FolderState state;
    const std::wstring excepted = FoldedName(except);
    for (const std::wstring& name : FindFiles(JoinPath(folder, L"*"))) {
        if (FoldedName(name) == excepted) continue;
        std::error_code error;
        const std::filesystem::path path = FileSystemPath(JoinPath(folder, name));
        // The link itself is looked at, not its target, so links are left out as folders are. A
        // file that vanishes after the listing is skipped and counts as gone.
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        if (error || status.type() != std::filesystem::file_type::regular) continue;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        if (error) continue;
        const auto changed = std::filesystem::last_write_time(path, error);
        if (error) continue;
        state.entries_.push_back({name, size, changed.time_since_epoch().count()});
    }
    // Both operator== and the merge in ChangedSince rely on this order.
    std::sort(state.entries_.begin(), state.entries_.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return state;
}

std::vector<std::wstring> FolderState::ChangedSince(const FolderState& before) const {
    std::vector<std::wstring> changed;
    auto was = before.entries_.begin();
    auto is = entries_.begin();
    // Merges the two sorted lists: before {a, c} and now {b, c with another size} give a (gone), b
    // (new), c (changed).
    while (was != before.entries_.end() || is != entries_.end()) {
        if (is == entries_.end() || (was != before.entries_.end() && was->name < is->name)) {
            changed.push_back(was++->name);
        } else if (was == before.entries_.end() || is->name < was->name) {
            changed.push_back(is++->name);
        } else {
            if (!(*was == *is)) changed.push_back(is->name);
            ++was;
            ++is;
        }
    }
    return changed;
}

void WatchAndRebuild(const Family& family, const std::wstring& path, const std::function<void(const std::wstring&)>& say,
                     const std::function<bool()>& goOn) {
    // A folder that gives no notices is looked at this often.
    constexpr int kLookAgainMilliseconds = 2000;
    const std::wstring folder = WorkFolderOf(path);
    const std::wstring packed = FileNamePart(path);
    FolderWatch watch(folder);
    // Edits made before this first look are part of the base and start no rebuild by themselves.
    FolderState seen = FolderState::Of(folder, packed);
    say(Format(L"Watching the loose files of %s: each change is packed once it settles. Ctrl-C ends.", {packed}));
    while (goOn()) {
        // The result is not needed: after a timeout the folder is compared all the same, and goOn
        // is asked again.
        watch.WaitForChange(kLookAgainMilliseconds);
        FolderState now = FolderState::Of(folder, packed);
        if (now == seen) continue;
        now = Settled(watch, folder, packed, std::move(now));
        const std::wstring changed = NamesOf(now.ChangedSince(seen));
        // What the rebuild reads is what settled; what it writes and deletes meanwhile is its own.
        std::vector<std::wstring> notes;
        const bool rebuilt = OpenAndRebuild(family, path, &notes);
        if (rebuilt) {
            say(Format(L"%s changed: %s is rebuilt.", {changed, packed}));
            for (const std::wstring& note : notes) say(note);
        } else {
            say(Format(L"%s changed: %s is not rebuilt and stays as it was.", {changed, packed}));
        }
        // Taken after a failed rebuild too, so the same loose files are not tried again until
        // something changes.
        seen = FolderState::Of(folder, packed);
    }
}

}  // namespace tarnwick
