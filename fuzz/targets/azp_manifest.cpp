// AZPDATA.TXT as an FX rebuild reads it, over the loose files of the sample archive.
#include "archive/packing_list.h"
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"

namespace {

void Unpack() {
    tarnwick::samples::MakeFxSample(std::filesystem::absolute("Effects.azp"));
    tarnwick::LoadPackingList(L"Effects.azp");
    tarnwick::ExtractAzpArchive();
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("AZPDATA.TXT", input);
    tarnwick::ResetPackingList();
    tarnwick::SetArchivePath(L"Fuzz.azp");
    tarnwick::RebuildAzpArchive();
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"AZPDATA.TXT", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("azp-manifest", Run, Unpack, Seeds);
