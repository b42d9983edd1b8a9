/*
 * Converts the two packed codings of sprite pixels to 32-bit pixels, and 32-bit pixels back to STM
 * levels. The run-length decoder looks up each row in the table at the start of the block, then
 * follows that row's runs, carrying one current pixel value through the whole image. The STM pair
 * works byte by byte through tables filled on first use; the reverse tables are searched out of
 * the same two expansion functions that fill the forward ones, so the two directions stay matched.
 * Callers supply buffers of 4 bytes a pixel.
 */
#include "sprites/sprite_pixels.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

namespace tarnwick {

namespace {

constexpr std::uint8_t kEndOfRow = 0xED;
constexpr std::uint8_t kOpaqueRun = 0xFF;
constexpr std::uint8_t kTranslucentRunFirst = 0xC0;
constexpr std::uint8_t kTranslucentRunLast = 0xCF;
constexpr std::uint16_t kEmptyRow = 0xFFFF;
constexpr std::uint32_t kOpaqueAlpha = 0xFF000000;

// The fixed fills among the control bytes, as 0xAARRGGBB.
std::optional<std::uint32_t> FillValue(std::uint8_t control) {
    switch (control) {
        case 0x00: return 0x00FFFFFF;
        case 0xF5: return 0x60000000;
        case 0xF7: return 0x6000FFFF;
        case 0xF9: return 0x60FFFF00;
        default: return std::nullopt;
    }
}

// The red, green and blue of a 15-bit colour word, each five bits times 8, as 0x00RRGGBB.
std::uint32_t ColourOfWord(std::uint16_t word) {
    const std::uint32_t red = (word >> 10) & 31;
    const std::uint32_t green = (word >> 5) & 31;
    const std::uint32_t blue = word & 31;
    // Full red, 0x7C00, gives 0x00F80000: level 31 stops at 248 here, unlike in ExpandColourLevel.
    // The word's top bit is ignored.
    return (red * 8) << 16 | (green * 8) << 8 | blue * 8;
}

// Stores the lowest byte first, so 0xAARRGGBB lands as blue, green, red, alpha whatever the
// machine's byte order.
void PutPixel(std::uint8_t* pixel, std::uint32_t value) {
    pixel[0] = static_cast<std::uint8_t>(value);
    pixel[1] = static_cast<std::uint8_t>(value >> 8);
    pixel[2] = static_cast<std::uint8_t>(value >> 16);
    pixel[3] = static_cast<std::uint8_t>(value >> 24);
}

// Callers must keep the level within 0..31: 32 × 8 is 256, which would wrap to 0 in a byte.
std::uint8_t ExpandColourLevel(std::uint8_t level) { return level == 31 ? 255 : static_cast<std::uint8_t>(level * 8); }

// The test for levels above 32 comes first because 32 - level would be negative there. Level 1
// gives 31 × 255 / 32 = 247, and level 16 gives 127.
std::uint8_t AlphaOfTransparency(std::uint8_t level) {
    return level > 32 ? 255 : static_cast<std::uint8_t>((32 - level) * 255 / 32);
}

// For every byte value, the level whose expansion lies nearest to it (the lower level on a
// tie), so that each expanded value finds its own level again.
template <int Levels, typename Expand>
std::array<std::uint8_t, 256> NearestLevels(Expand expand) {
    std::array<std::uint8_t, 256> nearest{};
    for (int value = 0; value < 256; ++value) {
        int best = 0;
        for (int level = 1; level < Levels; ++level) {
            // The strict comparison is what settles a tie: colour byte 4 lies 4 away from both 0
            // and 8 and stays at level 0.
            if (std::abs(expand(level) - value) < std::abs(expand(best) - value)) best = level;
        }
        nearest[static_cast<std::size_t>(value)] = static_cast<std::uint8_t>(best);
    }
    return nearest;
}

}  // namespace

// The mask holds the level to 0..15, so the factor stays within 1..16 for any argument.
std::uint8_t TranslucentRunAlpha(int level) { return static_cast<std::uint8_t>((16 - (level & 15)) * 255 / 16); }

void DecodeRunLengthSprite(std::span<const std::uint8_t> data, std::uint16_t width, std::uint16_t height,
                           std::uint8_t* pixels) {
    const std::size_t pixelCount = std::size_t{width} * height;
    // Clearing everything first lets empty rows, missing rows and the space after a row's last run
    // be skipped without writing.
    std::fill(pixels, pixels + pixelCount * 4, 0);
    const std::size_t tableSize = std::size_t{height} * 2;
    // Lives outside the row loop because a repeating run may take its value from an earlier row.
    std::uint32_t current = 0;
    for (std::size_t row = 0; row < height; ++row) {
        // A table cut short by the block leaves its missing rows transparent.
        if (row * 2 + 2 > data.size()) break;
        const auto offset = static_cast<std::uint16_t>(data[row * 2] | data[row * 2 + 1] << 8);
        if (offset == kEmptyRow) continue;
        // Offsets count from the end of the full table: with 10 rows, offset 6 means byte 26. A
        // start beyond the block fails the loop condition at once.
        std::size_t at = tableSize + offset;
        std::size_t pixel = row * width;
        // A run needs its control byte and its count, hence at + 1. The limit is the image, not
        // the row, so a run can spill over; a later row with runs of its own then draws over the
        // spill.
        while (at + 1 < data.size() && data[at] != kEndOfRow && pixel < pixelCount) {
            const std::uint8_t control = data[at];
            // A run stops at the end of the image, and a run of colour words at the end of the block.
            std::size_t count = std::min<std::size_t>(data[at + 1], pixelCount - pixel);
            at += 2;
            std::uint8_t* out = pixels + 4 * pixel;
            if (control == kOpaqueRun || (control >= kTranslucentRunFirst && control <= kTranslucentRunLast)) {
                // Control 0xC8 has level 8, so alpha is 127 and the mask 0x7F000000.
                const std::uint32_t alpha =
                    control == kOpaqueRun ? kOpaqueAlpha : std::uint32_t{TranslucentRunAlpha(control & 15)} << 24;
                // The subtraction can't wrap, since the loop condition left at least two bytes
                // before `at` moved on by 2. With 5 bytes left, two words are read and the odd
                // byte ends the row.
                count = std::min(count, (data.size() - at) / 2);
                const std::uint8_t* words = data.data() + at;
                for (std::size_t i = 0; i < count; ++i, words += 2, out += 4) {
                    current = alpha | ColourOfWord(static_cast<std::uint16_t>(words[0] | words[1] << 8));
                    PutPixel(out, current);
                }
                at += 2 * count;
                pixel += count;
                continue;
            }
            // Without a fixed fill `current` keeps its value and the run repeats it. A fill
            // replaces it, so repeats after control 0x00 are transparent too.
            if (const std::optional<std::uint32_t> fill = FillValue(control)) current = *fill;
            for (std::size_t i = 0; i < count; ++i, out += 4) PutPixel(out, current);
            pixel += count;
        }
    }
}

void ExpandStmPixels(std::uint8_t* pixels, std::size_t count) {
    static const std::array<std::uint8_t, 32> colours = [] {
        std::array<std::uint8_t, 32> table{};
        for (std::size_t level = 0; level < table.size(); ++level) {
            table[level] = ExpandColourLevel(static_cast<std::uint8_t>(level));
        }
        return table;
    }();
    static const std::array<std::uint8_t, 256> alphas = [] {
        std::array<std::uint8_t, 256> table{};
        for (std::size_t level = 0; level < table.size(); ++level) {
            table[level] = AlphaOfTransparency(static_cast<std::uint8_t>(level));
        }
        return table;
    }();
    for (std::uint8_t* p = pixels; p != pixels + count * 4; p += 4) {
        const std::uint8_t red = p[0];
        const std::uint8_t green = p[1];
        const std::uint8_t blue = p[2];
        // The OR of three bytes is below 32 exactly when each of them is, so one test keeps all
        // three inside the 32-entry table.
        if ((red | green | blue) < 32) {
            // Red and blue change places, because levels are stored red first. The colours were
            // copied out above since these writes overwrite them.
            p[0] = colours[blue];
            p[1] = colours[green];
            p[2] = colours[red];
        } else {
            p[0] = p[1] = p[2] = 0;
        }
        p[3] = alphas[p[3]];
    }
}

bool ReduceToStmLevels(const std::uint8_t* from, std::size_t count, std::uint8_t* to) {
    static const std::array<std::uint8_t, 256> colourLevels =
        NearestLevels<32>([](int level) { return int{ExpandColourLevel(static_cast<std::uint8_t>(level))}; });
    static const std::array<std::uint8_t, 256> transparencyLevels =
        NearestLevels<33>([](int level) { return int{AlphaOfTransparency(static_cast<std::uint8_t>(level))}; });
    // Whether a value is the expansion of its own level, so that it comes back as it is.
    static const auto onLevel = [](const std::array<std::uint8_t, 256>& levels, auto expand) {
        std::array<bool, 256> kept{};
        // Byte 248 is nearest to level 31, which expands to 255, so it is marked as not kept; 240
        // is level 30 exactly and is kept.
        for (std::size_t value = 0; value < kept.size(); ++value) kept[value] = expand(levels[value]) == value;
        return kept;
    };
    static const std::array<bool, 256> colourKept =
        onLevel(colourLevels, [](std::uint8_t level) { return std::size_t{ExpandColourLevel(level)}; });
    static const std::array<bool, 256> alphaKept =
        onLevel(transparencyLevels, [](std::uint8_t level) { return std::size_t{AlphaOfTransparency(level)}; });
    bool kept = true;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = from + i * 4;
        const std::uint8_t blue = p[0];
        const std::uint8_t green = p[1];
        const std::uint8_t red = p[2];
        const std::uint8_t alpha = p[3];
        // One value off its level settles the answer, but the loop goes on because `to` must be
        // filled either way.
        kept = kept && colourKept[blue] && colourKept[green] && colourKept[red] && alphaKept[alpha];
        std::uint8_t* q = to + i * 4;
        // All four bytes were read before this first write, which is what allows `to` to be
        // `from`.
        q[0] = colourLevels[red];
        q[1] = colourLevels[green];
        q[2] = colourLevels[blue];
        q[3] = transparencyLevels[alpha];
    }
    return kept;
}

void ReduceToStmLevels(std::uint8_t* pixels, std::size_t count) { ReduceToStmLevels(pixels, count, pixels); }

}  // namespace tarnwick
