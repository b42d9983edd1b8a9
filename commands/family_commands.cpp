#include "commands/family_commands.h"

#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/user_interface.h"

namespace tarnwick {

bool OpenFamilyFile(const Family& family, const std::wstring& path) {
    const FolderIndexScope command;
    const std::wstring folder = FolderPart(path);
    if (!folder.empty()) SetCurrentFolder(folder);
    if (family.load == nullptr || !family.load(path)) {
        ShowCommandMessage(family.loadFailure);
        return false;
    }
    return true;
}

bool RunFamilySteps(const std::vector<FamilyStep>& steps) {
    // Each folder is read once for all the files the steps open, create and delete.
    const FolderIndexScope command;
    for (const FamilyStep& step : steps) {
        const bool ok = step.run();
        if (!ok && !step.resultIgnored) {
            if (step.failureMessage != nullptr) ShowCommandMessage(step.failureMessage);
            return false;
        }
    }
    return true;
}

}  // namespace tarnwick
