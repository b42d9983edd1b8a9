/*
 * Maps a packed file's folded path to the folder chosen for it, so paths differing only in letter
 * case share one choice.
 */
#include "formats/work_folder.h"

#include <map>

#include "platform/text.h"
#include "platform/folder.h"

namespace tarnwick {

namespace {

// By the packed file's path, letter case folded as Windows compares paths.
std::map<std::wstring, std::wstring>& ChosenFolders() {
    static std::map<std::wstring, std::wstring> folders;
    return folders;
}

std::wstring WithSeparator(const std::wstring& folder) {
    // The empty test comes first because back() on an empty string is undefined.
    if (folder.empty() || folder.back() == L'/' || folder.back() == L'\\') return folder;
    return folder + PathSeparator();
}

}  // namespace

std::wstring WorkFolderOf(const std::wstring& packedFilePath) {
    const auto chosen = ChosenFolders().find(FoldedName(packedFilePath));
    return chosen != ChosenFolders().end() ? chosen->second : FolderPart(packedFilePath);
}

void SetWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder) {
    if (folder.empty()) {
        // Erased, not stored empty: WorkFolderOf would find an empty entry and return it instead
        // of the packed file's own folder.
        ChosenFolders().erase(FoldedName(packedFilePath));
    } else {
        ChosenFolders()[FoldedName(packedFilePath)] = WithSeparator(folder);
    }
}

}  // namespace tarnwick
