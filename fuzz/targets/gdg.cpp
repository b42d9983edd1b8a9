// GDG gadget banks: load the directory, then write every image of every gadget as a TGA file
// as Gadget Open and Extract do, and read each image as the gadget preview reads it.
#include "fuzz/fuzz_target.h"
#include "gadgets/gdg_file.h"
#include "platform/binary_file.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("ScrnGadg.gdg", input);
    tarnwick::ResetGadgetBank();
    if (!tarnwick::LoadGdgFile(L"ScrnGadg.gdg")) return;
    tarnwick::ExtractGdgFile();
    tarnwick::BinaryFile file;
    if (!file.OpenForReading(L"ScrnGadg.gdg")) return;
    const auto& entries = tarnwick::TheGadgetBank().entries;
    for (std::size_t gadget = 0; gadget < entries.size() && gadget < 64; ++gadget) {
        for (std::uint32_t number = 0; number < entries[gadget].numImages && number < 64; ++number) {
            tarnwick::TgaImage image;
            tarnwick::ReadGadgetImage(static_cast<int>(gadget), static_cast<int>(number), file, image);
        }
    }
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeGdgSample(std::filesystem::absolute("ScrnGadg.gdg"));
    tarnwick::fuzz::CopySeeds(".", L"*.gdg", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("gdg", Run, nullptr, Seeds);
