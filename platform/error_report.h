#pragma once
#include <functional>

// The general error report. A handler runs inside RunHandler, which catches the errors that
// end a command (a file error, the invalid-argument error, running out of memory, any other
// error) and reports it in one message box titled with the
// program's name. What the handler had not done yet stays undone; the program goes on.
namespace tarnwick {

// Returns true when the handler ran to its end, false when an error was reported.
bool RunHandler(const std::function<void()>& handler);

}  // namespace tarnwick
