#pragma once
#include <string>

#include "commands/family.h"

// The steps of the Open, Extract and Rebuild commands that both front ends share. The front
// ends keep their own parts: the file dialog, the list box, the view mode and the beep.
namespace tarnwick {

// Makes the folder of `path` current and loads the file with the family's load operation.
// On failure shows the family's load failure message and returns false. The caller lists
// the items and then runs the family's after-open step.
bool OpenFamilyFile(const Family& family, const std::wstring& path);

// Runs the steps in order; at the first failure shows its message and returns false.
bool RunFamilySteps(const std::vector<FamilyStep>& steps);

// Runs the family's extract steps on the file it opened last, which no output of theirs may
// write into or delete, whatever its name in any letter case.
bool RunExtractSteps(const Family& family);

}  // namespace tarnwick
