#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/step_result.h"

// PNG files in the place of the TGA files of an extract, and back. A PNG is written only when
// its pixels give back the TGA file byte for byte, so a rebuild from it packs what a rebuild
// from the TGA file would. Each PNG a rebuild reads becomes a TGA file of 32 bits, rows top to
// bottom and 8 alpha bits: the form in which the program writes its 32-bit images.
namespace tarnwick {

class BinaryFile;

enum class PngCopy {
    Written,
    NotExact,  // a PNG can't keep every bit of the image (16-bit pixels, another layout)
    Failed,    // the TGA file can't be read or the PNG file written
};

// Writes the image of the TGA file `tgaPath` as a PNG file, into the file that `createPng`
// opens once the PNG is known to give the image back (false: it could not, and the copy
// failed).
PngCopy WritePngOfTga(const std::wstring& tgaPath, const std::function<bool(BinaryFile& png)>& createPng);

// The bytes of the TGA file that the PNG file `png` (its bytes) stands for; nothing when it
// holds no image the program can read.
std::optional<std::vector<std::uint8_t>> TgaBytesOfPng(const std::vector<std::uint8_t>& png);

// Writes the TGA file that the PNG file `pngPath` stands for into the file that `createTga`
// opens. Fails saying why when the PNG can't be opened or holds no image the program can read;
// fails with nothing to add when `createTga` could not open the file (it says why itself).
StepResult WriteTgaOfPng(const std::wstring& pngPath, const std::function<bool(BinaryFile& tga)>& createTga);

}  // namespace tarnwick
