#include "commands/family_commands.h"

#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

bool EnterFolderOf(const std::wstring& path) {
    const std::wstring folder = FolderPart(path);
    if (folder.empty() || SetCurrentFolder(folder)) return true;
    // Loose files would otherwise be read and written in whatever folder was current before.
    ShowModuleMessage(Format(L"The folder '%s' can't be made the current folder.", {folder}));
    return false;
}

std::optional<std::vector<std::wstring>> OpenFamilyFile(const Family& family, const std::wstring& path) {
    const FolderIndexScope command;
    if (!EnterFolderOf(path) || family.load == nullptr || !family.load(path)) {
        ShowCommandMessage(family.loadFailure);
        return std::nullopt;
    }
    std::vector<std::wstring> items = family.listItems();
    if (family.afterOpen != nullptr) family.afterOpen();
    return items;
}

bool RunFamilySteps(const std::vector<FamilyStep>& steps) {
    // Each folder is read once for all the files the steps open, create and delete.
    const FolderIndexScope command;
    for (const FamilyStep& step : steps) {
        const StepResult result = step.run();
        if (result.succeeded || step.resultIgnored) continue;
        if (!result.failureMessage.empty()) {
            ShowCommandMessage(result.failureMessage);
        } else if (step.failureMessage != nullptr) {
            ShowCommandMessage(step.failureMessage);
        }
        return false;
    }
    return true;
}

}  // namespace tarnwick
