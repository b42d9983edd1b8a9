/*
 * Turns a loose image, TGA or PNG, into one LooseImage description whose pixels stay in the
 * reader's own buffers. Read picks the decoder by the file name and lets a PNG stand in for a
 * missing TGA, and LooseImageNames lists such PNGs under the TGA name, so callers can work with
 * TGA names alone. The other functions widen 16-bit pixels and copy out the part of an image worth
 * keeping.
 */
#include "imaging/loose_image_reader.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

bool EndsWith(const std::wstring& name, std::wstring_view extension) {
    // The name must be longer than the extension, so a file called just ".png" does not count as a
    // PNG.
    return name.size() > extension.size() &&
           EqualsIgnoringAsciiCase(std::wstring_view(name).substr(name.size() - extension.size()), extension);
}

StepResult OpenError(std::uint32_t systemError, const std::wstring& fileName) {
    return StepResult::Refused(SystemErrorMessage(systemError, Format(L"opening file '%s'", {ShownName(fileName)})));
}

}  // namespace

bool IsPngFileName(const std::wstring& path) { return EndsWith(path, L".png"); }

std::wstring PngFileNameOf(const std::wstring& name) {
    // "a.tga" and "a" both give "a.png"; any other extension stays, so "a.bmp" gives "a.bmp.png".
    return (EndsWith(name, L".tga") ? name.substr(0, name.size() - 4) : name) + L".png";
}

std::vector<std::wstring> LooseImageNames() {
    std::vector<std::wstring> names = FindFiles(L"*.tga");
    const std::vector<std::wstring> pngs = FindFiles(L"*.png");
    // Most folders hold no PNG: a bank's hundred thousand names are then not held twice.
    if (pngs.empty()) return names;
    std::unordered_set<std::wstring> tgas;  // folded
    for (const std::wstring& name : names) tgas.insert(FoldedName(name));
    const std::size_t tgaCount = names.size();
    for (const std::wstring& png : pngs) {
        std::wstring standsFor = png.substr(0, png.size() - 4) + L".tga";
        // The insert succeeds only for a name not yet in the set, so "A.png" beside "a.tga" adds
        // nothing.
        if (tgas.insert(FoldedName(standsFor)).second) names.push_back(std::move(standsFor));
    }
    if (names.size() != tgaCount) std::sort(names.begin(), names.end());
    return names;
}

// Reads two bytes and writes four per pixel, so the buffers must not overlap. The lowest five bits
// become the first byte, the top bit is dropped and alpha is always 255. A level of 31 becomes 255
// in full range and 248 otherwise; 16 becomes 131 or 128.
void ExpandSixteenBitPixels(const std::uint8_t* from, std::size_t count, FiveBitLevels levels, std::uint8_t* to) {
    const auto level = [levels](unsigned v) {
        return static_cast<std::uint8_t>(levels == FiveBitLevels::FullRange ? v * 255u / 31u : v * 8u);
    };
    for (std::size_t i = 0; i < count; ++i, from += 2, to += 4) {
        const unsigned word = from[0] | (from[1] << 8);
        to[0] = level(word & 31u);
        to[1] = level((word >> 5) & 31u);
        to[2] = level((word >> 10) & 31u);
        to[3] = 255;
    }
}

KeptRect KeptRect::Of(const std::uint8_t* pixels, std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel) {
    // Only 32-bit pixels are searched for an opaque part; other depths, or no pixels at all, keep
    // the whole image.
    if (bitsPerPixel != 32 || pixels == nullptr) return {PixelRect{0, 0, width, height}};
    return {FindOpaqueRect(pixels, width, height)};
}

std::unique_ptr<TgaImage> CopyKept(const LooseImage& image, const std::uint8_t* pixels, std::uint8_t bitsPerPixel,
                                   const KeptRect& kept) {
    constexpr std::uint8_t kTopDownRows = 0x20;
    // Carries only the header values for CopyRect; the pixels are passed separately, so the full
    // image is not copied first.
    TgaImage whole;
    whole.imageType = 2;
    whole.descriptor = kTopDownRows;
    whole.width = image.width;
    whole.height = image.height;
    auto copy = std::make_unique<TgaImage>();
    if (!copy->CopyRect(whole, pixels, kept.rect, bitsPerPixel)) return nullptr;
    return copy;
}

StepResult LooseImageReader::Read(const std::wstring& name) {
    // Both results are cleared first, so a failed read leaves an empty image rather than the
    // previous one.
    openFailed_ = false;
    image_ = LooseImage{};
    if (IsPngFileName(name)) return ReadPng(name);
    const TgaLoadResult loaded = tga_.Load(name);
    // Running out of memory leaves as an exception, not as a refusal that would blame the file.
    if (loaded.status == TgaLoadStatus::OutOfMemory) throw std::bad_alloc();
    if (loaded.status == TgaLoadStatus::CannotOpen) {
        // Where the TGA file is not there, its PNG stands in; otherwise the TGA file's error
        // is the one to tell.
        if (loaded.systemError == kErrorFileNotFound && EndsWith(name, L".tga")) {
            const std::wstring png = PngFileNameOf(name);
            if (FileExists(png)) return ReadPng(png);
        }
        openFailed_ = true;
        return OpenError(loaded.systemError, name);
    }
    if (!loaded) return StepResult::Refused(TgaRefusalText(loaded, name));
    const TgaImage& tga = tga_.Image();
    image_ = {name, tga.width, tga.height, tga.bitsPerPixel, loaded.fileBits, loaded.fileAlpha, tga_.Pixels()};
    return StepResult::Success();
}

StepResult LooseImageReader::ReadPng(const std::wstring& fileName) {
    BinaryFile file;
    if (!file.OpenForReading(fileName, ShareMode::DenyNone)) {
        openFailed_ = true;
        return OpenError(file.OpenError(), fileName);
    }
    const std::uint64_t length = file.Length();
    pngBytes_.clear();
    // A file that is too long or comes up short leaves the buffer empty, so the decoder never gets
    // part of a file.
    if (length <= kLargestPngFileBytes) {
        pngBytes_.resize(static_cast<std::size_t>(length));
        if (file.Read(pngBytes_.data(), pngBytes_.size()) != pngBytes_.size()) pngBytes_.clear();
    }
    file.Close();
    png_ = PngPixels{};
    if (StepResult decoded = DecodePng(pngBytes_, FileNamePart(fileName), png_); !decoded) return decoded;
    // The sides are stored in 16 bits: 65535 still fits, while 65536 would turn into 0 in the
    // casts below.
    if (png_.width > UINT16_MAX || png_.height > UINT16_MAX) {
        return StepResult::Refused(ImageTooLargeMessage(Format(L"The PNG file '%s'", {ShownName(FileNamePart(fileName))}),
                                                        png_.width, png_.height));
    }
    // The pixels are described as 32-bit whatever the file held; the 24 or 32 after it records
    // whether the file had alpha. The pointer borrows from png_, so it ends when the next PNG is
    // read.
    image_ = {fileName,
              static_cast<std::uint16_t>(png_.width),
              static_cast<std::uint16_t>(png_.height),
              32,
              static_cast<std::uint8_t>(png_.hasAlpha ? 32 : 24),
              png_.hasAlpha,
              png_.bgra.data()};
    return StepResult::Success();
}

const std::uint8_t* LooseImageReader::ThirtyTwoBitPixels(FiveBitLevels levels) {
    // Every depth but 16 returns the image's own pixels. Expanded pixels sit in a buffer that the
    // next expansion overwrites, even one of the same image with other levels.
    if (image_.bitsPerPixel != 16) return image_.pixels;
    expanded_.resize(image_.PixelCount() * 4);
    ExpandSixteenBitPixels(image_.pixels, image_.PixelCount(), levels, expanded_.data());
    return expanded_.data();
}

}  // namespace tarnwick
