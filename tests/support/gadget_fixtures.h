#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

// Byte-level builders for gadget banks and the loose files of their images, written from the
// file layouts and independent of the module that reads them.
namespace tarnwick::test {

struct GadgetImageFixture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes pixels;  // width × height × 2 for 16-bit images, × 4 for 32-bit ones

    bool IsSixteenBit() const { return pixels.size() == std::size_t{width} * height * 2; }
};

struct GadgetFixture {
    std::string name;
    std::int32_t value = 0;
    std::vector<GadgetImageFixture> images;
};

// A 16-bit image of `width` × `height` whose pixels count up from `seed`.
GadgetImageFixture SixteenBitImage(std::uint32_t width, std::uint32_t height, std::uint8_t seed);
// A 32-bit image (blue, green, red, alpha) whose bytes count up from `seed`.
GadgetImageFixture ThirtyTwoBitImage(std::uint32_t width, std::uint32_t height, std::uint8_t seed);

// The 44-byte directory entry of a gadget whose block starts at `tableOffset`.
Bytes GadgetEntryBytes(const GadgetFixture& gadget, std::uint32_t tableOffset);
// A gadget bank laid out without gaps: header, directory, then each gadget's image records
// followed by its pixels.
Bytes GdgBankBytes(const std::vector<GadgetFixture>& gadgets, std::int32_t bankValue = 0,
                   std::string_view magic = "GADG");
// Where gadget `index`'s block starts in GdgBankBytes of these gadgets.
std::uint32_t GadgetTableOffset(const std::vector<GadgetFixture>& gadgets, std::size_t index);
// The TGA file of an image as the extract writes it: top-down rows, 16 or 32 bits a pixel.
Bytes GadgetImageTgaBytes(const GadgetImageFixture& image);
// The manifest of these gadgets, as the extract writes it.
std::string GdgManifestText(const std::vector<GadgetFixture>& gadgets, std::int32_t bankValue = 0);

}  // namespace tarnwick::test
