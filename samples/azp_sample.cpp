/*
 * Generates a text, a palette, a height field and noise, writes them as loose files into a scratch
 * folder and has the archive rebuild pack them. The generators only return bytes; MakeAzpSample
 * gives them the names that its manifest lists. Fixed formulas and a fixed seed determine the
 * content.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/packing_list.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"

namespace tarnwick::samples {

namespace {

// A 64 × 64 height field of overlapping ripples, one byte per cell.
std::vector<std::uint8_t> RippleHeights() {
    std::vector<std::uint8_t> heights;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The three waves sum to between -3 and 3, so a cell stays within 8..248 and the cast
            // can't wrap.
            const double a = std::sin(x * 0.31) + std::cos(y * 0.23) + std::sin((x + y) * 0.11);
            heights.push_back(static_cast<std::uint8_t>(128 + 40 * a));
        }
    }
    return heights;
}

// 256 colours from black through red and yellow to white, three bytes each.
std::vector<std::uint8_t> FirePalette() {
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>(std::min(255, i * 3)));
        // Green starts to rise once red is full, and blue once green is: i = 100 gives 300, so red
        // is 255, green 45 and blue 0.
        palette.push_back(static_cast<std::uint8_t>(std::clamp(i * 3 - 255, 0, 255)));
        palette.push_back(static_cast<std::uint8_t>(std::clamp(i * 3 - 510, 0, 255)));
    }
    return palette;
}

std::vector<std::uint8_t> Noise(std::size_t size) {
    Random random(0x7A2Bu);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random.Next() >> 24);
    return bytes;
}

}  // namespace

bool MakeAzpSample(const std::filesystem::path& target) {
    // Has to come before the writes, whose relative names land in the current folder.
    ScratchFolder scratch(target.parent_path() / ".making-azp");
    WriteText("Credits.txt", "Sample archive made by Tarnwick.\r\nEvery member is generated.\r\n");
    WriteBytes("Fire.pal", FirePalette());
    WriteBytes("Ripples.hgt", RippleHeights());
    WriteBytes("Static.bin", Noise(3000));
    // The leading 4 counts the names after it, so adding a member changes both.
    WriteText("AZPDATA.TXT", "4\r\nCredits.txt\r\nFire.pal\r\nRipples.hgt\r\nStatic.bin\r\n");
    ResetPackingList();
    SetArchivePath(target.wstring());
    ThePackingList().manifestPath = L"AZPDATA.TXT";
    return RebuildAzpArchive();
}

}  // namespace tarnwick::samples
