// TEXDATA.TXT as Tanks / Guns / Shadows Rebuild reads it, over the TGA files of the sample
// vehicle archive: each of its textures built again from the manifest.
#include <string>
#include <vector>

#include "archive/packing_list.h"
#include "fuzz/fuzz_target.h"
#include "platform/folder.h"
#include "samples/sample_makers.h"
#include "vehicles/tanks_workflow.h"
#include "vehicles/tex_file.h"

namespace {

std::vector<std::wstring>& TextureNames() {
    static std::vector<std::wstring> names;
    return names;
}

void Unpack() {
    tarnwick::samples::MakeVehicleSample(std::filesystem::absolute("Tanks.azp"));
    tarnwick::LoadPackingList(L"Tanks.azp");
    tarnwick::UnpackVehicleArchive();
    tarnwick::ConvertVehicleMembers();
}

// Only the TGA files stay, and the names of the textures.
void Prepare() {
    Unpack();
    for (const tarnwick::PackingListEntry& entry : tarnwick::ThePackingList().entries) {
        const std::wstring name = std::filesystem::path(tarnwick::EntryName(entry)).wstring();
        if (tarnwick::IsTexMemberName(name)) TextureNames().push_back(name);
    }
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (!tarnwick::WildcardMatch(L"*.tga", entry.path().filename().wstring())) std::filesystem::remove(entry.path());
    }
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("TEXDATA.TXT", input);
    for (const std::wstring& name : TextureNames()) {
        tarnwick::ResetTexFile();
        tarnwick::RebuildTexFile(name);
    }
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"TEXDATA.TXT", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("tex-manifest", Run, Prepare, Seeds);
