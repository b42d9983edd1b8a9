#pragma once
#include <string>

#include "imaging/tga_image.h"

namespace tarnwick {

// Loads the TGA file that a rebuild packs, with TgaImage::Load's warning for a file that is
// not true colour. False after "Error %d opening file '...'." for a file that can't be opened,
// or "The file '...' is not a 16-, 24- or 32-bit TGA image." for one that holds no picture the
// program can read; running out of memory throws std::bad_alloc, which the rebuild reports.
bool LoadLooseImage(TgaImage& image, const std::wstring& fileName);

}  // namespace tarnwick
