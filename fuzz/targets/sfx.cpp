// SFX sound banks: load the directory, then write every sound as a WAV file as SFX Open and
// Extract do.
#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"
#include "sounds/sfx_file.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("music.sfx", input);
    tarnwick::ResetSoundBank();
    if (tarnwick::LoadSfxFile(L"music.sfx")) tarnwick::ExtractSfxFile();
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeSfxSample(std::filesystem::absolute("music.sfx"));
    tarnwick::fuzz::CopySeeds(".", L"*.sfx", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("sfx", Run, nullptr, Seeds);
