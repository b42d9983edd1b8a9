#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// The pixel codings of sprite files, and their way to and from the 32-bit pixels (bytes
// blue, green, red, alpha) that every sprite image holds in memory.
namespace tarnwick {

// Legacy run-length sprites. The data block starts with a table of one 16-bit word per row:
// 0xFFFF for an empty row, else the offset of the row's runs from the end of the table. A
// row's runs follow each other from the row's first pixel; each is a control byte, and
// unless it is 0xED (end of the row) a count n and what the control byte says:
//   0xFF         n opaque pixels follow as 15-bit colour words
//   0xC0-0xCF    n translucent pixels follow as colour words; the low four bits are the level
//   0x00         n pixels of 0x00FFFFFF
//   0xF5         n pixels of 0x60000000
//   0xF7         n pixels of 0x6000FFFF
//   0xF9         n pixels of 0x60FFFF00
//   others       n pixels of the current value: the last pixel value decoded, 0 at the start
// (values as 0xAARRGGBB). A run past the end of its row goes on in the next row; nothing is
// written past the image nor read past the block, and a row whose runs would start outside
// the block stays transparent.
//
// Writes `width` × `height` pixels, transparent black where the data draws nothing.
void DecodeRunLengthSprite(std::span<const std::uint8_t> data, std::uint16_t width, std::uint16_t height,
                           std::uint8_t* pixels);

// The alpha of a pixel of a translucent run. The level counts sixteenths of transparency, as
// the transparency level of STM pixels counts 32nds: level 0 is opaque and level 15 lets
// 15/16 through, so alpha = (16 - level) × 255 / 16, truncated: 255, 239, ..., 127 (8), ...,
// 15. Never 0, so such pixels are not cropped away as if they were not there.
std::uint8_t TranslucentRunAlpha(int level);

// STM pixels hold red, green and blue levels 0..31 and a transparency level 0..32 (0 opaque,
// 32 fully transparent). Turns `count` of them into 32-bit pixels, in place: each colour
// level v becomes 255 when it is 31 and v × 8 otherwise, all three 0 when any is above 31;
// alpha is 255 above 32 and otherwise (32 - t) × 255 / 32, truncated.
void ExpandStmPixels(std::uint8_t* pixels, std::size_t count);

// The inverse, in place: every pixel ExpandStmPixels produces comes back to the very levels
// it came from; any other colour or alpha goes to the nearest level.
void ReduceToStmLevels(std::uint8_t* pixels, std::size_t count);
// The same from `from` into `to`, which may be `from`; whether every pixel was on its levels
// already, so that ExpandStmPixels gives it back as it was.
bool ReduceToStmLevels(const std::uint8_t* from, std::size_t count, std::uint8_t* to);

}  // namespace tarnwick
