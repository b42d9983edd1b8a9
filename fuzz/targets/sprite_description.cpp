// The sprite description, the text a Sprite Rebuild reads, over the frame files of the sample
// sprite files; written as an SPR file and as an STM file.
#include "fuzz/fuzz_target.h"
#include "platform/folder.h"
#include "samples/sample_makers.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_store.h"

namespace {

void Unpack() {
    tarnwick::samples::MakeSoldierSample(std::filesystem::absolute("Soldier"));
    tarnwick::samples::MakeTerrainSample(std::filesystem::absolute("Terrain"));
    tarnwick::samples::MakeTerrainAlphaSample(std::filesystem::absolute("TerrainA.stm"));
    for (const wchar_t* name : {L"Soldier", L"Terrain", L"TerrainA.stm"}) tarnwick::ExtractSpriteFile(name);
}

// Only the frame files stay.
void Prepare() {
    Unpack();
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (!tarnwick::WildcardMatch(L"*.tga", entry.path().filename().wstring())) std::filesystem::remove(entry.path());
    }
}

void Run(tarnwick::fuzz::Input input) {
    for (const char* name : {"Fuzz", "Fuzz.stm"}) {
        tarnwick::fuzz::WriteFile(std::string(name) + ".txt", input);
        tarnwick::ResetSpriteStore();
        tarnwick::RebuildSprites(std::filesystem::path(name).wstring());
    }
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"*.txt", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("sprite-description", Run, Prepare, Seeds);
