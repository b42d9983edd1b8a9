// SPR sprite files, version 2 and legacy run-length: loaded as Sprite Open loads them, every
// sequence and roto sprite previewed, then written as a description and frame files as
// Sprite Extract writes them.
#include "fuzz/fuzz_target.h"
#include "fuzz/sprite_target.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) { tarnwick::fuzz::RunSpriteFile(L"Fuzz", input); }

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeSoldierSample(std::filesystem::absolute("Soldier"));
    tarnwick::samples::MakeTerrainSample(std::filesystem::absolute("Terrain"));
    tarnwick::fuzz::CopySeeds(".", L"Soldier", folder);
    tarnwick::fuzz::CopySeeds(".", L"Terrain", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("spr", Run, nullptr, Seeds);
