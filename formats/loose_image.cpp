/*
 * Puts one image's pixels into a bank by one of two paths. A file whose stored pixels can stay as
 * they are is copied from file to file; otherwise a reader loads the image and its pixels are
 * written from memory. Both paths get a place from the packer first and then fill in the
 * PackedImage.
 */
#include "formats/loose_image.h"

#include "imaging/tga_image.h"
#include "platform/binary_file.h"

namespace tarnwick {

StepResult PackLooseImage(BankPacker& packer, const std::wstring& fileName, PackedImage& packed) {
    if (!IsPngFileName(fileName)) {
        TgaImage header;
        BinaryFile file;
        TgaPixelSpan span;
        const TgaLoadResult found = header.ReadHeader(fileName, file, span);
        if (found && header.PixelsReadAsStored()) {
            // Place comes first because it sets the offset that the copy below writes to.
            if (StepResult placed = packer.Place(span.size, fileName, packed.dataOffset); !placed) return placed;
            packed.width = header.width;
            packed.height = header.height;
            packed.dataSize = static_cast<std::uint32_t>(span.size);
            packed.bitsPerPixel = packed.fileBits = header.bitsPerPixel;
            packed.fileAlpha = found.fileAlpha;
            // CopyAt is given no source offset, so the file has to stand at the first pixel byte
            // before the call.
            file.Seek(static_cast<std::int64_t>(span.offset));
            return {packer.CopyAt(file, packed.dataOffset, span.size), {}};
        }
    }
    // Pixels to convert, a PNG, or a file whose read says why it is refused.
    LooseImageReader reader;
    if (StepResult read = reader.Read(fileName); !read) return read;
    const LooseImage& image = reader.Image();
    const std::uint64_t dataSize = image.PixelBytes();
    if (StepResult placed = packer.Place(dataSize, image.fileName, packed.dataOffset); !placed) return placed;
    packed.width = image.width;
    packed.height = image.height;
    packed.dataSize = static_cast<std::uint32_t>(dataSize);
    packed.bitsPerPixel = image.bitsPerPixel;
    packed.fileBits = image.fileBits;
    packed.fileAlpha = image.fileAlpha;
    packer.WriteAt(packed.dataOffset, image.pixels, packed.dataSize);
    return StepResult::Success();
}

}  // namespace tarnwick
