/*
 * Keeps a window's picture in memory as one row-by-row array of pixels, with the texts in a
 * separate list that is never drawn into the pixels. SetWindowGeometry must come first, since the
 * window starts with no size and clipping then drops every pixel. Fills and blits mark the pixels
 * they touch as painted.
 */
#include "platform/canvas.h"

#include <algorithm>

namespace tarnwick {

namespace {
// The top byte tells painted black, 0xFF000000, from a pixel never drawn, 0.
constexpr std::uint32_t kPainted = 0xFF000000u;
}

void Canvas::SetWindowGeometry(const Rect& outer, const Rect& client) {
    // Moved to the origin, so that `right` is also the row length in pixels and `bottom` the
    // number of rows.
    outer_ = {0, 0, std::max(0, outer.Width()), std::max(0, outer.Height())};
    client_ = client;
    pixels_.assign(static_cast<std::size_t>(outer_.right) * static_cast<std::size_t>(outer_.bottom), 0);
    texts_.clear();
    empty_ = true;
}

void Canvas::FillRect(const Rect& rect, std::uint32_t color) {
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, outer_.right);
    const int bottom = std::min(rect.bottom, outer_.bottom);
    // In a window 100 wide, a rectangle from 90 to 120 fills columns 90 to 99; one from 120 to 130
    // gives left 120 and right 100 and is skipped.
    if (left < right) {
        for (int y = top; y < bottom; ++y) {
            std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * outer_.right + left, right - left,
                        kPainted | (color & 0xFFFFFFu));
        }
    }
    empty_ = false;
}

void Canvas::Blit32(int x, int y, int width, int height, const std::uint8_t* pixels) {
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= outer_.bottom) continue;
        const std::uint8_t* source = pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4;
        for (int column = 0; column < width; ++column) {
            const int tx = x + column;
            if (tx < 0 || tx >= outer_.right) continue;
            const std::uint8_t* p = source + static_cast<std::size_t>(column) * 4;
            // Bytes 10, 20, 30 (hex) become 0xFF302010; the fourth byte is ignored, so nothing is
            // blended.
            pixels_[static_cast<std::size_t>(ty) * static_cast<std::size_t>(outer_.right) + static_cast<std::size_t>(tx)] =
                kPainted | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
    }
    empty_ = false;
}

void Canvas::DrawText(int x, int y, const std::wstring& text) {
    texts_.push_back({x, y, text});
    empty_ = false;
}

void Canvas::Erase() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    texts_.clear();
    empty_ = true;
}

bool Canvas::IsPainted(int x, int y) const {
    return Inside(x, y) && (pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(outer_.right) + static_cast<std::size_t>(x)] & kPainted) != 0;
}

std::uint32_t Canvas::PixelAt(int x, int y) const {
    return Inside(x, y) ? pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(outer_.right) + static_cast<std::size_t>(x)] & 0xFFFFFFu : 0;
}

}  // namespace tarnwick
