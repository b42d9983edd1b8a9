#pragma once
#include <string>
#include <utility>

namespace tarnwick {

// What a step of a command reports.
struct StepResult {
    bool succeeded = true;
    // The command's message for a failure that the step words itself, because it names what
    // failed ("Error rebuilding TEX file " and the member). Empty: the step's failureMessage.
    std::wstring failureMessage;

    static StepResult Success() { return {}; }
    static StepResult Failure(std::wstring message = {}) { return {false, std::move(message)}; }
};

}  // namespace tarnwick
