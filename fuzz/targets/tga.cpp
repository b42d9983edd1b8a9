// TGA files: read and put through every conversion the formats use, saved again, and packed
// as the one picture of a PIX rebuild.
#include "fuzz/fuzz_target.h"
#include "imaging/tga_image.h"
#include "pictures/pix_file.h"
#include "samples/sample_makers.h"

namespace {

void Prepare() { tarnwick::fuzz::WriteFile("PIXDATA.TXT", {'1', '\r', '\n', 'A', '\r', '\n'}); }

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("A.tga", input);
    tarnwick::TgaImage image;
    if (image.Load(L"A.tga")) {
        if (image.bitsPerPixel == 32) {
            tarnwick::TgaImage cropped;
            cropped.CopyRect(image, image.pixels.get(),
                             tarnwick::FindOpaqueRect(image.pixels.get(), image.width, image.height));
        }
        image.FlipToTopDown();
        image.DecodeFiveBitPixels();
        image.Save(L"B.tga");
    }
    tarnwick::ResetPictureBank();
    tarnwick::SetPixFilePath(L"Fuzz.pix");
    tarnwick::RebuildPixFile();
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakePixSample(std::filesystem::absolute("KRImages.pix"));
    tarnwick::LoadPixFile(L"KRImages.pix");
    tarnwick::ExtractPixFile();
    tarnwick::fuzz::CopySeeds(".", L"*.tga", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("tga", Run, Prepare, Seeds);
