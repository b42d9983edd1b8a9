#include "formats/loose_image.h"

#include <new>

#include "formats/bank_skeleton.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

bool LoadLooseImage(TgaImage& image, const std::wstring& fileName) {
    const TgaLoadResult loaded = image.Load(fileName);
    switch (loaded.status) {
        case TgaLoadStatus::Loaded:
            return true;
        case TgaLoadStatus::CannotOpen:
            ShowOpenError(loaded.systemError, fileName);
            return false;
        case TgaLoadStatus::OutOfMemory:
            throw std::bad_alloc();
        case TgaLoadStatus::OverLimit:  // Load has said so
            return false;
        case TgaLoadStatus::NoHeader:
        case TgaLoadStatus::UnsupportedDepth:
        case TgaLoadStatus::NoPixels:
        case TgaLoadStatus::TooLarge:
            break;
    }
    ShowModuleMessage(Format(L"The file '%s' is not a 16-, 24- or 32-bit TGA image.", {ShownName(fileName)}));
    return false;
}

}  // namespace tarnwick
