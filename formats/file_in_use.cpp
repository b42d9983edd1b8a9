#include "formats/file_in_use.h"

#include "platform/folder.h"
#include "platform/packed_file_hold.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

bool ShowWhenInUseByAnotherProgram(const std::wstring& path) {
    if (!InUseByAnotherProgram(path)) return false;
    ShowModuleMessage(Format(L"%s is in use by another program. Close the program holding it, then try again.",
                             {ShownName(FileNamePart(path))}));
    return true;
}

}  // namespace tarnwick
