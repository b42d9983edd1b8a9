/*
 * Decodes a loose image file to raw pixels, wraps them as an in-memory TGA image and draws that
 * below a caption.
 */
#include "dialog/loose_preview.h"

#include "imaging/loose_image_reader.h"
#include "imaging/preview_drawing.h"
#include "imaging/tga_image.h"
#include "platform/folder.h"

namespace tarnwick {

bool DrawLooseImage(Canvas& canvas, const std::wstring& path, const std::wstring& name) {
    LooseImageReader reader;
    // Reading and converting both come before the caption, so a failure in either leaves the
    // canvas untouched for the caller's fallback preview.
    if (!reader.Read(path).succeeded) return false;
    const LooseImage& loose = reader.Image();
    TgaImage image;
    // Rows top to bottom; 32-bit pixels keep their alpha, which the preview blends over grey.
    const std::uint8_t descriptor = loose.bitsPerPixel == 32 ? 0x28 : 0x20;
    // In the descriptor, 0x20 marks a top-left origin and the added 8 counts the alpha bits.
    if (!image.CreateFromPixels(descriptor, loose.width, loose.height, loose.pixels, loose.bitsPerPixel)) return false;
    BeginCaptionedPreview(&canvas, name + L": " + FileNamePart(path) + L" as on disk, not packed yet: " +
                                       std::to_wstring(loose.width) + L" x " + std::to_wstring(loose.height));
    return DrawPreviewImage(image, &canvas);
}

}  // namespace tarnwick
