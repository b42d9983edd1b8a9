#include "formats/loose_image.h"

#include <algorithm>
#include <new>

#include "imaging/png_image.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// What the load of a loose image had to say, and whether it loaded.
StepResult Noted(const TgaLoadResult& loaded) {
    if (loaded.status == TgaLoadStatus::OutOfMemory) throw std::bad_alloc();
    return {static_cast<bool>(loaded), {}, loaded.notices};
}

// What a rebuild says about a loose image it tried to load: the load's own notices, then why
// it is refused.
StepResult AcceptLoaded(const TgaLoadResult& loaded, const std::wstring& fileName) {
    StepResult accepted = Noted(loaded);
    switch (loaded.status) {
        case TgaLoadStatus::Loaded:
        case TgaLoadStatus::OutOfMemory:
        case TgaLoadStatus::OverLimit:  // a notice of the load says so
            return accepted;
        case TgaLoadStatus::CannotOpen:
            return accepted.Take(StepResult::Refused(OpenErrorText(loaded.systemError, fileName)));
        case TgaLoadStatus::NoHeader:
        case TgaLoadStatus::UnsupportedDepth:
        case TgaLoadStatus::NoPixels:
        case TgaLoadStatus::TooLarge:
            break;
    }
    return accepted.Take(
        StepResult::Refused(Format(L"The file '%s' is not a 16-, 24- or 32-bit TGA image.", {ShownName(fileName)})));
}

}  // namespace

StepResult LoadLooseImage(TgaFrameReader& reader, const std::wstring& fileName) {
    return AcceptLoaded(reader.Load(fileName), fileName);
}

StepResult PackLooseImage(BankPacker& packer, const std::wstring& fileName, UnreadableImage unreadable,
                          PackedImage& packed) {
    TgaImage image;
    BinaryFile file;
    TgaPixelSpan span;
    // A header read alone has nothing to tell; a load may warn about the file.
    const bool copied = image.ReadHeader(fileName, file, span) && image.PixelsReadAsStored();
    StepResult read;
    if (!copied) {
        file.Close();
        const TgaLoadResult loaded = image.Load(fileName);
        read = unreadable == UnreadableImage::SayWhy ? AcceptLoaded(loaded, fileName) : Noted(loaded);
        if (!read) return read;
    }
    const std::uint64_t dataSize = std::uint64_t{image.width} * image.height * (image.bitsPerPixel / 8);
    if (!read.Take(packer.Place(dataSize, fileName, packed.dataOffset))) return read;
    packed.width = image.width;
    packed.height = image.height;
    packed.dataSize = static_cast<std::uint32_t>(dataSize);
    if (!copied) {
        packer.WriteAt(packed.dataOffset, image.pixels.get(), packed.dataSize);
        return read;
    }
    // A file that ends early gives its missing pixels as zero, as a load does.
    const std::uint64_t stored = std::min(span.available, dataSize);
    file.Seek(static_cast<std::int64_t>(span.offset));
    if (!packer.CopyAt(file, packed.dataOffset, stored)) return StepResult::Failure();
    packer.WriteZerosAt(packed.dataOffset + stored, dataSize - stored);
    return read;
}

bool IsPngFileName(const std::wstring& path) {
    return path.size() > 4 && EqualsIgnoringAsciiCase(std::wstring_view(path).substr(path.size() - 4), L".png");
}

StepResult PackImageFile(BankPacker& packer, const std::wstring& path, PackedImage& packed) {
    if (!IsPngFileName(path)) return PackLooseImage(packer, path, UnreadableImage::SayWhy, packed);
    BinaryFile file;
    if (StepResult opened = OpenToRead(file, path); !opened) return opened;
    const std::wstring name = ShownName(FileNamePart(path));
    std::vector<std::uint8_t> png;
    if (file.Length() <= kLargestPngFileBytes) {
        png.resize(static_cast<std::size_t>(file.Length()));
        if (file.Read(png.data(), png.size()) != png.size()) png.clear();
    }
    const std::optional<std::vector<std::uint8_t>> tga = TgaBytesOfPng(png);
    if (!tga) return StepResult::Refused(Format(L"The file '%s' is not a PNG image the program can read.", {name}));
    // The TGA file of a PNG holds 32-bit pixels, rows top to bottom, after its header.
    packed.width = (*tga)[12] | ((*tga)[13] << 8);
    packed.height = (*tga)[14] | ((*tga)[15] << 8);
    const std::uint64_t dataSize = tga->size() - kTgaHeaderBytes;
    if (StepResult placed = packer.Place(dataSize, path, packed.dataOffset); !placed) return placed;
    packed.dataSize = static_cast<std::uint32_t>(dataSize);
    packer.WriteAt(packed.dataOffset, tga->data() + kTgaHeaderBytes, packed.dataSize);
    return StepResult::Success();
}

}  // namespace tarnwick
