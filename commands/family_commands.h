#pragma once
#include <optional>
#include <string>
#include <vector>

#include "commands/family.h"

// The steps of the Open, Extract and Rebuild commands that both front ends share. The front
// ends keep their own parts: the file dialog, the list box, the view mode and the beep.
namespace tarnwick {

// Open, once the file is chosen: makes the work folder of `path` current, loads the file with the
// family's load operation, takes the list items and runs the family's after-open step.
// Returns the list items; on failure shows why and returns nothing.
std::optional<std::vector<std::wstring>> OpenFamilyFile(const Family& family, const std::wstring& path);

// Makes the work folder of `path` (formats/work_folder.h) current, where the family's loose
// files are read and written.
// False, after saying so, when it can't be.
bool EnterFolderOf(const std::wstring& path);

// Shows what `result` carries, once: its problems as the modules' own messages, then for a
// failure the command's message (the result's own, else `failureMessage` where there is one).
// Returns whether it succeeded.
bool ShowResult(const StepResult& result, const wchar_t* failureMessage = nullptr);

// Runs the steps in order; at the first failure shows its message and returns false. With
// `changes`, adds there what the steps changed of the members they packed.
bool RunFamilySteps(const std::vector<FamilyStep>& steps, std::vector<std::wstring>* changes = nullptr);

// Runs the family's extract steps on the file it opened last, which no output of theirs may
// write into or delete, whatever its name in any letter case. The files `leave` of the
// folder stay as they are. `written`, where given, gets the number of files the steps wrote
// and left in the folder.
bool RunExtractSteps(const Family& family, std::size_t* written = nullptr, const std::vector<std::wstring>& leave = {});

}  // namespace tarnwick
