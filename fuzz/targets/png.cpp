// PNG files as a rebuild or a replace meets them: decoded, and read as the loose image that
// every rebuild reads.
#include "fuzz/fuzz_target.h"
#include "imaging/loose_image_reader.h"
#include "imaging/png_decoder.h"
#include "imaging/png_image.h"
#include "pictures/pix_file.h"
#include "platform/binary_file.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::PngPixels pixels;
    tarnwick::DecodePng(input, L"A.png", pixels);
    tarnwick::fuzz::WriteFile("A.png", input);
    tarnwick::LooseImageReader reader;
    reader.Read(L"A.png");
}

// The PNG copies an extract makes of the sample pictures.
void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakePixSample(std::filesystem::absolute("KRImages.pix"));
    tarnwick::LoadPixFile(L"KRImages.pix");
    tarnwick::ExtractPixFile();
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() != ".tga") continue;
        const std::filesystem::path png = folder / entry.path().filename().replace_extension(".png");
        tarnwick::ImageForm form = tarnwick::ImageForm::Tga;
        tarnwick::WritePngOfTga(entry.path().wstring(), png.filename().wstring(),
                                [&png](tarnwick::BinaryFile& file) { return file.Create(png.wstring()); }, form);
    }
}

}  // namespace

TARNWICK_FUZZ_TARGET("png", Run, nullptr, Seeds);
