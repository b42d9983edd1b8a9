#include "imaging/png_decoder.h"

#include <climits>
#include <memory>

#include <stb_image.h>

#include "imaging/image_limit.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

struct StbPixels {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

StepResult DecodePng(std::span<const std::uint8_t> bytes, const std::wstring& name, PngPixels& pixels) {
    const StepResult unreadable =
        StepResult::Refused(Format(L"The file '%s' is not a PNG image the program can read.", {ShownName(name)}));
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return unreadable;
    int width = 0;
    int height = 0;
    int channels = 0;
    // A few hundred bytes of PNG can claim 65535 × 65535 pixels: the size is asked first.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) == 0 ||
        width <= 0 || height <= 0 ||
        !FitsImageLimit(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
        return unreadable;
    }
    const std::unique_ptr<stbi_uc, StbPixels> rgba(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!rgba || width <= 0 || height <= 0 || width > UINT16_MAX || height > UINT16_MAX) return unreadable;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels.width = static_cast<std::uint32_t>(width);
    pixels.height = static_cast<std::uint32_t>(height);
    pixels.hasAlpha = channels == 2 || channels == 4;
    pixels.bgra.resize(count * 4);
    const stbi_uc* from = rgba.get();
    std::uint8_t* to = pixels.bgra.data();
    for (std::size_t i = 0; i < count; ++i, from += 4, to += 4) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
    }
    return StepResult::Success();
}

}  // namespace tarnwick
