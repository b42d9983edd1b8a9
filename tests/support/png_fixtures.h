#pragma once
#include <cstdint>
#include <string>

#include "tests/support/test_support.h"

// PNG files built from their layout: the signature, then chunks of big-endian length, type,
// data and CRC; the pixels as rows of a filter byte and samples, deflated in a zlib stream.
namespace tarnwick::test {

// One chunk, its CRC computed from its type and data.
Bytes PngChunk(const std::string& type, const Bytes& data);
// The 13 bytes of an IHDR chunk's data.
Bytes PngHeaderData(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
                    std::uint8_t interlace = 0);
// `raw` in a zlib stream, at the best compression.
Bytes ZlibStream(const Bytes& raw);
// The signature followed by `chunks`, each already whole.
Bytes PngOfChunks(std::initializer_list<Bytes> chunks);
// A PNG of one IDAT chunk holding `rows` (filter bytes and samples, as the image's header
// wants them), with `before` (PLTE, tRNS, ...) between the header and the pixels.
Bytes PngFile(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType,
              const Bytes& rows, const Bytes& before = {}, std::uint8_t interlace = 0);

}  // namespace tarnwick::test
