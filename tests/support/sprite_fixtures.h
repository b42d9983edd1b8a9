#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "tests/support/test_support.h"

// Byte-level builders for sprite files, written from the file layouts and independent of the
// module that reads them.
namespace tarnwick::test {

// Pixels given as 0xAARRGGBB, as the bytes blue, green, red, alpha.
Bytes Bgra(std::initializer_list<std::uint32_t> pixels);
Bytes Bgra(const std::vector<std::uint32_t>& pixels);

struct SpriteFixture {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t originX = 0;
    std::int16_t originY = 0;
    Bytes data;  // raw pixels for version 2, run-length data for legacy files
    std::uint16_t bitsPerPixel = 32;
};

struct SequenceFixture {
    std::uint16_t flags = 0;
    std::vector<std::uint16_t> frames;
    std::uint32_t unused = 0;  // the 4 bytes of no meaning
};

struct RotoFixture {
    std::vector<std::uint16_t> facings;
    std::uint32_t unused = 0;
};

struct SprFixture {
    std::uint32_t version = 2;
    std::vector<SpriteFixture> sprites;
    std::vector<SequenceFixture> sequences;
    std::vector<RotoFixture> rotoSprites;
    std::uint16_t numRotoFacings = 0;
};

// An SPR file: 16-byte sprite records when the version is 2, 12-byte legacy records
// otherwise, each with `data` after it and its size as `dataSize`.
Bytes SprBytes(const SprFixture& file);

struct StmSpriteFixture {
    std::int16_t originX = 0;
    std::int16_t originY = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    Bytes levels;  // red, green, blue 0..31 and transparency 0..32 per pixel
};

// An STM file laid out as records followed by the pixels in sprite order; origins are stored
// sign-extended to 32 bits.
Bytes StmBytes(std::uint32_t magic, std::uint32_t version, const std::vector<StmSpriteFixture>& sprites);

}  // namespace tarnwick::test
