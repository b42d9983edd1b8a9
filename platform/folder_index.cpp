#include "platform/folder_index.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/folder.h"
#include "platform/system_files.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// The names of one folder, grouped by their letter-case fold; each group sorted.
using FolderNames = std::unordered_map<std::wstring, std::vector<std::wstring>>;

// A folder is known by its identity, so that every spelling of it (relative, absolute, before
// and after a change of the current folder) reaches the same index.
struct IndexState {
    int depth = 0;
    std::map<FileId, FolderNames> folders;
    // The identity of each folder as spelt when asked about, so that the many questions of one
    // command cost no look at the folder each; forgotten when the current folder changes.
    std::unordered_map<std::wstring, FileId> spellings;
};

IndexState& State() {
    static IndexState state;
    return state;
}

std::wstring Folded(std::wstring_view name) {
    std::wstring folded(name);
    for (wchar_t& c : folded) c = FoldCase(c);
    return folded;
}

void AddName(FolderNames& names, const std::wstring& name) {
    std::vector<std::wstring>& group = names[Folded(name)];
    const auto at = std::lower_bound(group.begin(), group.end(), name);
    if (at == group.end() || *at != name) group.insert(at, name);
}

void RemoveName(FolderNames& names, const std::wstring& name) {
    const auto group = names.find(Folded(name));
    if (group == names.end()) return;
    const auto at = std::lower_bound(group->second.begin(), group->second.end(), name);
    if (at != group->second.end() && *at == name) group->second.erase(at);
    if (group->second.empty()) names.erase(group);
}

// The index of the folder while a command runs, read on first use when `readWhenNew`; null
// outside a command or when the folder can't be read.
FolderNames* IndexedFolder(const std::wstring& folder, bool readWhenNew) {
    IndexState& state = State();
    if (state.depth == 0) return nullptr;
    auto spelt = state.spellings.find(folder);
    if (spelt == state.spellings.end()) {
        const std::optional<FileId> found = FolderId(folder);
        if (!found) return nullptr;
        spelt = state.spellings.emplace(folder, *found).first;
    }
    const FileId& id = spelt->second;
    const auto known = state.folders.find(id);
    if (known != state.folders.end()) return &known->second;
    if (!readWhenNew) return nullptr;
    FolderNames names;
    if (!ForEachFolderEntry(folder, [&](const std::wstring& name) { AddName(names, name); })) return nullptr;
    return &state.folders.emplace(id, std::move(names)).first->second;
}

}  // namespace

FolderIndexScope::FolderIndexScope() { ++State().depth; }

FolderIndexScope::~FolderIndexScope() {
    IndexState& state = State();
    if (--state.depth == 0) {
        state.folders.clear();
        state.spellings.clear();
    }
}

void NoteCurrentFolderChanged() { State().spellings.clear(); }

std::wstring FindNameIgnoringCase(const std::wstring& folder, const std::wstring& name) {
    const std::wstring folded = Folded(name);
    if (const FolderNames* names = IndexedFolder(folder, true)) {
        const auto group = names->find(folded);
        return group == names->end() ? std::wstring() : group->second.front();
    }
    std::wstring found;
    ForEachFolderEntry(folder, [&](const std::wstring& candidate) {
        if (Folded(candidate) == folded && (found.empty() || candidate < found)) found = candidate;
    });
    return found;
}

bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& names) {
    names.clear();
    if (const FolderNames* indexed = IndexedFolder(folder, true)) {
        for (const auto& [folded, group] : *indexed) names.insert(names.end(), group.begin(), group.end());
        return true;
    }
    return ForEachFolderEntry(folder, [&](const std::wstring& name) { names.push_back(name); });
}

void NoteFileCreated(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    if (name.empty()) return;
    if (FolderNames* names = IndexedFolder(FolderPart(path), false)) AddName(*names, name);
}

void NoteFileRemoved(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    if (name.empty()) return;
    if (FolderNames* names = IndexedFolder(FolderPart(path), false)) RemoveName(*names, name);
}

}  // namespace tarnwick
