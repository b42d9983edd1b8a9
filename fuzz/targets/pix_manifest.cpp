// PIXDATA.TXT as a PIX rebuild reads it, over the loose files of the sample picture bank.
#include "fuzz/fuzz_target.h"
#include "pictures/pix_file.h"
#include "samples/sample_makers.h"

namespace {

void Unpack() {
    tarnwick::samples::MakePixSample(std::filesystem::absolute("KRImages.pix"));
    tarnwick::LoadPixFile(L"KRImages.pix");
    tarnwick::ExtractPixFile();
}

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("PIXDATA.TXT", input);
    tarnwick::ResetPictureBank();
    tarnwick::SetPixFilePath(L"Fuzz.pix");
    tarnwick::RebuildPixFile();
}

void Seeds(const std::filesystem::path& folder) {
    Unpack();
    tarnwick::fuzz::CopySeeds(".", L"PIXDATA.TXT", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("pix-manifest", Run, Unpack, Seeds);
