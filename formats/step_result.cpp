/*
 * Passes a result's problems to the user interface in the order they were found, whether the step
 * succeeded or failed.
 */
#include "formats/step_result.h"

#include "platform/user_interface.h"

namespace tarnwick {

void ShowProblems(const StepResult& result) {
    for (const Problem& problem : result.problems) {
        if (problem.title.empty()) {
            ShowModuleMessage(problem.text);
        } else {
            ShowModuleMessage(problem.text, problem.title);
        }
    }
}

}  // namespace tarnwick
