#include "formats/loose_image.h"

#include <algorithm>
#include <new>

#include "imaging/png_image.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace tarnwick {

namespace {

// What a rebuild says about a loose image it tried to load.
bool AcceptLoaded(const TgaLoadResult& loaded, const std::wstring& fileName) {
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

}  // namespace

bool LoadLooseImage(TgaImage& image, const std::wstring& fileName) {
    return AcceptLoaded(image.Load(fileName), fileName);
}

bool LoadLooseImage(TgaFrameReader& reader, const std::wstring& fileName) {
    return AcceptLoaded(reader.Load(fileName), fileName);
}

bool PackLooseImage(BankPacker& packer, const std::wstring& fileName, UnreadableImage unreadable,
                    PackedImage& packed) {
    TgaImage image;
    BinaryFile file;
    TgaPixelSpan span;
    const bool copied = image.ReadHeader(fileName, file, span) && image.PixelsReadAsStored();
    if (!copied) {
        file.Close();
        if (unreadable == UnreadableImage::SayWhy) {
            if (!LoadLooseImage(image, fileName)) return false;
        } else {
            const TgaLoadResult loaded = image.Load(fileName);
            if (loaded.status == TgaLoadStatus::OutOfMemory) throw std::bad_alloc();
            if (!loaded) return false;
        }
    }
    const std::uint64_t dataSize = std::uint64_t{image.width} * image.height * (image.bitsPerPixel / 8);
    if (!packer.PlaceData(dataSize, fileName, packed.dataOffset)) return false;
    packed.width = image.width;
    packed.height = image.height;
    packed.dataSize = static_cast<std::uint32_t>(dataSize);
    if (!copied) {
        packer.WriteAt(packed.dataOffset, image.pixels.get(), packed.dataSize);
        return true;
    }
    // A file that ends early gives its missing pixels as zero, as a load does.
    const std::uint64_t stored = std::min(span.available, dataSize);
    file.Seek(static_cast<std::int64_t>(span.offset));
    if (!packer.CopyAt(file, packed.dataOffset, stored)) return false;
    packer.WriteZerosAt(packed.dataOffset + stored, dataSize - stored);
    return true;
}

bool IsPngFileName(const std::wstring& path) {
    return path.size() > 4 && EqualsIgnoringAsciiCase(std::wstring_view(path).substr(path.size() - 4), L".png");
}

bool PackImageFile(BankPacker& packer, const std::wstring& path, PackedImage& packed) {
    if (!IsPngFileName(path)) return PackLooseImage(packer, path, UnreadableImage::SayWhy, packed);
    BinaryFile file;
    if (!file.OpenForReading(path, ShareMode::DenyWrite)) {
        ShowOpenError(file.OpenError(), path);
        return false;
    }
    const std::wstring name = ShownName(FileNamePart(path));
    std::vector<std::uint8_t> png;
    if (file.Length() <= kLargestPngFileBytes) {
        png.resize(static_cast<std::size_t>(file.Length()));
        if (file.Read(png.data(), png.size()) != png.size()) png.clear();
    }
    const std::optional<std::vector<std::uint8_t>> tga = TgaBytesOfPng(png);
    if (!tga) {
        ShowModuleMessage(Format(L"The file '%s' is not a PNG image the program can read.", {name}));
        return false;
    }
    // The TGA file of a PNG holds 32-bit pixels, rows top to bottom, after its header.
    packed.width = (*tga)[12] | ((*tga)[13] << 8);
    packed.height = (*tga)[14] | ((*tga)[15] << 8);
    const std::uint64_t dataSize = tga->size() - kTgaHeaderBytes;
    if (!packer.PlaceData(dataSize, path, packed.dataOffset)) return false;
    packed.dataSize = static_cast<std::uint32_t>(dataSize);
    packer.WriteAt(packed.dataOffset, tga->data() + kTgaHeaderBytes, packed.dataSize);
    return true;
}

}  // namespace tarnwick
