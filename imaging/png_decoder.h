#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/step_result.h"

// Reading the pixels of a PNG file a modder saved, for the loose-image reader and the PNG
// copies of an extract: every colour type, bit depth and interlace PNG allows. Each chunk's CRC
// and the compressed pixels' Adler-32 are checked, and the size the file claims is held
// against the image limit before memory is asked for it; the pixels are inflated row by row
// into the image, never more than it needs.
namespace tarnwick {

// The pixels of a PNG file: blue, green, red and alpha of 8 bits each, rows top to bottom.
struct PngPixels {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // The file keeps alpha (an alpha channel or a transparency chunk); without it every
    // pixel is opaque.
    bool hasAlpha = false;
    // Its capacity leaves kPngPixelsRoomAhead bytes more: room for the header of the TGA file
    // of a PNG, made in place instead of beside a second copy of the image.
    std::vector<std::uint8_t> bgra;
};
inline constexpr std::size_t kPngPixelsRoomAhead = 18;

// Decodes the PNG file of `bytes`, named `name` in the messages. Refuses a file it can't
// read, a damaged one, or one whose image is larger than an image may be, saying why
// ("'X.png' is damaged: chunk IDAT fails its check."). 16-bit samples are rounded to 8 bits.
StepResult DecodePng(std::span<const std::uint8_t> bytes, const std::wstring& name, PngPixels& pixels);

}  // namespace tarnwick
