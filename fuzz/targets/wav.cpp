// WAV files as an SFX rebuild meets them: the one sound its manifest names.
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"
#include "sounds/sfx_file.h"

namespace {

void Prepare() { tarnwick::fuzz::WriteFile("SFXDATA.TXT", {'1', '\r', '\n', 'a', '.', 'w', 'a', 'v', '\r', '\n'}); }

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("a.wav", input);
    tarnwick::ResetSoundBank();
    tarnwick::SetSfxFilePath(L"Fuzz.sfx");
    tarnwick::RebuildSfxFile();
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeSfxSample(std::filesystem::absolute("music.sfx"));
    tarnwick::LoadSfxFile(L"music.sfx");
    tarnwick::ExtractSfxFile();
    tarnwick::fuzz::CopySeeds(".", L"*.wav", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("wav", Run, Prepare, Seeds);
