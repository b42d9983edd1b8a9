#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

// The layout of the previews that show one image or text below a caption line, in window
// coordinates: the area they clear starts at (kPreviewLeft, kPreviewCaptionTop) and has the
// client area's size, the caption starts a third of the window's width in, and the image or
// the text at (kPreviewLeft, kPreviewContentTop).
inline constexpr int kPreviewLeft = 240;
inline constexpr int kPreviewCaptionTop = 48;
inline constexpr int kPreviewContentTop = 80;
// The window's font is the dialog's 8-point one; a line of it, with its leading, takes no more
// than this many pixels, and its characters this many across on average.
inline constexpr int kPreviewLineHeight = 16;
inline constexpr int kPreviewCharacterWidth = 7;

// The caption of image `number` of a thing that holds several: "IMAGE 2: 64 x 32, 32 bit".
std::wstring ImageCaption(int number, const TgaImage& image);
// Clears the preview area with the window's background, so that no earlier preview shows
// through, and draws the caption.
void BeginCaptionedPreview(Canvas* canvas, const std::wstring& caption);
// Draws the image at the content's place: a 32-bit one over the preview grey, so that its
// transparency shows, any other as it is. False when nothing was drawn.
bool DrawPreviewImage(const TgaImage& image, Canvas* canvas);
// How many lines of text, and characters of a line, fit in the content's place.
int PreviewLinesThatFit(const Canvas& canvas);
int PreviewColumnsThatFit(const Canvas& canvas);
// Draws the lines one below the other at the content's place.
void DrawPreviewLines(Canvas* canvas, const std::vector<std::wstring>& lines);

}  // namespace tarnwick
