#pragma once
#include <cstdint>

#include "imaging/tga_image.h"
#include "platform/canvas.h"

// Drawing images into the dialog's whole-window surface for the previews: positions count
// from the window's top-left corner, caption and border included, and images are drawn at
// their own size. A null canvas stands for a window that has none; nothing is drawn then.
namespace tarnwick {

// The grey that shows through transparent pixels and that erases a frame, 0x00RRGGBB.
inline constexpr std::uint32_t kPreviewGrey = 0x808080;

// Draws the image's colours as they are, the alpha of 32-bit pixels ignored; 16-bit pixels
// show each five-bit channel times 8. Non-zero when the image was drawn.
int Draw(const TgaImage& image, Canvas* canvas, int x, int y);

// Draws a 32-bit image blended over the preview grey by its alpha. False when nothing was
// drawn, among others for any other bit depth.
bool DrawOverGrey(const TgaImage& image, Canvas* canvas, int x, int y);

// Fills the rectangle with the preview grey.
void FillGrey(Canvas* canvas, const Rect& rect);

}  // namespace tarnwick
