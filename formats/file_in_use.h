#pragma once
#include <string>

#include "formats/step_result.h"

namespace tarnwick {

// Says which file another program holds open, when that is why the file at `path` could not
// be read or replaced just now: nothing else tells the user why, and the file is left as it
// was. True when it said so. Shown before the message of the step that failed.
bool ShowWhenInUseByAnotherProgram(const std::wstring& path);
// The same for a step that returns its problems: a success that carries the notice, to take
// the step's own problem after it (`InUseNotice(path).Take(StepResult::Refused(...))`).
StepResult InUseNotice(const std::wstring& path);

}  // namespace tarnwick
