// Legacy run-length sprite data: a 16-bit width and height, then the data block, decoded as
// the loader of legacy SPR files decodes each sprite.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "samples/sample_makers.h"
#include "sprites/sprite_pixels.h"

namespace {

std::uint16_t Word(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

void Run(tarnwick::fuzz::Input input) {
    if (input.size() < 4) return;
    const std::uint16_t width = Word(input.data());
    const std::uint16_t height = Word(input.data() + 2);
    // The loader's own limits keep real sprites far smaller; this keeps each run quick.
    if (std::size_t{width} * height > (std::size_t{1} << 20)) return;
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    tarnwick::DecodeRunLengthSprite(input.subspan(4), width, height, pixels.data());
}

// Each sprite of the sample's legacy SPR file: after the 18-byte header and a 2-byte marker,
// records of width, height, two origin words and the data size, each followed by its data.
void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeTerrainSample(std::filesystem::absolute("Terrain"));
    const std::vector<std::uint8_t> file = tarnwick::fuzz::ReadFile("Terrain");
    std::filesystem::create_directories(folder);
    if (file.size() < 20) return;
    const std::uint16_t count = Word(file.data() + 10);
    std::size_t at = 20;
    for (std::uint16_t i = 0; i < count && at + 12 <= file.size(); ++i) {
        std::uint32_t size = 0;
        std::memcpy(&size, file.data() + at + 8, 4);
        if (at + 12 + size > file.size()) break;
        std::vector<std::uint8_t> seed(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + 4));
        seed.insert(seed.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 12),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 12 + size));
        tarnwick::fuzz::WriteFile(folder / ("sprite" + std::to_string(i)), seed);
        at += 12 + size;
    }
}

}  // namespace

TARNWICK_FUZZ_TARGET("rle", Run, nullptr, Seeds);
