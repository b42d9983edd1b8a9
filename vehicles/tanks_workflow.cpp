#include "vehicles/tanks_workflow.h"

#include "archive/packing_list.h"
#include "formats/checked_reader.h"
#include "formats/output_gate.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/text.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_store.h"
#include "vehicles/tex_file.h"
#include "vehicles/vehicle_preview.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kArchiveManifestName = L"AZPDATA.TXT";

std::wstring DescriptionFileName(const std::wstring& spriteName) { return spriteName + L".txt"; }

// Converts TEX member `index` from the archive, where it lies.
StepResult ExtractTexMember(std::size_t index, const std::wstring& name) {
    std::optional<PackedBytes> member = OpenAzpMemberAt(index);
    if (!member) return StepResult::Failure();
    return ExtractTexFile(name, member->Reader());
}

// What a member's step reports when it fails, with the command's message naming what failed.
StepResult FailedWith(StepResult result, std::wstring message) {
    result.failureMessage = std::move(message);
    return result;
}

// The owner of a member's file in the output gate of a rebuild: the name alone, since a name
// listed twice packs its one file twice.
OutputOwner RebuiltMemberOwner(const std::wstring& name) { return {L"member", name}; }

// Converts sprite member `index` from the archive, where it lies.
StepResult ExtractSpriteMemberAt(std::size_t index, const std::wstring& name) {
    const PackingList& list = ThePackingList();
    const PackingListEntry& entry = list.entries[index];
    return ExtractSpriteMember(name, list.packedFilePath, entry.offset, entry.size);
}

// The members the extract converts, which it reads from the archive.
bool IsConvertedMemberName(std::wstring_view name) { return KindOfVehicleMember(name) != VehicleMemberKind::Other; }

}  // namespace

VehicleMemberKind KindOfVehicleMember(std::wstring_view name) {
    if (IsTexMemberName(name)) return VehicleMemberKind::Tex;
    if (IsSpriteFileName(name)) return VehicleMemberKind::Sprite;
    return VehicleMemberKind::Other;
}

void PlanVehicleExtract(OutputGate& gate) {
    gate.ReserveList(kTexManifestName, kExtractListRole);
    PlanAzpExtract(gate);
    const std::size_t count = ThePackingList().entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        const OutputOwner owner = AzpMemberOwner(i);
        switch (KindOfVehicleMember(owner.name)) {
            case VehicleMemberKind::Tex: {
                std::optional<PackedBytes> member = OpenAzpMemberAt(i);
                const int images = member ? TexImageCountOf(member->Reader()) : 0;
                for (int k = 0; k < images; ++k) {
                    if (!gate.Plan(owner, TexImageFileName(owner.name, k))) break;
                }
                break;
            }
            case VehicleMemberKind::Sprite:
                gate.Plan(owner, DescriptionFileName(owner.name));
                break;
            case VehicleMemberKind::Other:
                break;
        }
    }
}

StepResult UnpackVehicleArchive() {
    DeleteOutput(kTexManifestName);  // that there is none is no error
    // A TEX or sprite member is converted from the archive, so its bytes are written out only
    // where the extract stops before it: copied out only to be read back and deleted, the
    // textures took a third of an extract's time.
    StepResult unpacked = ExtractAzpArchive(IsConvertedMemberName);
    if (!unpacked) UnpackLeftMembers(0);
    return unpacked;
}

StepResult ConvertVehicleMembers() {
    std::size_t reached = 0;
    const auto convert = [&reached](std::size_t index, const std::wstring& name) {
        reached = index;
        // A member the gate refused was not unpacked: a file of its name is another's.
        const OutputOwnerScope owner(AzpMemberOwner(index));
        if (IsOutputOwnerRefused()) return StepResult::Success();
        switch (KindOfVehicleMember(name)) {
            case VehicleMemberKind::Tex: {
                StepResult converted = ExtractTexMember(index, name);
                if (!converted) return FailedWith(std::move(converted), L"Error extracting TEX files");
                DeleteOutput(TheTexFile().currentTexName);
                return converted;
            }
            case VehicleMemberKind::Sprite: {
                StepResult converted = ExtractSpriteMemberAt(index, name);
                if (!converted) return FailedWith(std::move(converted), L"Error extracting SPR files");
                DeleteOutput(TheSpriteStore().spriteFileName);
                return converted;
            }
            case VehicleMemberKind::Other:
                break;
        }
        return StepResult::Success();
    };
    const StepResult converted = ForEachPackedMember(L"Converting", convert);
    // The members not converted stay as unpacked.
    if (!converted.succeeded) UnpackLeftMembers(reached);
    return converted;
}

StepResult ReloadVehicleMemberNames() {
    if (StepResult reloaded = ReloadPackingList(); !reloaded) return reloaded;
    const PackingList& list = ThePackingList();
    RebuildNames names({list.packedFilePath, list.manifestPath, kArchiveManifestName, kTexManifestName},
                       kArchiveManifestName);
    for (const PackingListEntry& entry : list.entries) {
        const std::string name = EntryName(entry);
        const std::wstring wide = AnsiToWide(name);
        // Each name becomes the name of a TEX or sprite file written in the folder.
        if (!IsPlainFileName(wide)) {
            return StepResult::Refused(Format(
                L"The member name '%s' in AZPDATA.TXT is not a plain file name, so nothing was rebuilt.",
                {ShownName(name)}));
        }
        if (StepResult claimed = names.Claim(wide, wide); !claimed) return claimed;
        switch (KindOfVehicleMember(wide)) {
            case VehicleMemberKind::Tex:
                if (StepResult claimed = names.Claim(wide, TexImageFileName(wide, 0)); !claimed) return claimed;
                break;
            case VehicleMemberKind::Sprite:
                if (StepResult claimed = names.Claim(wide, DescriptionFileName(wide)); !claimed) return claimed;
                break;
            case VehicleMemberKind::Other:
                break;
        }
    }
    return StepResult::Success();
}

StepResult RebuildVehicleMembers() {
    // The member files are created through the rebuild's gate, which keeps them off the
    // archive and the lists it packs from.
    OutputGateScope gateScope;
    const PackingList& list = ThePackingList();
    gateScope.Gate().Reserve(list.packedFilePath, kRebuiltFileRole);
    for (const std::wstring& read : {list.manifestPath, std::wstring(kArchiveManifestName), std::wstring(kTexManifestName)}) {
        gateScope.Gate().Reserve(read, kRebuildListRole);
    }
    // The member files are made only to be packed; the archive packed from them next is the
    // file that is synced.
    const UnsyncedCommitScope unsynced;
    std::vector<std::wstring> textures;
    for (const PackingListEntry& entry : ThePackingList().entries) {
        const std::wstring name = AnsiToWide(EntryName(entry));
        if (KindOfVehicleMember(name) == VehicleMemberKind::Tex) textures.push_back(name);
    }
    TexManifest manifest(textures);
    return ForEachPackedMember(L"Converting", [&manifest](std::size_t, const std::wstring& name) {
        const OutputOwnerScope owner(RebuiltMemberOwner(name));
        switch (KindOfVehicleMember(name)) {
            case VehicleMemberKind::Tex: {
                StepResult rebuilt = RebuildTexFile(name, manifest);
                if (!rebuilt) return FailedWith(std::move(rebuilt), L"Error rebuilding TEX file " + ShownName(name));
                return rebuilt;
            }
            case VehicleMemberKind::Sprite: {
                const std::wstring path = JoinPath(CurrentFolder(), name);
                StepResult rebuilt = RebuildSprites(path);
                if (!rebuilt) {
                    return FailedWith(std::move(rebuilt), L"Error rebuilding SPR file " + EscapeControlCharacters(path));
                }
                return rebuilt;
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
    ResetVehiclePreview();
}

}  // namespace tarnwick
