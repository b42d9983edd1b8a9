#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/step_result.h"

// PNG files in the place of the TGA files of an extract. A PNG is written only when its
// pixels give back the TGA file byte for byte, so a rebuild from it (through the loose-image
// reader) packs what a rebuild from the TGA file would.
namespace tarnwick {

class BinaryFile;

// The form the image of a TGA file has once a PNG copy of it is made: a PNG file, or the TGA
// file alone, where a PNG can't keep every bit of the image (16-bit pixels, another layout).
enum class ImageForm { Png, Tga };

// Writes the image of the TGA file `tgaPath` as a PNG file, into the file that `createPng`
// opens once the PNG is known to give the image back, and tells in `form` which form the image
// has. Fails with "Error writing '...'." naming `pngName` when the TGA file can't be read, the
// PNG can't be made or `createPng` could not open its file.
StepResult WritePngOfTga(const std::wstring& tgaPath, const std::wstring& pngName,
                         const std::function<bool(BinaryFile& png)>& createPng, ImageForm& form);

// The bytes of the TGA file that the PNG file `png` (its bytes) stands for; nothing when it
// holds no image the program can read.
std::optional<std::vector<std::uint8_t>> TgaBytesOfPng(const std::vector<std::uint8_t>& png);

}  // namespace tarnwick
