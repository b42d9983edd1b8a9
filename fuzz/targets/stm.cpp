// STM sprite files: loaded, previewed and extracted as SPR files are (spr.cpp).
#include "fuzz/fuzz_target.h"
#include "fuzz/sprite_target.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) { tarnwick::fuzz::RunSpriteFile(L"Fuzz.stm", input); }

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeTerrainAlphaSample(std::filesystem::absolute("TerrainA.stm"));
    tarnwick::fuzz::CopySeeds(".", L"*.stm", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("stm", Run, nullptr, Seeds);
