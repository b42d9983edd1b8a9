// SFXDATA.TXT as an SFX rebuild reads it, over the loose files of the sample sound bank.
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"
#include "sounds/sfx_file.h"

namespace {

void Unpack() {
    tarnwick::samples::MakeSfxSample(std::filesystem::absolute("music.sfx"));
    tarnwick::LoadSfxFile(L"music.sfx");
    tarnwick::ExtractSfxFile();
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("SFXDATA.TXT", input);
    tarnwick::ResetSoundBank();
    tarnwick::SetSfxFilePath(L"Fuzz.sfx");
    tarnwick::RebuildSfxFile();
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"SFXDATA.TXT", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("sfx-manifest", Run, Unpack, Seeds);
