/*
 * Reports finished members to the user interface and ends a command by exception once an atomic
 * flag, shared by all threads, is set.
 */
#include "formats/command_progress.h"

#include <atomic>
#include <string>

#include "platform/user_interface.h"

namespace tarnwick {

namespace {
std::atomic<bool> stopAsked{false};
}

void MemberDone(const wchar_t* what, int done, int total, std::uint64_t bytesDone, std::uint64_t bytesTotal) {
    if (bytesTotal > 0) Ui().ProgressBytes(bytesDone, bytesTotal);
    Ui().Progress(what, done, total);
    // The flag stays set after the throw, so later calls throw too until ClearStopAsk.
    if (stopAsked.load()) throw CommandCancelled{};
}

void AskToStop() { stopAsked.store(true); }
void ClearStopAsk() { stopAsked.store(false); }
bool StopAsked() { return stopAsked.load(); }

}  // namespace tarnwick
