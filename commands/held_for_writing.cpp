/*
 * Turns the two ways a hold can fail into messages: the constructor tells why it was not got, the
 * destructor that the commit was refused.
 */
#include "commands/held_for_writing.h"

#include "formats/file_in_use.h"
#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

void ShowBeingChanged(const std::wstring& path) {
    ShowCommandMessage(Format(L"'%s' is being changed by another program or command: try again when it is done.",
                              {ShownName(FileNamePart(path))}));
}

}  // namespace

HeldForWriting::HeldForWriting(const std::wstring& path) : path_(path), hold_(path) {
    if (hold_.Held()) return;
    // Read before any other call can overwrite the error; where no using program is shown, the
    // general message follows.
    if (LastSystemError() == kErrorSharingViolation && ShowWhenInUseByAnotherProgram(path_)) return;
    ShowBeingChanged(path_);
}

HeldForWriting::~HeldForWriting() {
    if (hold_.CommitRefused()) ShowBeingChanged(path_);
}

}  // namespace tarnwick
