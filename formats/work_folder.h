#pragma once
#include <string>

// Where the loose files and lists of a packed file live: its work folder. By default that is
// the packed file's own folder; a modder may choose another for a packed file (the window's
// Extract To..., the command line's --to and --from), so that a bank of thousands of members
// need not unpack into the game's folder. Every command that reads or writes loose files asks
// here, so that the lists, the members' files and the folder made current agree.
namespace tarnwick {

// The work folder of the packed file at `packedFilePath`, ending in a separator: the one
// chosen for it, else the packed file's own folder (empty for a bare name: the current one).
std::wstring WorkFolderOf(const std::wstring& packedFilePath);

// Makes `folder` the work folder of the packed file at `packedFilePath`; an empty `folder`
// makes it the packed file's own folder again. The choice lasts for the run of the program.
void SetWorkFolder(const std::wstring& packedFilePath, const std::wstring& folder);

}  // namespace tarnwick
