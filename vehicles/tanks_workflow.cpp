#include "vehicles/tanks_workflow.h"

#include "archive/packing_list.h"
#include "commands/member_steps.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_store.h"
#include "vehicles/tex_file.h"

namespace tarnwick {

VehicleMemberKind KindOfVehicleMember(std::wstring_view name) {
    if (IsTexMemberName(name)) return VehicleMemberKind::Tex;
    if (IsSpriteFileName(name)) return VehicleMemberKind::Sprite;
    return VehicleMemberKind::Other;
}

bool UnpackVehicleArchive() {
    DeleteFileByName(kTexManifestName);  // that there is none is no error
    return ExtractAzpArchive();
}

StepResult ConvertVehicleMembers() {
    return ForEachPackedMember(L"Converting", [](const std::wstring& name) {
        switch (KindOfVehicleMember(name)) {
            case VehicleMemberKind::Tex:
                if (!ExtractTexFile(name)) return StepResult::Failure(L"Error extracting TEX files");
                DeleteFileByName(TheTexFile().currentTexName);
                break;
            case VehicleMemberKind::Sprite:
                if (!ExtractSpriteFile(name)) return StepResult::Failure(L"Error extracting SPR files");
                DeleteFileByName(TheSpriteStore().spriteFileName);
                break;
            case VehicleMemberKind::Other:
                break;
        }
        return StepResult::Success();
    });
}

bool ReloadVehicleMemberNames() {
    if (!ReloadPackingList()) return false;
    // Each name becomes the name of a TEX or sprite file written in the folder.
    for (const PackingListEntry& entry : ThePackingList().entries) {
        const std::string name = EntryName(entry);
        if (!IsPlainFileName(AnsiToWide(name))) {
            ShowModuleMessage(Format(L"The member name '%s' in AZPDATA.TXT is not a plain file name, so nothing was rebuilt.",
                                     {ShownName(name)}));
            return false;
        }
    }
    return true;
}

StepResult RebuildVehicleMembers() {
    return ForEachPackedMember(L"Converting", [](const std::wstring& name) {
        switch (KindOfVehicleMember(name)) {
            case VehicleMemberKind::Tex:
                if (!RebuildTexFile(name)) return StepResult::Failure(L"Error rebuilding TEX file " + name);
                break;
            case VehicleMemberKind::Sprite: {
                const std::wstring path = JoinPath(CurrentFolder(), name);
                if (!RebuildSpriteFile(path)) return StepResult::Failure(L"Error rebuilding SPR file " + path);
                break;
            }
            case VehicleMemberKind::Other:
                break;
        }
        return StepResult::Success();
    });
}

void ResetVehicleModules() {
    ResetPackingList();
    ResetTexFile();
    ResetSpriteStore();
}

}  // namespace tarnwick
