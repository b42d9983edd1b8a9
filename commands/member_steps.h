#pragma once
#include <functional>
#include <string>

#include "commands/step_result.h"

namespace tarnwick {

// The core of a step that runs over the members of the packing list (the Tanks / Guns /
// Shadows steps): calls `memberStep` with each member's name, in packing-list order, and
// reports progress as `what`. Stops at the first member whose step fails, with its result.
StepResult ForEachPackedMember(const wchar_t* what, const std::function<StepResult(const std::wstring& name)>& memberStep);

}  // namespace tarnwick
