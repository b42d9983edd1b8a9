#pragma once
#include <string>

namespace tarnwick {

// Says which file another program holds open, when that is why the file at `path` could not
// be read or replaced just now: nothing else tells the user why, and the file is left as it
// was. True when it said so. Shown before the message of the step that failed.
bool ShowWhenInUseByAnotherProgram(const std::wstring& path);

}  // namespace tarnwick
