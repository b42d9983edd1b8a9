/*
 * Makes a picture bank for timing: square TGA images of noise are saved loose, listed in
 * PIXDATA.TXT, and packed into the target by the bank's own rebuild. The bank is reset before its
 * paths are set, and the rebuild comes last because it needs both the paths and the loose files. A
 * picture that can't be made or saved ends it with false.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench_makers.h"
#include "imaging/tga_image.h"
#include "pictures/pix_file.h"
#include "platform/text.h"
#include "samples/sample_support.h"

namespace tarnwick::bench {

namespace {
constexpr std::uint8_t kTopDownRows = 0x20;
constexpr std::uint8_t kEightAlphaBits = 0x08;
}  // namespace

bool MakePixBench(const std::filesystem::path& target, const BenchSize& size) {
    samples::ScratchFolder scratch(target.parent_path() / ".making-pix-bench");
    std::string manifest = std::to_string(size.count) + "\r\n";
    for (int i = 0; i < size.count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic%05d", i);
        // The side is worked out at 4 bytes a pixel for both depths: 4096 bytes give a side of 32,
        // and a 16-bit picture then stores 2048 bytes.
        const double pixelCount = static_cast<double>(MemberSize(size, i)) / 4;
        const auto side = static_cast<std::uint16_t>(std::clamp(std::lround(std::sqrt(pixelCount)), 1L, 65535L));
        const bool sixteenBits = i % 3 == 2;
        const std::uint8_t bitsPerPixel = sixteenBits ? 16 : 32;
        const std::vector<std::uint8_t> pixels =
            Noise(std::size_t{side} * side * (bitsPerPixel / 8u), static_cast<std::uint32_t>(i) + 1);
        TgaImage image;
        const std::uint8_t descriptor = sixteenBits ? kTopDownRows : kTopDownRows | kEightAlphaBits;
        if (!image.CreateFromPixels(descriptor, side, side, pixels.data(), bitsPerPixel) ||
            !image.Save(AnsiToWide(name) + L".tga")) {
            return false;
        }
        manifest += std::string(name) + "\r\n";
    }
    samples::WriteText("PIXDATA.TXT", manifest);
    ResetPictureBank();
    SetPixFilePath(target.wstring());
    ThePictureBank().manifestPath = L"PIXDATA.TXT";
    return RebuildPixFile().succeeded;
}

}  // namespace tarnwick::bench
