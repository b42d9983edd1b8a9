#include "imaging/png_image.h"

#include <cstring>
#include <memory>

#include <stb_image_write.h>

#include "imaging/png_decoder.h"
#include "imaging/tga_image.h"
#include "platform/binary_file.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kTgaHeaderSize = kTgaHeaderBytes;
// The two forms of the program's 32-bit images: rows top to bottom, with 8 alpha bits or none
// declared. A PNG with an alpha channel stands for the first; one without, whose pixels are
// all opaque, for the second. No format reads the number of alpha bits of a loose image, only
// its pixels and the order of its rows, so an image that declares none but has alpha in its
// pixels comes back as the first form and packs the same.
constexpr std::uint8_t kAlphaBitsMask = 0x0F;
constexpr std::uint8_t kTopDownEightAlphaBits = 0x28;
constexpr std::uint8_t kTopDownNoAlphaBits = 0x20;

std::optional<Bytes> ReadWholeFile(const std::wstring& path) {
    BinaryFile file;
    if (!file.OpenForReading(path, ShareMode::DenyWrite)) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(file.Length()));
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    return bytes;
}

void AppendToBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes->insert(bytes->end(), from, from + size);
}

}  // namespace

std::optional<Bytes> TgaBytesOfPng(const Bytes& png) {
    PngPixels pixels;
    if (!DecodePng(png, L"", pixels)) return std::nullopt;
    Bytes tga(kTgaHeaderBytes);
    EncodeTgaHeader(pixels.hasAlpha ? kTopDownEightAlphaBits : kTopDownNoAlphaBits,
                    static_cast<std::uint16_t>(pixels.width), static_cast<std::uint16_t>(pixels.height), 32, tga.data());
    tga.insert(tga.end(), pixels.bgra.begin(), pixels.bgra.end());
    return tga;
}

StepResult WritePngOfTga(const std::wstring& tgaPath, const std::wstring& pngName,
                         const std::function<bool(BinaryFile& png)>& createPng, ImageForm& form) {
    const StepResult failed = StepResult::Refused(Format(L"Error writing '%s'.", {ShownName(pngName)}));
    form = ImageForm::Tga;
    const std::optional<Bytes> tga = ReadWholeFile(tgaPath);
    if (!tga) return failed;
    // Only the one form a PNG gives back can become one; anything else stays TGA.
    if (tga->size() < kTgaHeaderSize || (*tga)[2] != 2 || (*tga)[16] != 32 ||
        ((*tga)[17] != kTopDownEightAlphaBits && (*tga)[17] != kTopDownNoAlphaBits)) {
        return StepResult::Success();
    }
    const int width = (*tga)[12] | ((*tga)[13] << 8);
    const int height = (*tga)[14] | ((*tga)[15] << 8);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (count == 0 || tga->size() < kTgaHeaderSize + count * 4) return StepResult::Success();
    bool opaque = true;
    for (std::size_t i = 0; i < count && opaque; ++i) opaque = (*tga)[kTgaHeaderSize + i * 4 + 3] == 255;
    const int channels = (*tga)[17] == kTopDownNoAlphaBits && opaque ? 3 : 4;
    Bytes rgba(count * static_cast<std::size_t>(channels));
    const std::uint8_t* from = tga->data() + kTgaHeaderSize;
    for (std::size_t i = 0; i < count; ++i, from += 4) {
        std::uint8_t* to = rgba.data() + i * static_cast<std::size_t>(channels);
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        if (channels == 4) to[3] = from[3];
    }
    Bytes png;
    if (stbi_write_png_to_func(AppendToBytes, &png, width, height, channels, rgba.data(), width * channels) == 0) {
        return failed;
    }
    // The proof: the PNG read back is the TGA file, header, pixels and all, but for the
    // number of alpha bits.
    std::optional<Bytes> back = TgaBytesOfPng(png);
    if (!back) return StepResult::Success();
    Bytes original = *tga;
    (*back)[17] &= static_cast<std::uint8_t>(~kAlphaBitsMask);
    original[17] &= static_cast<std::uint8_t>(~kAlphaBitsMask);
    if (*back != original) return StepResult::Success();
    BinaryFile file;
    if (!createPng(file)) return failed;
    file.Write(png.data(), png.size());
    file.Close();
    form = ImageForm::Png;
    return StepResult::Success();
}

}  // namespace tarnwick
