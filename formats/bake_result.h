#pragma once

#include "formats/step_result.h"

namespace tarnwick {

// The name the archive module gives what became of a one-member replace (BakeBankMember,
// formats/member_bake.h): the one result type.
using BakeResult = StepResult;

}  // namespace tarnwick
