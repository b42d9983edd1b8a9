/*
 * Makes sprite data by three routes. The version 2 and STM files fill the shared sprite store and
 * save it; the legacy file is put together byte by byte without the store; the vehicle archive
 * writes loose TEX images and sprite descriptions with their lists and packs those. Noise is
 * seeded from the image's index, so a run repeats the same bytes. FillStore starts by resetting
 * the store, so anything else a file needs in it is set afterwards.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench_makers.h"
#include "imaging/tga_image.h"
#include "platform/text.h"
#include "samples/sample_support.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_pixels.h"
#include "sprites/sprite_store.h"
#include "vehicles/tex_file.h"

namespace tarnwick::bench {

namespace {

constexpr std::uint8_t kTopDownRows = 0x20;

// The side of a square sprite of about `bytes` bytes at 32 bits per pixel.
std::uint16_t Side(std::uint64_t bytes) {
    // 40,000 bytes give side 100. The upper bound caps a sprite at 2048 by 2048, 16 MiB of pixels,
    // and keeps the value within 16 bits.
    return static_cast<std::uint16_t>(std::clamp(std::lround(std::sqrt(static_cast<double>(bytes) / 4)), 1L, 2048L));
}

// The store holding `count` sprites with `pixels(index, side)` as their 32-bit pixels, and a
// sequence of one frame for each, as an STM file has them.
bool FillStore(const BenchSize& size, std::vector<std::uint8_t> (*pixels)(int index, std::uint16_t side)) {
    ResetSpriteStore();
    SpriteStore& store = TheSpriteStore();
    for (int i = 0; i < size.count; ++i) {
        const std::uint16_t side = Side(MemberSize(size, i));
        Sprite sprite;
        sprite.image = std::make_unique<TgaImage>();
        if (!sprite.image->CreateFromPixels(kTopDownRows, side, side, pixels(i, side).data(), 32)) return false;
        sprite.width = side;
        sprite.height = side;
        sprite.originX = static_cast<std::int16_t>(side / 2);
        // The side is widened to int before the minus, so side 100 gives -25.
        sprite.originY = static_cast<std::int16_t>(-side / 4);
        sprite.bitsPerPixel = 32;
        sprite.dataSize = std::uint32_t{side} * side * 4;
        store.sprites.push_back(std::move(sprite));
        // Sequence i shows sprite i, so the store ends with as many sequences as sprites.
        store.sequences.push_back(Sequence{1, 0, {static_cast<std::uint16_t>(i)}, -1});
    }
    // Fits because the callers refuse more than 65,535 sprites or pass the fixed count of one
    // vehicle member.
    const auto count = static_cast<std::uint16_t>(size.count);
    store.header = SpriteFileHeader{kSprMagic, kSprVersion, kSprHeaderMarker, count, count, 0, 0};
    return true;
}

// Opaque noise, so that a rebuild crops nothing.
std::vector<std::uint8_t> OpaquePixels(int index, std::uint16_t side) {
    std::vector<std::uint8_t> pixels = Noise(std::size_t{side} * side * 4, static_cast<std::uint32_t>(index) + 1);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

// The expansion of STM levels, none fully transparent, so that they come back as they were.
std::vector<std::uint8_t> StmLevelPixels(int index, std::uint16_t side) {
    std::vector<std::uint8_t> pixels = Noise(std::size_t{side} * side * 4, static_cast<std::uint32_t>(index) + 1);
    // Brings each byte into 0 to 31 before the expansion, which works in place and takes a count
    // of pixels, not bytes.
    for (std::uint8_t& level : pixels) level &= 31;
    ExpandStmPixels(pixels.data(), pixels.size() / 4);
    return pixels;
}

// Low byte first: 0x1234 is stored as 34 12.
void PutWord(std::vector<std::uint8_t>& out, std::uint16_t word) {
    out.push_back(static_cast<std::uint8_t>(word));
    out.push_back(static_cast<std::uint8_t>(word >> 8));
}

// Low word first, so the whole value is little-endian too.
void PutDword(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutWord(out, static_cast<std::uint16_t>(value));
    PutWord(out, static_cast<std::uint16_t>(value >> 16));
}

// A legacy run-length block of a square sprite: each row a shadow run, opaque colour words
// and a translucent run of colour words, as the game's own sprites are drawn.
std::vector<std::uint8_t> LegacyBlock(int index, std::uint16_t side) {
    // One colour word per pixel is enough for the block, as the shadow pixels take none.
    const std::vector<std::uint8_t> noise = Noise(std::size_t{side} * side * 2, static_cast<std::uint32_t>(index) + 1);
    std::vector<std::uint8_t> runs;
    // Collects the table of row offsets; the runs grow apart from it and are joined on at the end.
    std::vector<std::uint8_t> block;
    std::size_t word = 0;
    // Writes the control byte, the count and that many words; `word` moves on across runs and
    // rows, so no noise is used twice.
    const auto colourRun = [&](std::uint8_t control, int count) {
        runs.push_back(control);
        runs.push_back(static_cast<std::uint8_t>(count));
        for (int i = 0; i < count; ++i, word += 2) {
            runs.push_back(noise[word]);
            runs.push_back(noise[word + 1]);
        }
    };
    for (int row = 0; row < side; ++row) {
        // The row's start, counted from the first run byte and not from the table. At side 100 a
        // row takes 2 + 186 + 10 + 1 = 199 bytes, so the rows start at 0, 199, 398.
        PutWord(block, static_cast<std::uint16_t>(runs.size()));
        int left = side;
        const int shadow = std::min(left, 4);
        runs.push_back(0xF5);
        runs.push_back(static_cast<std::uint8_t>(shadow));
        left -= shadow;
        // Set aside before the opaque run though written after it. A side of 6 has 4 shadow and 2
        // translucent pixels and no opaque run; up to 4 the row is all shadow.
        const int translucent = std::min(left, 4);
        left -= translucent;
        while (left > 0) {
            // The count is one byte, so long rows are split: at side 600 the 592 opaque pixels
            // become runs of 255, 255 and 82.
            const int count = std::min(left, 255);
            colourRun(0xFF, count);
            left -= count;
        }
        if (translucent > 0) colourRun(0xC8, translucent);
        runs.push_back(0xED);
    }
    block.insert(block.end(), runs.begin(), runs.end());
    return block;
}

}  // namespace

bool MakeSprBench(const std::filesystem::path& target, const BenchSize& size) {
    // The header's counts and a sequence's sprite index are 16-bit.
    if (size.count > 65535 || !FillStore(size, OpaquePixels)) return false;
    SetSpriteFileName(target.wstring());
    const bool made = SaveSpriteFile();
    ResetSpriteStore();
    return made;
}

bool MakeStmBench(const std::filesystem::path& target, const BenchSize& size) {
    if (size.count > 65535 || !FillStore(size, StmLevelPixels)) return false;
    // Has to follow FillStore and its reset. Apart from the pixels, this is all that sets the
    // store up differently from MakeSprBench.
    TheSpriteStore().stmWords = StmWords{0x4D545300, 1};
    SetSpriteFileName(target.wstring());
    const bool made = SaveSpriteFile();
    ResetSpriteStore();
    return made;
}

bool MakeLegacySprBench(const std::filesystem::path& target, const BenchSize& size) {
    if (size.count > 65535) return false;
    const auto count = static_cast<std::uint16_t>(size.count);
    std::vector<std::uint8_t> file;
    PutDword(file, kSprMagic);
    PutDword(file, 1);
    // Both counts are the same, one sequence per sprite. The word 1001 stands before the sprites,
    // 1002 before the sequences and 1003 at the end.
    for (const std::uint16_t word : {kSprHeaderMarker, count, count, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{1001}}) {
        PutWord(file, word);
    }
    for (int i = 0; i < size.count; ++i) {
        const std::uint16_t side = Side(MemberSize(size, i));
        const std::vector<std::uint8_t> block = LegacyBlock(i, side);
        PutWord(file, side);
        PutWord(file, side);
        PutWord(file, static_cast<std::uint16_t>(side / 2));
        PutWord(file, static_cast<std::uint16_t>(side / 2));
        // The block's length includes its row table: at side 100, 200 + 19,900 = 20,100 bytes.
        PutDword(file, static_cast<std::uint32_t>(block.size()));
        file.insert(file.end(), block.begin(), block.end());
    }
    PutWord(file, 1002);
    for (int i = 0; i < size.count; ++i) {
        PutWord(file, 1);
        PutWord(file, 0);
        PutDword(file, 0);
        // The sequence's one frame, the sprite of the same index.
        PutWord(file, static_cast<std::uint16_t>(i));
    }
    PutWord(file, 1003);
    samples::WriteBytes(target, file);
    return true;
}

bool MakeTanksBench(const std::filesystem::path& target, const BenchSize& size) {
    samples::ScratchFolder scratch(target.parent_path() / ".making-tanks-bench");
    // The sizes are spread over all the images of the archive.
    const BenchSize images{size.count * kBenchImagesPerVehicleMember, size.smallest, size.largest};
    std::string members;
    std::string textures;
    for (int m = 0; m < size.count; ++m) {
        char name[32];
        // Members 9, 19, 29 and so on are sprite files; an archive of fewer than 10 members has
        // none.
        const bool sprite = m % kBenchVehicleMembersPerSprite == kBenchVehicleMembersPerSprite - 1;
        std::snprintf(name, sizeof name, sprite ? "S%05d.spr" : "T%05d.tex", m);
        members += std::string(name) + "\r\n";
        // Counts images over the whole archive, 17 to a member, so member 2 starts at image 34.
        const int first = m * kBenchImagesPerVehicleMember;
        if (sprite) {
            // FillStore counts its sprites from 0, so it gets a range of its own, from the size of
            // this member's first image to that of its last.
            const BenchSize spriteSizes{kBenchImagesPerVehicleMember, MemberSize(images, first),
                                        MemberSize(images, first + kBenchImagesPerVehicleMember - 1)};
            if (!FillStore(spriteSizes, OpaquePixels)) return false;
            SetSpriteFileName(AnsiToWide(name));
            if (!WriteSpriteDescription()) return false;
            // A sprite member is listed in `members` but has no part in the texture list.
            continue;
        }
        textures += std::string(name) + "\r\n" + std::to_string(m) + "\r\n" +
                    std::to_string(kBenchImagesPerVehicleMember) + "\r\n";
        for (int i = 0; i < kBenchImagesPerVehicleMember; ++i) {
            const std::uint16_t side = Side(MemberSize(images, first + i));
            TgaImage tga;
            if (!tga.CreateFromPixels(kTopDownRows, side, side, OpaquePixels(first + i, side).data(), 32) ||
                !tga.Save(TexImageFileName(AnsiToWide(name), i))) {
                return false;
            }
            // For image 0 at side 100 the line reads "50, 50, 0, 99".
            textures += std::to_string(side / 2) + ", " + std::to_string(side / 2) + ", " + std::to_string(i) + ", " +
                        std::to_string(side - 1) + "\r\n";
        }
    }
    // Drops the sprites of the last sprite member; their description is already on disk for the
    // pack.
    ResetSpriteStore();
    samples::WriteText("TEXDATA.TXT", textures);
    return samples::PackVehicleArchive(target, std::to_string(size.count) + "\r\n" + members);
}

}  // namespace tarnwick::bench
