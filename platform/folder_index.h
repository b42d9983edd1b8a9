#pragma once
#include <optional>
#include <string>
#include <vector>

// The names of a folder, for the letter-case rule of folder.h.
//
// Finding the entry that matches a name ignoring case means reading the whole folder, and an
// extract asks that for every file it creates (none of them exists yet). So while a command
// runs, each folder is read once into an index of its names folded for letter case, and the
// index follows every file the program itself creates, renames or deletes. Files that other
// programs add or remove while a command runs are seen by the next command; outside a command
// every question reads the folder afresh.
namespace tarnwick {

// Marks the run of one command: from the outermost scope's start to its end, folders are read
// at most once. Scopes nest. Commands run on one thread.
class FolderIndexScope {
public:
    FolderIndexScope();
    ~FolderIndexScope();
    FolderIndexScope(const FolderIndexScope&) = delete;
    FolderIndexScope& operator=(const FolderIndexScope&) = delete;
};

// The entry of `folder` (a folder part as FolderPart gives it; empty for the current folder)
// that matches `name` ignoring letter case, or an empty string when there is none. When
// several entries match, the first of them in sorting order is taken, so the choice does not
// depend on the order the file system lists them in.
std::wstring FindNameIgnoringCase(const std::wstring& folder, const std::wstring& name);

// While a command runs, the entry of the folder of `path` that the folder's index knows to
// match its name ignoring letter case (the name as spelt when there is one such, else the
// first in sorting order), or an empty name when it knows none: a file created there is new,
// and needs no look at what stands in its place. Nothing outside a command, or when the
// folder can't be read.
std::optional<std::wstring> IndexedName(const std::wstring& path);

// The names of the entries of `folder`, "." and ".." left out, in no particular order. False,
// with the system error set, when the folder can't be read.
bool ListFolder(const std::wstring& folder, std::vector<std::wstring>& names);

// Tell the index about a file the program has just created or removed at `path`.
void NoteFileCreated(const std::wstring& path);
void NoteFileRemoved(const std::wstring& path);
// Tell the index that the current folder has changed: a relative folder name now names
// another folder.
void NoteCurrentFolderChanged();

}  // namespace tarnwick
