#pragma once
#include <string>
#include <utility>
#include <vector>

namespace tarnwick {

// What a format module has to tell the user: its own words, and the title of the box they
// go in (the program's name unless the module gives one, as its limit messages do).
struct Problem {
    std::wstring text;
    std::wstring title = {};  // empty: the program's name
};

// What a reader, a writer or a step of a command reports: whether it succeeded, and what the
// user must be told, in the order it was found. A step that goes on after an entry failed
// (the rest extracted) carries that entry's problem and still fails at its end; a step that
// succeeds may carry a notice ("stays a TGA file"). The one place that shows them is the
// family operation that ran the step (RunFamilySteps): each problem as the module's own
// message, then the command's message for a failure.
struct StepResult {
    bool succeeded = true;
    // The command's message for a failure that the step words itself, because it names what
    // failed ("Error rebuilding TEX file " and the member). Empty: the step's failureMessage.
    std::wstring failureMessage;
    std::vector<Problem> problems = {};
    // What a rebuild changed of the members it packed, a line each ("Badge: the alpha of the
    // 32-bit picture is dropped ..."): no problem, but what the command says once it is done.
    std::vector<std::wstring> changes = {};

    static StepResult Success() { return {}; }
    static StepResult Failure(std::wstring message = {}) { return {false, std::move(message)}; }
    // A failure the module words itself, with no message of the command's own.
    static StepResult Refused(std::wstring text, std::wstring title = {}) {
        StepResult result{false, {}};
        result.problems.push_back({std::move(text), std::move(title)});
        return result;
    }

    explicit operator bool() const { return succeeded; }

    // Something the user must be told that doesn't end the step.
    StepResult& Notice(std::wstring text, std::wstring title = {}) {
        problems.push_back({std::move(text), std::move(title)});
        return *this;
    }
    StepResult& Change(std::wstring line) {
        changes.push_back(std::move(line));
        return *this;
    }
    // Takes on what `inner`, a part of this step, reports: its problems and changes after this
    // one's, and its failure, with its own message where it has one.
    StepResult& Take(StepResult inner) {
        for (Problem& problem : inner.problems) problems.push_back(std::move(problem));
        for (std::wstring& change : inner.changes) changes.push_back(std::move(change));
        if (!inner.succeeded) {
            succeeded = false;
            if (!inner.failureMessage.empty()) failureMessage = std::move(inner.failureMessage);
        }
        return *this;
    }
};

// Shows what `result` carries for the user, once: each problem as the module's own message.
// The command's message is the family operation's to show.
void ShowProblems(const StepResult& result);

}  // namespace tarnwick
