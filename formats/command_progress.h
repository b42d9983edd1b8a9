#pragma once
#include <cstdint>

// How far a long command has come, member by member, and the one place where a command that
// the user cancelled stops. Every family's extract and rebuild report each member done here;
// the user interface's Progress shows it (a line on the terminal, the window's progress
// window).
namespace tarnwick {

// Thrown between two members when the user asked the command that runs to stop. The members
// before were written whole and the next one was not begun; a rebuild stopped so commits
// nothing, as its new file takes the packed file's place only at its end.
struct CommandCancelled {};

// `done` of the `total` members of `what` ("Extracting", "Packing") are done, and where the
// command knows them, `bytesDone` of their `bytesTotal` bytes: tells the user interface, then
// throws CommandCancelled when the command was asked to stop.
void MemberDone(const wchar_t* what, int done, int total, std::uint64_t bytesDone = 0, std::uint64_t bytesTotal = 0);

// Asks the command that runs to stop at its next member. Any thread may ask.
void AskToStop();
// Forgets an earlier ask: a command about to start runs to its end unless asked again.
void ClearStopAsk();
bool StopAsked();

}  // namespace tarnwick
