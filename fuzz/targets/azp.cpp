// AZP archives: load the directory, then unpack every member as FX Open and Extract do.
#include "archive/packing_list.h"
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("Effects.azp", input);
    tarnwick::ResetPackingList();
    if (tarnwick::LoadPackingList(L"Effects.azp")) tarnwick::ExtractAzpArchive();
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeFxSample(std::filesystem::absolute("Effects.azp"));
    tarnwick::fuzz::CopySeeds(".", L"*.azp", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("azp", Run, nullptr, Seeds);
