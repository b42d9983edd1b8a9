// GDGDATA.TXT as a Gadget rebuild reads it, over the loose files of the sample gadget bank.
#include "fuzz/fuzz_target.h"
#include "gadgets/gdg_file.h"
#include "samples/sample_makers.h"

namespace {

void Unpack() {
    tarnwick::samples::MakeGdgSample(std::filesystem::absolute("ScrnGadg.gdg"));
    tarnwick::LoadGdgFile(L"ScrnGadg.gdg");
    tarnwick::ExtractGdgFile();
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("GDGDATA.TXT", input);
    tarnwick::ResetGadgetBank();
    tarnwick::SetGdgFilePath(L"Fuzz.gdg");
    tarnwick::RebuildGdgFile();
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"GDGDATA.TXT", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("gdg-manifest", Run, Unpack, Seeds);
