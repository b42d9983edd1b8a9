#include "platform/folder_index.h"

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/folded_names.h"
#include "platform/folder.h"
#include "platform/system_files.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// A folder is known by its identity, so that every spelling of it (relative, absolute, before
// and after a change of the current folder) reaches the same index.
struct IndexState {
    int depth = 0;
    std::map<FileId, FoldedNames> folders;  // each name of a folder once
    // The identity of each folder as spelt when asked about, so that the many questions of one
    // command cost no look at the folder each; forgotten when the current folder changes.
    std::unordered_map<std::wstring, FileId> spellings;
};

IndexState& State() {
    static IndexState state;
    return state;
}

std::optional<FoldedNames::Id> FindExactly(const FoldedNames& names, std::wstring_view name) {
    std::optional<FoldedNames::Id> found;
    names.ForEachMatch(name, [&](FoldedNames::Id id) {
        if (names.Name(id) == name) found = id;
    });
    return found;
}

void AddName(FoldedNames& names, const std::wstring& name) {
    if (!FindExactly(names, name)) names.Add(name);
}

void RemoveName(FoldedNames& names, const std::wstring& name) {
    if (const std::optional<FoldedNames::Id> found = FindExactly(names, name)) names.Remove(*found);
}

// The index of the folder while a command runs, read on first use when `readWhenNew`; null
// outside a command or when the folder can't be read.
FoldedNames* IndexedFolder(const std::wstring& folder, bool readWhenNew) {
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
    FoldedNames names;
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
    std::wstring found;
    auto consider = [&](std::wstring_view candidate) {
        if (found.empty() || candidate < found) found = candidate;
    };
    if (const FoldedNames* names = IndexedFolder(folder, true)) {
        names->ForEachMatch(name, [&](FoldedNames::Id id) { consider(names->Name(id)); });
        return found;
    }
    ForEachFolderEntry(folder, [&](const std::wstring& candidate) {
        if (EqualsIgnoringCase(candidate, name)) consider(candidate);
    });
    return found;
}

std::optional<std::wstring> IndexedName(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    if (name.empty()) return std::nullopt;
    const FoldedNames* names = IndexedFolder(FolderPart(path), true);
    if (names == nullptr) return std::nullopt;
    std::wstring found;
    names->ForEachMatch(name, [&](FoldedNames::Id id) {
        const std::wstring_view candidate = names->Name(id);
        if (found != name && (found.empty() || candidate == name || candidate < found)) found = candidate;
    });
    return found;
}

bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& names) {
    names.clear();
    if (const FoldedNames* indexed = IndexedFolder(folder, true)) {
        names.reserve(indexed->Size());
        indexed->ForEach([&](FoldedNames::Id id) { names.emplace_back(indexed->Name(id)); });
        return true;
    }
    return ForEachFolderEntry(folder, [&](const std::wstring& name) { names.push_back(name); });
}

void NoteFileCreated(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    if (name.empty()) return;
    if (FoldedNames* names = IndexedFolder(FolderPart(path), false)) AddName(*names, name);
}

void NoteFileRemoved(const std::wstring& path) {
    const std::wstring name = FileNamePart(path);
    if (name.empty()) return;
    if (FoldedNames* names = IndexedFolder(FolderPart(path), false)) RemoveName(*names, name);
}

}  // namespace tarnwick
