/*
 * Asks whether another program holds a file open and turns a yes into one message, which is either
 * shown at once or carried as a notice in a result.
 */
#include "formats/file_in_use.h"

#include "platform/folder.h"
#include "platform/packed_file_hold.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

std::wstring InUseText(const std::wstring& path) {
    return Format(L"%s is in use by another program. Close the program holding it, then try again.",
                  {ShownName(FileNamePart(path))});
}

}  // namespace

bool ShowWhenInUseByAnotherProgram(const std::wstring& path) {
    if (!InUseByAnotherProgram(path)) return false;
    ShowModuleMessage(InUseText(path));
    return true;
}

StepResult InUseNotice(const std::wstring& path) {
    // When no other program holds the file, this goes back as a success without a notice.
    StepResult result;
    if (InUseByAnotherProgram(path)) result.Notice(InUseText(path));
    return result;
}

}  // namespace tarnwick
