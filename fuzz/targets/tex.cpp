// TEX files: converted into TGA files and a block of TEXDATA.TXT as Tanks / Guns / Shadows
// Extract converts each texture member of the vehicle archive.
#include "archive/packing_list.h"
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"
#include "vehicles/tex_file.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("Fuzz.tex", input);
    tarnwick::ResetTexFile();
    tarnwick::ExtractTexFile(L"Fuzz.tex");
}

// The texture members of the sample vehicle archive: those ending ".tex" and those without
// an extension.
void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeVehicleSample(std::filesystem::absolute("Tanks.azp"));
    tarnwick::LoadPackingList(L"Tanks.azp");
    tarnwick::ExtractAzpArchive();
    std::filesystem::create_directories(folder);
    for (const tarnwick::PackingListEntry& entry : tarnwick::ThePackingList().entries) {
        const std::string name = tarnwick::EntryName(entry);
        if (tarnwick::IsTexMemberName(std::filesystem::path(name).wstring())) {
            std::filesystem::copy_file(name, folder / name, std::filesystem::copy_options::overwrite_existing);
        }
    }
}

}  // namespace

TARNWICK_FUZZ_TARGET("tex", Run, nullptr, Seeds);
