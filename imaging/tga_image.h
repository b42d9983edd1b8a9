#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/step_result.h"

namespace tarnwick {

// What became of reading a TGA file.
enum class TgaLoadStatus {
    Loaded,
    CannotOpen,      // the file can't be opened; the result's systemError says why
    NoHeader,        // the file is shorter than the 18-byte header
    UnreadableForm,  // a form of TGA the program does not read; the result's form names it
    CutShort,        // the pixel data, or its runs, end before the image does
    NoSuchColour,    // a pixel of a colour-mapped file names a colour its map does not hold
    OverLimit,       // the pixels would take more than the memory an image may (image_limit.h)
    OutOfMemory,
};

struct TgaLoadResult {
    TgaLoadStatus status = TgaLoadStatus::Loaded;
    std::uint32_t systemError = 0;  // of a failed open
    // The size the header claims, for the message of an image over the limit.
    std::uint16_t claimedWidth = 0;
    std::uint16_t claimedHeight = 0;
    // Of a file cut short: the bytes of pixels it holds, and those its header gives.
    std::uint64_t heldBytes = 0;
    std::uint64_t neededBytes = 0;
    // Of an unreadable form, what it is ("a 12-bit grey"); of a missing colour, its index.
    std::wstring form;
    std::uint32_t colour = 0;
    // What the file holds, whatever the pixels became: its bits per pixel (8 for an 8-bit
    // index or grey) and whether it keeps alpha.
    std::uint8_t fileBits = 0;
    bool fileAlpha = false;
    // What Load has to tell the user about the file, for whoever runs the load to show.
    std::vector<Problem> notices;

    explicit operator bool() const { return status == TgaLoadStatus::Loaded; }
};

// Why a TGA file that did not load is refused, naming `fileName`, and what to save instead
// where the file's form is at fault; empty for a load that succeeded or an open that failed
// (whose words are the caller's: "Error %d opening file '...'.").
std::wstring TgaRefusalText(const TgaLoadResult& result, const std::wstring& fileName);

// What became of writing a TGA file.
struct TgaSaveResult {
    bool saved = false;
    std::uint32_t systemError = 0;  // of a create that failed; 0 when there were no pixels

    explicit operator bool() const { return saved; }
};

// Where the pixels of a TGA file lie, as its header says.
struct TgaPixelSpan {
    std::uint64_t offset = 0;     // of the first pixel byte in the file
    std::uint64_t available = 0;  // bytes in the file from there to its end
    std::uint64_t size = 0;       // width × height × bytes per pixel
};

class BinaryFile;

// A rectangle of an image's pixels.
struct PixelRect {
    int left = 0;
    int top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

// An image as the 18-byte header of a true-colour TGA file, field for field as in the file,
// followed by its owned pixel buffer, rows top to bottom. Every image the program unpacks
// from a game file, or packs back into one, passes through it.
//
// Descriptor bits: 0-3 alpha bits per pixel; 0x10 right-to-left; 0x20 rows top to bottom.
// Pixels: 16 bits as one word of 5-bit red (14-10), green (9-5), blue (4-0); 24 bits as blue,
// green, red (read only); 32 bits as blue, green, red, alpha (0 transparent, 255 opaque).
//
// The buffer always holds at least width × height × (bitsPerPixel / 8) bytes; code that sets
// the fields by hand keeps it so.
struct TgaImage {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    std::uint8_t imageType = 0;
    std::uint16_t colorMapFirst = 0;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;
    std::uint16_t xOrigin = 0;
    std::uint16_t yOrigin = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bitsPerPixel = 0;
    std::uint8_t descriptor = 0;
    std::unique_ptr<std::uint8_t[]> pixels;

    TgaImage() = default;
    // An effect frame: descriptor 0x28, 32 bits per pixel, the pixels copied.
    TgaImage(std::uint16_t frameWidth, std::uint16_t frameHeight, const std::uint8_t* framePixels);
    ~TgaImage();
    TgaImage(const TgaImage&) = delete;
    TgaImage& operator=(const TgaImage&) = delete;
    TgaImage(TgaImage&&) noexcept;
    TgaImage& operator=(TgaImage&&) noexcept;

    // Copies width × height pixels from the caller's buffer; 4 bytes per pixel when the
    // descriptor declares more than one alpha bit, else bitsPerPixel / 8.
    bool CreateFromPixels(std::uint8_t newDescriptor, std::uint16_t newWidth, std::uint16_t newHeight,
                          const std::uint8_t* sourcePixels, std::uint8_t newBitsPerPixel);
    // Reads a TGA file as editors write it: true colour of 15, 16, 24 or 32 bits, grey of 8
    // bits or 16 (grey and alpha), colour-mapped with an 8-bit index into a map of 15-, 16-,
    // 24- or 32-bit colours; each uncompressed or run-length encoded, from any of the four
    // corners, with or without an image id, extension area and footer. Afterwards the header
    // is that of an uncompressed true-colour image (imageType 2, no image id or colour map),
    // rows run top to bottom and left to right, and the pixels are 16-bit words where the
    // file holds 15- or 16-bit colours, else 32-bit blue, green, red, alpha: grey g becomes
    // g, g, g, and a file without alpha is opaque. A file cut short, of another form or
    // naming a colour its map lacks is refused; any failure leaves the image as it was.
    // Shows nothing.
    TgaLoadResult Read(const std::wstring& path);
    // The first half of Read: opens the file into `file`, reads its header into this image,
    // which then holds no pixels, and finds where the pixels lie. Fails as Read fails on the
    // header (an uncompressed file cut short among them), leaving the image as it was; shows
    // nothing.
    TgaLoadResult ReadHeader(const std::wstring& path, BinaryFile& file, TgaPixelSpan& span);
    // Whether Read gives the pixel bytes of the file as they stand: uncompressed 16- or
    // 32-bit pixels stored from the top-left corner. Such pixels can be copied straight from
    // the file.
    bool PixelsReadAsStored() const;
    // Read, after which an image over the limit gets a notice that says so among the
    // result's notices.
    TgaLoadResult Load(const std::wstring& path);
    // Writes the header as held and the pixels; fails when there are no pixels or the file
    // can't be created. Write errors throw FileError.
    TgaSaveResult Save(const std::wstring& path);
    // The same into a file opened for it (an output of a command, opened through its gate);
    // false when there are no pixels.
    bool Write(BinaryFile& file) const;
    // The conversions below return false, leaving the image as it was, when they could not do
    // their work: no pixels, a depth they don't apply to, or no memory for the new pixels.

    // Becomes an image of `rect` of `fromPixels`, pixels of `pixelBits` bits (16 or 32) in rows
    // of `from.width`, with the other fields of `from`; `from` may be this image. False,
    // leaving the image as it was, when there is no memory for the pixels.
    bool CopyRect(const TgaImage& from, const std::uint8_t* fromPixels, const PixelRect& rect,
                  std::uint8_t pixelBits = 32);
    // Puts bottom-up rows top to bottom and marks the descriptor so.
    bool FlipToTopDown();
    // Makes 24-bit pixels 32-bit with alpha 255; other depths stay as they are.
    bool ExpandTo32Bits();
    // Turns 32-bit pixels of red, green, blue 0..31 and a transparency level 0..32 into blue,
    // green, red, alpha.
    bool DecodeFiveBitPixels();
};

inline constexpr std::size_t kTgaHeaderBytes = 18;

// The rectangle of 32-bit pixels that holds every one not fully transparent; the whole image
// when nothing lies outside it or no pixel is opaque. A rebuild keeps that rectangle of each
// image (CopyRect).
PixelRect FindOpaqueRect(const std::uint8_t* pixels, std::uint16_t width, std::uint16_t height);

// Reads TGA files one after another into buffers that it keeps, for a caller that needs one
// image at a time: a file whose pixels are read as they are stored comes in one read, without
// a fresh buffer of its own. What it reads, notes and refuses is what TgaImage::Load does.
class TgaFrameReader {
public:
    // Running out of memory throws std::bad_alloc.
    TgaLoadResult Load(const std::wstring& path);
    // The image last loaded: its fields, and pixels laid out as TgaImage::Read leaves them,
    // which last until the next Load.
    const TgaImage& Image() const { return image_; }
    const std::uint8_t* Pixels() const { return pixels_; }

private:
    static constexpr std::size_t kFirstRead = 64 * 1024;
    TgaLoadResult Read(const std::wstring& path);
    std::vector<std::uint8_t> bytes_;
    TgaImage image_;  // without pixels, unless the file's needed converting
    const std::uint8_t* pixels_ = nullptr;
};

// Puts the header of an uncompressed true-colour TGA file in `header`, for a caller that
// writes it and the pixels after it in one go.
void EncodeTgaHeader(std::uint8_t descriptor, std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel,
                     std::uint8_t* header);

// Writes the 18-byte header of an uncompressed true-colour TGA file, for pixels that the
// caller copies after it straight from where they are kept.
void WriteTgaHeader(BinaryFile& file, std::uint8_t descriptor, std::uint16_t width, std::uint16_t height,
                    std::uint8_t bitsPerPixel);

// Writes an uncompressed true-colour TGA file into `file` straight from `pixels`,
// `bitsPerPixel` / 8 bytes each, laid out as `descriptor` says: the file Write writes for an
// image made with CreateFromPixels of the same values, without the copy. False when there are
// no pixels.
bool WriteTgaPixels(BinaryFile& file, std::uint8_t descriptor, std::uint16_t width, std::uint16_t height,
                    std::uint8_t bitsPerPixel, const std::uint8_t* pixels);

}  // namespace tarnwick
