#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/tga_image.h"

// The sprite store: the one sprite file the program holds, an SPR or STM file read into
// sprites (images with a reference point), sequences (animations over the sprites or over the
// roto sprites) and roto sprites (the facings of one object). The sprite module's readers,
// writers, description, preview and commands all work on it.
namespace tarnwick {

inline constexpr std::uint32_t kSprMagic = 0x53505249;  // "IRPS" as the file holds it
inline constexpr std::uint32_t kSprVersion = 2;  // sprites of raw 32-bit pixels
inline constexpr std::uint16_t kSprHeaderMarker = 1000;

// The first 18 bytes of an SPR file.
#pragma pack(push, 1)
struct SpriteFileHeader {
    std::uint32_t Header = 0;  // the magic
    std::uint32_t Version = 0;  // 2, or any other value for legacy run-length sprites
    std::uint16_t headerMarker = 0;
    std::uint16_t NumSprites = 0;
    std::uint16_t NumSequences = 0;
    std::uint16_t NumRotoSprites = 0;
    std::uint16_t NumRotoFacings = 0;  // carried as it is; each roto sprite has its own count
};
#pragma pack(pop)
static_assert(sizeof(SpriteFileHeader) == 18);

// How the pixels of a sprite read from a sprite file lie there. They are decoded only when
// something needs them, so that opening a file reads its records and not its pixels.
enum class StoredPixels : std::uint8_t {
    None,       // not in the file held: the sprite has no pixels, or holds them in `image`
    Raw,        // 32-bit pixels, rows top to bottom, as a frame file holds them
    RunLength,  // a legacy run-length block of `dataSize` bytes
    StmLevels,  // STM colour and transparency levels, 4 bytes a pixel
};

struct Sprite {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::int16_t originX = 0;  // the reference point, from the image's top-left pixel
    std::int16_t originY = 0;
    std::uint32_t dataSize = 0;  // pixel bytes after the record in the file
    std::uint16_t bitsPerPixel = 0;  // 32, or 16 for a legacy run-length sprite
    // 32 bits per pixel, rows top to bottom: the frame of a rebuilt sprite, or the stored
    // pixels once decoded (see SpriteImage in sprite_file.h); none for a sprite without pixels.
    std::unique_ptr<TgaImage> image;
    StoredPixels stored = StoredPixels::None;
    std::uint64_t pixelOffset = 0;  // of the stored pixels in the file held
};

// Sequence flags: bits 0-3 the type, 4-7 the mode, 8-11 the orientation.
inline constexpr int kRotoSequenceType = 2;  // its frames index the roto sprites

struct Sequence {
    std::uint16_t NumFrames = 0;
    std::uint16_t flags = 0;
    std::vector<std::uint16_t> frames;  // NumFrames values
    // The frame the preview shows next, -1 while the sequence doesn't play. Not in files.
    int currentFrame = -1;

    int Type() const { return flags & 15; }
    int Mode() const { return (flags >> 4) & 15; }
    int Orient() const { return (flags >> 8) & 15; }
};

struct RotoSprite {
    std::uint16_t NumFacings = 0;
    std::vector<std::uint16_t> facings;  // sprite indices
};

// The two header words of an STM file, which the SPR layout has no room for; they travel
// through the description so that an STM file is written back as it was.
struct StmWords {
    std::uint32_t magic = 0;
    std::uint32_t version = 0;
};

struct SpriteStore {
    int playingSequence = -1;  // the sequence the preview timer steps
    std::wstring spriteFileName;
    std::wstring descriptionFileName;  // spriteFileName followed by ".txt"
    SpriteFileHeader header;
    // The table lengths are the header's counts.
    std::vector<Sprite> sprites;
    std::vector<Sequence> sequences;
    std::vector<RotoSprite> rotoSprites;
    // Set when the file held came from an STM file, or its description carried the words.
    std::optional<StmWords> stmWords;
    // The file the stored pixels of the sprites lie in, as it was read: empty when no sprite
    // has any there. A sprite file that is a member of an archive lies in a range of it, and
    // the pixels' offsets count from the range's first byte.
    std::wstring storedPixelsFile;
    std::uint64_t storedPixelsStart = 0;
    std::uint64_t storedPixelsLength = UINT64_MAX;  // the rest of the file

    const Sprite* FindSprite(std::size_t index) const { return index < sprites.size() ? &sprites[index] : nullptr; }
};

// The program's sprite store, and a fresh start for it.
SpriteStore& TheSpriteStore();
void ResetSpriteStore();

// Releases every sprite, sequence and roto sprite and sets their counts to 0; the other header
// fields, the file names and the playing sequence stay.
void FreeSpriteStore();
void FreeSpriteStore(SpriteStore& store);

// Names ending ".spr" or ".stm" in any letter case.
bool IsSpriteFileName(std::wstring_view name);
// Names ending ".stm" in any letter case: files of the STM layout.
bool IsStmFileName(std::wstring_view name);

// Makes `path` the sprite file held, with its description beside it.
void SetSpriteFileName(const std::wstring& path);
void SetSpriteFileName(SpriteStore& store, const std::wstring& path);

}  // namespace tarnwick
