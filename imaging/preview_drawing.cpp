/*
 * Puts TGA images, grey fills and preview text on a window's Canvas. Draw chooses by bit depth:
 * 32-bit pixels go to the blit as they are held, while 16- and 24-bit ones are first widened into
 * a temporary buffer. DrawOverGrey fills such a buffer with blended colours instead. For a
 * captioned preview, BeginCaptionedPreview must run before DrawPreviewImage or DrawPreviewLines,
 * because its fill covers the place where they draw.
 */
#include "imaging/preview_drawing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/text.h"

namespace tarnwick {

namespace {

// Both factors are widened before multiplying: 65535 x 65535 would overflow an int.
std::size_t PixelCount(const TgaImage& image) { return std::size_t{image.width} * std::size_t{image.height}; }

// The window takes pixels of 4 bytes, blue, green, red and one it ignores.
std::unique_ptr<std::uint8_t[]> AllocateScreenPixels(const TgaImage& image) {
    // A failed allocation gives null rather than an exception; callers pass that on as an image
    // not drawn.
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[PixelCount(image) * 4]);
}

// The common blit: screen pixels of the image's size with their top-left corner at (x, y).
bool Blit(const TgaImage& image, Canvas& canvas, int x, int y, const std::uint8_t* screenPixels) {
    // Null here also means that a conversion found no memory.
    if (screenPixels == nullptr || image.width == 0 || image.height == 0) return false;
    canvas.Blit32(x, y, image.width, image.height, screenPixels);
    return true;
}

// Five-bit channels become eight-bit ones by a shift alone, so full intensity shows as 248.
std::unique_ptr<std::uint8_t[]> ScreenPixelsFrom16Bits(const TgaImage& image) {
    auto screen = AllocateScreenPixels(image);
    if (!screen) return screen;
    for (std::size_t i = 0; i < PixelCount(image); ++i) {
        // The low byte comes first, and bit 15 is dropped. The word 0x7C00 has only its red bits
        // set and becomes 0, 0, 248.
        const unsigned v = image.pixels[i * 2] | (image.pixels[i * 2 + 1] << 8);
        std::uint8_t* out = screen.get() + i * 4;
        out[0] = static_cast<std::uint8_t>((v & 31u) * 8u);
        out[1] = static_cast<std::uint8_t>(((v >> 5) & 31u) * 8u);
        out[2] = static_cast<std::uint8_t>(((v >> 10) & 31u) * 8u);
        out[3] = 255;
    }
    return screen;
}

std::unique_ptr<std::uint8_t[]> ScreenPixelsFrom24Bits(const TgaImage& image) {
    auto screen = AllocateScreenPixels(image);
    if (!screen) return screen;
    for (std::size_t i = 0; i < PixelCount(image); ++i) {
        std::memcpy(screen.get() + i * 4, image.pixels.get() + i * 3, 3);
        screen[i * 4 + 3] = 255;
    }
    return screen;
}

// Weighs the channel against grey 128, the level of each channel of kPreviewGrey. Alpha 0 gives
// 128 and alpha 255 the channel itself; channel 200 at alpha 128 gives 100 + 63 = 163. The two
// terms are at most alpha and 255 - alpha, so the sum fits a byte.
std::uint8_t OverGrey(std::uint8_t channel, unsigned alpha) {
    return static_cast<std::uint8_t>(channel * alpha / 255u + (255u - alpha) * 128u / 255u);
}

}  // namespace

int Draw(const TgaImage& image, Canvas* canvas, int x, int y) {
    if (canvas == nullptr || !image.pixels) return 0;
    switch (image.bitsPerPixel) {
        case 32:
            return Blit(image, *canvas, x, y, image.pixels.get()) ? 1 : 0;
        case 24:
            // The temporary buffer lives until the whole expression ends, so the pointer holds
            // throughout the blit.
            return Blit(image, *canvas, x, y, ScreenPixelsFrom24Bits(image).get()) ? 1 : 0;
        case 16:
            return Blit(image, *canvas, x, y, ScreenPixelsFrom16Bits(image).get()) ? 1 : 0;
        default:
            return 0;
    }
}

bool DrawOverGrey(const TgaImage& image, Canvas* canvas, int x, int y) {
    if (canvas == nullptr || image.bitsPerPixel != 32 || !image.pixels) return false;
    auto screen = AllocateScreenPixels(image);
    if (!screen) return false;
    for (std::size_t i = 0; i < PixelCount(image); ++i) {
        const std::uint8_t* in = image.pixels.get() + i * 4;
        std::uint8_t* out = screen.get() + i * 4;
        const unsigned alpha = in[3];
        out[0] = OverGrey(in[0], alpha);
        out[1] = OverGrey(in[1], alpha);
        out[2] = OverGrey(in[2], alpha);
        out[3] = 0;
    }
    return Blit(image, *canvas, x, y, screen.get());
}

void FillGrey(Canvas* canvas, const Rect& rect) {
    if (canvas != nullptr) canvas->FillRect(rect, kPreviewGrey);
}

std::wstring ImageCaption(int number, const TgaImage& image) {
    return Format(L"IMAGE %0d: %d x %d, %d bit", {static_cast<long long>(number), static_cast<long long>(image.width),
                                                  static_cast<long long>(image.height),
                                                  static_cast<long long>(image.bitsPerPixel)});
}

void BeginCaptionedPreview(Canvas* canvas, const std::wstring& caption) {
    if (canvas == nullptr) return;
    const Rect& client = canvas->ClientRect();
    canvas->FillRect({kPreviewLeft, kPreviewCaptionTop, kPreviewLeft + client.Width(),
                      kPreviewCaptionTop + client.Height()},
                     canvas->BackgroundColor());
    // Drawn after the fill, which would otherwise erase it.
    canvas->DrawText(canvas->WindowRect().Width() / 3, kPreviewCaptionTop, caption);
}

bool DrawPreviewImage(const TgaImage& image, Canvas* canvas) {
    if (image.bitsPerPixel == 32) return DrawOverGrey(image, canvas, kPreviewLeft, kPreviewContentTop);
    return Draw(image, canvas, kPreviewLeft, kPreviewContentTop) != 0;
}

int PreviewLinesThatFit(const Canvas& canvas) {
    // A partly visible line is not counted: a bottom of 410 gives 330 / 16 = 20. A client area
    // that ends above the content gives 0, not a negative count.
    return std::max(0, (canvas.ClientRect().bottom - kPreviewContentTop) / kPreviewLineHeight);
}

int PreviewColumnsThatFit(const Canvas& canvas) {
    // An estimate, since the width is an average: a line of wide characters can still run past the
    // edge.
    return std::max(0, (canvas.ClientRect().right - kPreviewLeft) / kPreviewCharacterWidth);
}

// Draws every line it is given, at 80, 96, 112 and so on; limiting them to PreviewLinesThatFit is
// left to the caller.
void DrawPreviewLines(Canvas* canvas, const std::vector<std::wstring>& lines) {
    if (canvas == nullptr) return;
    int y = kPreviewContentTop;
    for (const std::wstring& line : lines) {
        canvas->DrawText(kPreviewLeft, y, line);
        y += kPreviewLineHeight;
    }
}

}  // namespace tarnwick
