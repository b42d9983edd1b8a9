#include "gadgets/gadget_preview.h"

#include "gadgets/gadget_image_files.h"
#include "gadgets/gdg_file.h"
#include "imaging/preview_drawing.h"
#include "platform/binary_file.h"
#include "platform/text.h"

namespace tarnwick {

bool ShowGadgetImage(Canvas* canvas, const std::wstring& gadgetName, int imageNumber) {
    if (imageNumber < 0) return false;
    GadgetBank& bank = TheGadgetBank();
    const std::string name = WideToAnsi(gadgetName);
    // A name that is no plain file name has no loose file; only the bank can show it.
    const bool looseFileShown =
        HasPlainImageFileNames(name) && bank.previewImage.Load(GadgetImageFileName(name, imageNumber));
    if (!looseFileShown && !LoadGadgetPreviewImage(gadgetName, imageNumber)) return false;
    bank.shownImageNumber = imageNumber;
    DrawGadgetPreview(canvas);
    return true;
}

bool LoadGadgetPreviewImage(const std::wstring& gadgetName, int imageNumber) {
    GadgetBank& bank = TheGadgetBank();
    if (bank.gdgFileName.empty() || bank.entries.empty()) return false;
    bank.shownImageNumber = -1;
    for (std::size_t g = 0; g < bank.entries.size(); ++g) {
        const GadgetEntry& entry = bank.entries[g];
        if (!EqualsIgnoringCase(AnsiToWide(GadgetName(entry)), gadgetName)) continue;
        if (imageNumber < 0 || static_cast<std::uint32_t>(imageNumber) >= entry.numImages) return false;
        BinaryFile gdg;
        if (!gdg.OpenForReading(bank.gdgFileName, ShareMode::DenyNone)) return false;
        return ReadGadgetImage(static_cast<int>(g), imageNumber, gdg, bank.previewImage);
    }
    return false;
}

void DrawGadgetPreview(Canvas* canvas) {
    if (canvas == nullptr) return;
    const GadgetBank& bank = TheGadgetBank();
    const Rect& client = canvas->ClientRect();
    canvas->FillRect({kGadgetPreviewLeft, kGadgetPreviewTop, kGadgetPreviewLeft + client.Width(),
                      kGadgetPreviewTop + client.Height()},
                     canvas->BackgroundColor());
    const TgaImage& image = bank.previewImage;
    canvas->DrawText(canvas->WindowRect().Width() / 3, kGadgetPreviewTop,
                     Format(L"IMAGE %0d: %d x %d, %d bit",
                            {static_cast<long long>(bank.shownImageNumber), static_cast<long long>(image.width),
                             static_cast<long long>(image.height), static_cast<long long>(image.bitsPerPixel)}));
    Draw(image, canvas, kGadgetPreviewLeft, kGadgetImageTop);
}

}  // namespace tarnwick
