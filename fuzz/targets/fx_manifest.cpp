// FXDATA.TXT as FX Rebuild reads it, over the frame images of the sample archive.
#include "archive/packing_list.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "fuzz/fuzz_target.h"
#include "platform/folder.h"
#include "samples/sample_makers.h"

namespace {

void Unpack() {
    tarnwick::samples::MakeFxSample(std::filesystem::absolute("Effects.azp"));
    tarnwick::LoadPackingList(L"Effects.azp");
    tarnwick::ExtractAzpArchive();
    tarnwick::ExtractFx();
}

// Only the frame images stay: the rebuild writes the rest anew.
void Prepare() {
    Unpack();
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (!tarnwick::WildcardMatch(L"*.tga", entry.path().filename().wstring())) std::filesystem::remove(entry.path());
    }
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("FXDATA.TXT", input);
    tarnwick::ResetFxModule();
    tarnwick::RebuildFx();
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"FXDATA.TXT", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("fx-manifest", Run, Prepare, Seeds);
