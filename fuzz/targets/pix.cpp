// PIX picture banks: load the directory, then write every picture as a TGA file as PIX Open
// and Extract do.
#include "fuzz/fuzz_target.h"
#include "pictures/pix_file.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("KRImages.pix", input);
    tarnwick::ResetPictureBank();
    if (tarnwick::LoadPixFile(L"KRImages.pix")) tarnwick::ExtractPixFile();
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakePixSample(std::filesystem::absolute("KRImages.pix"));
    tarnwick::fuzz::CopySeeds(".", L"*.pix", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("pix", Run, nullptr, Seeds);
