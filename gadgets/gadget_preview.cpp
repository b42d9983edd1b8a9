/*
 * Puts one image of a gadget on the canvas, with a caption above it. Image and number live in one
 * program-wide preview object: ShowGadgetImage fills it from a loose file or, failing that, from
 * the bank, and only then draws. DrawGadgetPreview loads nothing and draws what the object holds,
 * so a load has to come first.
 */
#include "gadgets/gadget_preview.h"

#include "gadgets/gadget_image_files.h"
#include "gadgets/gdg_file.h"
#include "imaging/preview_drawing.h"
#include "platform/binary_file.h"
#include "platform/text.h"

namespace tarnwick {

GadgetPreview& TheGadgetPreview() {
    static GadgetPreview preview;
    return preview;
}

// Assigns into the same object, so references from TheGadgetPreview stay valid.
void ResetGadgetPreview() { TheGadgetPreview() = GadgetPreview{}; }

bool ShowGadgetImage(Canvas* canvas, const std::wstring& gadgetName, int imageNumber) {
    if (imageNumber < 0) return false;
    GadgetPreview& preview = TheGadgetPreview();
    const std::string name = WideToAnsi(gadgetName);
    // A name that is no plain file name has no loose file; only the bank can show it.
    bool looseFileShown = false;
    if (HasPlainImageFileNames(name)) {
        const TgaLoadResult loaded = preview.image.Load(GadgetImageFileName(name, imageNumber));
        // The preview is what loaded the file: it says what the load has to say of it.
        ShowProblems({static_cast<bool>(loaded), {}, loaded.notices});
        looseFileShown = static_cast<bool>(loaded);
    }
    if (!looseFileShown && !LoadGadgetPreviewImage(gadgetName, imageNumber)) return false;
    // Set only once a load has succeeded: the bank lookup leaves -1 here, and the caption is made
    // from this number.
    preview.shownImageNumber = imageNumber;
    DrawGadgetPreview(canvas);
    return true;
}

bool LoadGadgetPreviewImage(const std::wstring& gadgetName, int imageNumber) {
    const GadgetBank& bank = TheGadgetBank();
    GadgetPreview& preview = TheGadgetPreview();
    if (bank.packedFilePath.empty() || bank.entries.empty()) return false;
    preview.shownImageNumber = -1;
    for (std::size_t g = 0; g < bank.entries.size(); ++g) {
        const GadgetEntry& entry = bank.entries[g];
        if (!EqualsIgnoringCase(AnsiToWide(GadgetName(entry)), gadgetName)) continue;
        // The first gadget of that name decides, even if a later one has the same name and more
        // images. With numImages 3, numbers 0 to 2 pass; negatives are turned away before the cast
        // could make them large.
        if (imageNumber < 0 || static_cast<std::uint32_t>(imageNumber) >= entry.numImages) return false;
        BinaryFile gdg;
        if (!gdg.OpenForReading(bank.packedFilePath, ShareMode::DenyNone)) return false;
        return ReadGadgetImage(static_cast<int>(g), imageNumber, gdg, preview.image);
    }
    return false;
}

void DrawGadgetPreview(Canvas* canvas) {
    // Without a canvas the image is still loaded and numbered, and ShowGadgetImage still returns
    // true.
    if (canvas == nullptr) return;
    const GadgetPreview& preview = TheGadgetPreview();
    const TgaImage& image = preview.image;
    BeginCaptionedPreview(canvas, ImageCaption(preview.shownImageNumber, image));
    Draw(image, canvas, kGadgetPreviewLeft, kGadgetImageTop);
}

}  // namespace tarnwick
