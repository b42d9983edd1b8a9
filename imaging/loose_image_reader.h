#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/step_result.h"
#include "imaging/image_limit.h"
#include "imaging/png_decoder.h"
#include "imaging/tga_image.h"

// The loose images a rebuild or a replace packs, in one form whatever file the modder's editor
// saved: every family asks for the file it needs by name, "NAME.tga", and gets the pixels of
// NAME.tga, or of NAME.png where there is no NAME.tga. Files no list names are never looked at.
namespace tarnwick {

// A loose image as read.
struct LooseImage {
    std::wstring fileName;  // the file it was read from
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // 16: five-bit words as the file holds them; 32: blue, green, red, alpha.
    std::uint8_t bitsPerPixel = 0;
    // What the file holds per pixel (8 for grey or a colour index, 24 for a PNG without
    // alpha) and whether it keeps alpha: what a rebuild compares with the member it replaces.
    std::uint8_t fileBits = 0;
    bool fileAlpha = false;
    // Rows top to bottom, each left to right; they last until the next read.
    const std::uint8_t* pixels = nullptr;

    std::size_t PixelCount() const { return std::size_t{width} * height; }
    std::size_t PixelBytes() const { return PixelCount() * (bitsPerPixel / 8u); }
};

// The largest PNG file an image is read from, read whole before it is decoded: a PNG of an
// image within the image limit (image_limit.h) is smaller, deflate's stored blocks and the
// filter byte of each row adding well under an eighth to the pixels.
inline constexpr std::uint64_t kLargestPngFileBytes = kLargestImageBytes + kLargestImageBytes / 8;

// Whether `path` names a PNG file, by its extension.
bool IsPngFileName(const std::wstring& path);
// `name` ("NAME.tga") with the extension ".png".
std::wstring PngFileNameOf(const std::wstring& name);

// The loose images of the current folder for a family that finds its images by listing it:
// the name of every TGA file, and "NAME.tga" for every NAME.png without a NAME.tga, which
// LooseImageReader then reads. Sorted by name.
std::vector<std::wstring> LooseImageNames();

// How a format that holds 32-bit pixels takes the five-bit channels of a 16-bit image.
enum class FiveBitLevels {
    // v × 255 / 31: the full range, as editors and ImageMagick show a 16-bit TGA. Effect
    // frames are drawn from 32-bit pixels as they are, so they take what the modder saw.
    FullRange,
    // v × 8: the levels the game draws the 15-bit colour words of its sprites at, so that a
    // sprite frame saved at 16 bits packs the colours a run-length sprite of it shows.
    TimesEight,
};

// Turns `count` 16-bit pixels (five bits each of red 14-10, green 9-5, blue 4-0; bit 15 not
// used) into opaque 32-bit ones at `levels`. `to` holds `count` × 4 bytes.
void ExpandSixteenBitPixels(const std::uint8_t* from, std::size_t count, FiveBitLevels levels, std::uint8_t* to);

// What a format that stores its images trimmed keeps of one: the rectangle of its pixels not
// fully transparent (the whole image of 16-bit pixels, which hold no alpha), and a point
// measured from the image's top-left corner measured from the rectangle's instead.
struct KeptRect {
    PixelRect rect;

    static KeptRect Of(const std::uint8_t* pixels, std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel);
    // Wraps as the formats' signed fields do: a point left of the rectangle goes negative.
    template <typename T>
    T MoveX(T x) const {
        return static_cast<T>(static_cast<std::int64_t>(x) - rect.left);
    }
    template <typename T>
    T MoveY(T y) const {
        return static_cast<T>(static_cast<std::int64_t>(y) - rect.top);
    }
};

// The kept rectangle of `pixels`, of `image`'s size at `bitsPerPixel`, as an image the program
// holds and writes: rows top to bottom, descriptor 0x20. Null when there is no memory.
std::unique_ptr<TgaImage> CopyKept(const LooseImage& image, const std::uint8_t* pixels, std::uint8_t bitsPerPixel,
                                   const KeptRect& kept);

// Reads loose images one after another into buffers that it keeps.
class LooseImageReader {
public:
    // Reads the loose image `name` names: NAME.tga, or NAME.png where there is no NAME.tga (a
    // name ending in ".png" is read as it is). Fails saying why, naming the file: "Error %d
    // opening file '...'." when it can't be opened (OpenFailed() then tells), a file cut short,
    // of a form Tarnwick can't read (with what to save instead), or over the image limit.
    // Running out of memory throws std::bad_alloc.
    StepResult Read(const std::wstring& name);
    bool OpenFailed() const { return openFailed_; }
    const LooseImage& Image() const { return image_; }
    // The image's pixels as 32 bits, 16-bit ones expanded at `levels` into a buffer kept.
    const std::uint8_t* ThirtyTwoBitPixels(FiveBitLevels levels);

private:
    StepResult ReadPng(const std::wstring& fileName);

    TgaFrameReader tga_;
    std::vector<std::uint8_t> pngBytes_;
    PngPixels png_;
    std::vector<std::uint8_t> expanded_;
    LooseImage image_;
    bool openFailed_ = false;
};

}  // namespace tarnwick
