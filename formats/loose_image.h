#pragma once
#include <cstdint>
#include <string>

#include "formats/bank_skeleton.h"
#include "imaging/image_limit.h"
#include "imaging/tga_image.h"

namespace tarnwick {

// Loads the TGA file that a rebuild packs through `reader`, which keeps its buffer from one
// image to the next. Notes TgaImage::Load's warning for a file that is not true colour, and
// fails with "Error %d opening file '...' (what it means)." for a file that can't be opened
// or "The file '...' is not a 16-, 24- or 32-bit TGA image." for one that holds no picture
// the program can read.
// Running out of memory throws std::bad_alloc, which the rebuild reports.
StepResult LoadLooseImage(TgaFrameReader& reader, const std::wstring& fileName);

// Where the pixels of a packed image went, and its size.
struct PackedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dataOffset = 0;
};

// What a bank says about a loose image it can't read: LoadLooseImage's messages, or only
// TgaImage::Load's own warnings.
enum class UnreadableImage { SayWhy, SayNothing };

// Packs the pixels of the TGA file `fileName` as read, not cropped, at the end of the data
// packed so far. Pixels that need no change are copied straight from the file, so an image
// is never held in memory only to be written out again. Fails when the image can't be read
// (saying why as LoadLooseImage does, with SayWhy) or placed.
StepResult PackLooseImage(BankPacker& packer, const std::wstring& fileName, UnreadableImage unreadable,
                          PackedImage& packed);

// The largest PNG file a picture is packed from, read whole before it is decoded: a PNG of
// an image within the image limit (image_limit.h) is smaller, deflate's stored blocks and the
// filter byte of each row adding well under an eighth to the pixels.
inline constexpr std::uint64_t kLargestPngFileBytes = kLargestImageBytes + kLargestImageBytes / 8;

// Whether `path` names a PNG file, by its extension.
bool IsPngFileName(const std::wstring& path);

// Packs the picture of the image file `path`, a TGA file or a PNG file (by its name), as a
// rebuild packs its loose image: a PNG as the 32-bit TGA file it stands for. Fails saying why.
StepResult PackImageFile(BankPacker& packer, const std::wstring& path, PackedImage& packed);

}  // namespace tarnwick
