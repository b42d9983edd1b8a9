#pragma once
#include <cstdint>
#include <string>

#include "formats/bank_skeleton.h"
#include "imaging/loose_image_reader.h"

namespace tarnwick {

// Where the pixels of a packed image went, its size, and what the file it came from held.
struct PackedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t dataSize = 0;
    std::uint32_t dataOffset = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t fileBits = 0;
    bool fileAlpha = false;
};

// Packs the pixels of the loose image `fileName` ("NAME.tga", or a TGA or PNG file a replace
// names) as LooseImageReader reads them, not cropped, at the end of the data packed so far.
// Pixels that need no change are copied straight from the file, so an image is never held in
// memory only to be written out again. Fails saying why when the image can't be read or
// placed.
StepResult PackLooseImage(BankPacker& packer, const std::wstring& fileName, PackedImage& packed);

}  // namespace tarnwick
