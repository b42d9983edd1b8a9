#pragma once
#include <string>

#include "imaging/preview_drawing.h"
#include "imaging/tga_image.h"
#include "platform/canvas.h"

// The gadget preview: in the Gadget view, a selection shows one image of the selected gadget
// with a caption line above it, drawn once into the window. The image comes from its loose
// TGA file when there is one, so an edited image shows as it now is, and from the bank
// otherwise.
namespace tarnwick {

// Where the preview draws, in window coordinates: the layout of every captioned preview.
inline constexpr int kGadgetPreviewLeft = kPreviewLeft;
inline constexpr int kGadgetPreviewTop = kPreviewCaptionTop;
inline constexpr int kGadgetImageTop = kPreviewContentTop;

// What the preview keeps from one selection to the next. Loading, extracting and rebuilding
// a bank leave it alone.
struct GadgetPreview {
    TgaImage image;  // the image shown last
    // Its number; -1 before any was shown and while a lookup in the bank is under way.
    int shownImageNumber = -1;
};

// The preview of the program, and a fresh start for it.
GadgetPreview& TheGadgetPreview();
void ResetGadgetPreview();

// Shows image `imageNumber` of the gadget named `gadgetName`; false, drawing nothing, when
// the gadget has no such image either as a TGA file or in the bank.
bool ShowGadgetImage(Canvas* canvas, const std::wstring& gadgetName, int imageNumber);

// Reads image `imageNumber` of the first gadget of the held bank whose name matches
// `gadgetName` ignoring letter case into the preview image.
bool LoadGadgetPreviewImage(const std::wstring& gadgetName, int imageNumber);

// Clears the preview's area with the window's background, then draws the caption and the
// preview image.
void DrawGadgetPreview(Canvas* canvas);

}  // namespace tarnwick
