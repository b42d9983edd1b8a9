#pragma once
#include <string>
#include <string_view>

#include "formats/step_result.h"

// The Tanks / Guns / Shadows menu: an AZP archive of vehicle art. Extract unpacks every member
// into the current folder and turns each TEX member into TGA files with its block in
// "TEXDATA.TXT", and each sprite member into its description and frame files; the member files
// themselves go. Rebuild makes the member files again from those, in packing-list order, and
// packs the archive only when every one of them was made. The steps below are the family's
// Extract and Rebuild steps; the ones that fail on a member give the command's message naming
// it.
namespace tarnwick {

class OutputGate;

enum class VehicleMemberKind {
    Tex,     // a TEX file, or a name without extension
    Sprite,  // an SPR or STM file
    Other,   // packed again as it lies in the folder
};

VehicleMemberKind KindOfVehicleMember(std::wstring_view name);

// Extract, before anything is written: puts the archive's members, "TEXDATA.TXT", each TEX
// member's images (as many as its header in the archive holds) and each sprite member's
// description before the command's output gate. A sprite's frame files pass the gate as they
// are written.
void PlanVehicleExtract(OutputGate& gate);

// Extract: deletes "TEXDATA.TXT", so that the TEX members fill it afresh, and unpacks the
// archive. The files of the TEX and sprite members are made empty, their bytes left in the
// archive for the conversion; when the unpack fails they are written whole.
StepResult UnpackVehicleArchive();
// Extract: converts the TEX and sprite members from the archive in packing-list order and
// deletes their files. Stops at the first that fails, with "Error extracting TEX files" or
// "Error extracting SPR files"; the members not converted are then written whole, as unpacked.
StepResult ConvertVehicleMembers();

// Rebuild: reads the member names again from "AZPDATA.TXT" and, before anything is written,
// refuses a name that is not a plain file name, names whose files (the member file, a
// texture's images, a sprite's description) meet, and a name whose file is the archive or one
// of its lists: a texture rebuilt under the archive's name would take the archive's place.
StepResult ReloadVehicleMemberNames();
// Rebuild: makes each TEX and sprite member file again from its loose files, each created for
// its member through the rebuild's output gate. Stops at the first that fails, with "Error
// rebuilding TEX file NAME" or "Error rebuilding SPR file PATH".
StepResult RebuildVehicleMembers();

// Empties the packing list, the TEX module, the sprite store and the preview, as at program start.
void ResetVehicleModules();

}  // namespace tarnwick
