/*
 * Draws one picture of the current bank on a canvas, under a caption with its size and depth. The
 * packed file is opened anew at each call, and the decoded image lives only until the call
 * returns. Every failure comes back as false, without a message.
 */
#include "pictures/pix_preview.h"

#include "formats/checked_reader.h"
#include "imaging/preview_drawing.h"
#include "imaging/tga_image.h"
#include "pictures/pix_file.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

bool ReadPictureAt(std::size_t index, TgaImage& image) {
    const PictureBank& bank = ThePictureBank();
    // Checked before the file is opened, so an empty bank or a stale index costs no disk access.
    if (index >= bank.entries.size()) return false;
    BinaryFile file;
    if (!file.OpenForReading(bank.packedFilePath, ShareMode::DenyNone)) return false;
    try {
        CheckedReader reader(file);
        return ReadPicture(reader, bank.packedFilePath, bank.entries[index], image).succeeded;
    } catch (const FileError&) {
        // A preview says nothing; the bank's faults show when it is extracted.
        return false;
    }
}

}  // namespace

bool ShowPicture(Canvas* canvas, std::size_t index) {
    if (canvas == nullptr) return false;
    TgaImage image;
    // Reading comes before the first drawing call, so a picture that can't be read leaves the
    // canvas as it was.
    if (!ReadPictureAt(index, image)) return false;
    BeginCaptionedPreview(canvas, Format(L"%d x %d, %d bit", {static_cast<long long>(image.width),
                                                               static_cast<long long>(image.height),
                                                               static_cast<long long>(image.bitsPerPixel)}));
    return DrawPreviewImage(image, canvas);
}

}  // namespace tarnwick
