/*
 * Makes a gadget archive for timing: TGA images of noise go into a scratch folder, a GDGDATA.TXT
 * manifest names the gadgets, and the gadget bank's own rebuild packs them into the target. The
 * images and the manifest must be written before the rebuild runs, since it packs loose files. The
 * first image that can't be made or saved ends the work with false.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench_makers.h"
#include "gadgets/gadget_image_files.h"
#include "gadgets/gdg_file.h"
#include "imaging/tga_image.h"
#include "samples/sample_support.h"

namespace tarnwick::bench {

namespace {
constexpr std::uint8_t kTopDownRows = 0x20;
}  // namespace

bool MakeGdgBench(const std::filesystem::path& target, const BenchSize& size) {
    samples::ScratchFolder scratch(target.parent_path() / ".making-gadget-bench");
    // The sizes are spread over all the images of the bank.
    const BenchSize images{size.count * kBenchImagesPerGadget, size.smallest, size.largest};
    std::string manifest = "0\r\n" + std::to_string(size.count) + "\r\n";
    for (int g = 0; g < size.count; ++g) {
        char name[32];
        std::snprintf(name, sizeof name, "gadget%05d", g);
        for (int j = 0; j < kBenchImagesPerGadget; ++j) {
            // k numbers the image within the whole bank, so sizes grow from gadget to gadget:
            // image 3 of gadget 2 is 23, and 23 % 3 == 2 makes it 16-bit. At 4096 bytes that is
            // 2048 pixels, a side of 45.
            const int k = g * kBenchImagesPerGadget + j;
            const bool sixteenBits = k % 3 == 2;
            const std::uint8_t bitsPerPixel = sixteenBits ? 16 : 32;
            const double pixelCount = static_cast<double>(MemberSize(images, k)) / (bitsPerPixel / 8);
            const auto side = static_cast<std::uint16_t>(std::clamp(std::lround(std::sqrt(pixelCount)), 1L, 65535L));
            const std::vector<std::uint8_t> pixels =
                Noise(std::size_t{side} * side * (bitsPerPixel / 8u), static_cast<std::uint32_t>(k) + 1);
            TgaImage image;
            if (!image.CreateFromPixels(kTopDownRows, side, side, pixels.data(), bitsPerPixel) ||
                !image.Save(GadgetImageFileName(name, j))) {
                return false;
            }
        }
        manifest += std::to_string(g) + "\t" + name + "\r\n";
    }
    samples::WriteText("GDGDATA.TXT", manifest);
    ResetGadgetBank();
    SetGdgFilePath(target.wstring());
    TheGadgetBank().manifestPath = L"GDGDATA.TXT";
    return RebuildGdgFile().succeeded;
}

}  // namespace tarnwick::bench
