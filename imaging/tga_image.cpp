#include "imaging/tga_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "imaging/image_limit.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

// The largest image, 65535 × 65535 pixels of 4 bytes, needs a 64-bit size.
static_assert(sizeof(std::size_t) >= 8, "image sizes need a 64-bit size_t");

constexpr std::size_t kHeaderSize = 18;
constexpr std::uint8_t kUncompressedTrueColor = 2;
constexpr std::uint8_t kColorMapPresent = 1;
constexpr std::uint8_t kAlphaBitsMask = 0x0F;
// This bit and the next give the pixel order. With neither set, the file starts at its bottom row,
// and Read turns the rows over.
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopToBottom = 0x20;
// Rows top to bottom (0x20) with 8 alpha bits declared (0x08).
constexpr std::uint8_t kFrameDescriptor = 0x28;
constexpr std::uint8_t kOpaque = 255;

// Widened before multiplying, since the product of two 16-bit sizes can overflow an int.
std::size_t ImageBytes(std::uint16_t width, std::uint16_t height, std::size_t bytesPerPixel) {
    return std::size_t{width} * std::size_t{height} * bytesPerPixel;
}

// Gives null rather than throwing when memory runs out, so callers must test it. The bytes start
// out uninitialised: whoever fills the block has to cover all of it.
std::unique_ptr<std::uint8_t[]> AllocateBytes(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

// TGA words are stored low byte first: the bytes 0x40 0x01 make 0x0140, or 320.
std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void PutWord(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

// Copies the fields without judging them; CheckHeader does that afterwards. The byte positions
// must stay in step with EncodeHeader.
void DecodeHeader(const std::uint8_t (&bytes)[kHeaderSize], TgaImage& image) {
    image.idLength = bytes[0];
    image.colorMapType = bytes[1];
    image.imageType = bytes[2];
    image.colorMapFirst = Word(bytes + 3);
    image.colorMapLength = Word(bytes + 5);
    image.colorMapEntrySize = bytes[7];
    image.xOrigin = Word(bytes + 8);
    image.yOrigin = Word(bytes + 10);
    image.width = Word(bytes + 12);
    image.height = Word(bytes + 14);
    image.bitsPerPixel = bytes[16];
    image.descriptor = bytes[17];
}

void EncodeHeader(const TgaImage& image, std::uint8_t (&bytes)[kHeaderSize]) {
    bytes[0] = image.idLength;
    bytes[1] = image.colorMapType;
    bytes[2] = image.imageType;
    PutWord(bytes + 3, image.colorMapFirst);
    PutWord(bytes + 5, image.colorMapLength);
    bytes[7] = image.colorMapEntrySize;
    PutWord(bytes + 8, image.xOrigin);
    PutWord(bytes + 10, image.yOrigin);
    PutWord(bytes + 12, image.width);
    PutWord(bytes + 14, image.height);
    bytes[16] = image.bitsPerPixel;
    bytes[17] = image.descriptor;
}

// The colour map lies between the image id and the pixels, in a true-colour file too, where
// read as pixels it would shift the whole picture.
std::uint64_t ColorMapBytes(const TgaImage& image) {
    if (image.colorMapType != kColorMapPresent) return 0;
    // Entry sizes are in bits and round up to whole bytes: 256 entries of 15 bits take 256 × 2 =
    // 512 bytes.
    return std::uint64_t{image.colorMapLength} * ((image.colorMapEntrySize + 7u) / 8u);
}

}  // namespace

TgaImage::TgaImage(std::uint16_t frameWidth, std::uint16_t frameHeight, const std::uint8_t* framePixels) {
    CreateFromPixels(kFrameDescriptor, frameWidth, frameHeight, framePixels, 32);
}

TgaImage::~TgaImage() = default;
TgaImage::TgaImage(TgaImage&&) noexcept = default;
TgaImage& TgaImage::operator=(TgaImage&&) noexcept = default;

// Null pixels are refused before the reset, so the image then stays as it was. If memory runs out,
// it keeps the new header fields but has no pixels. `sourcePixels` must not point into this
// image's own pixels, as the reset drops them before the copy.
bool TgaImage::CreateFromPixels(std::uint8_t newDescriptor, std::uint16_t newWidth, std::uint16_t newHeight,
                                const std::uint8_t* sourcePixels, std::uint8_t newBitsPerPixel) {
    if (sourcePixels == nullptr) return false;
    *this = TgaImage();
    descriptor = newDescriptor;
    width = newWidth;
    height = newHeight;
    imageType = kUncompressedTrueColor;
    bitsPerPixel = newBitsPerPixel;
    // More than one declared alpha bit means the source has 4 bytes per pixel, whatever depth is
    // passed; otherwise the depth decides. The caller must supply that many bytes: descriptor 0x28
    // reads 4 per pixel, 0x21 with 16 bits reads 2.
    const std::size_t copiedPerPixel =
        (newDescriptor & kAlphaBitsMask) > 1 ? 4 : std::size_t{newBitsPerPixel} / 8;
    // Saving and drawing take bitsPerPixel / 8 bytes per pixel, which can be more than was
    // copied; the rest stays zero rather than unread memory.
    const std::size_t copied = ImageBytes(width, height, copiedPerPixel);
    const std::size_t held = std::max(copied, ImageBytes(width, height, std::size_t{newBitsPerPixel} / 8));
    pixels = AllocateBytes(held);
    if (!pixels) return false;
    std::memcpy(pixels.get(), sourcePixels, copied);
    std::fill(pixels.get() + copied, pixels.get() + held, 0);
    return true;
}

namespace {

constexpr std::uint8_t kColourMappedImage = 1;
constexpr std::uint8_t kGreyImage = 3;
constexpr std::uint8_t kRunLengthBit = 8;
constexpr std::uint8_t kOriginBits = kRightToLeft | kTopToBottom;

// How the pixels of a TGA file are stored, and what they become once read.
struct TgaCoding {
    enum class Kind { TrueColour, Grey, Mapped };
    Kind kind = Kind::TrueColour;
    bool runLength = false;
    std::size_t storedBytes = 0;  // of one pixel, or one index, in the pixel data
    std::size_t entryBytes = 0;   // of one colour of the map
    std::size_t readBytes = 0;    // of one pixel once read: 2 or 4
    bool alpha = false;           // whether the file keeps alpha
};

long long Number(unsigned value) { return static_cast<long long>(value); }

// The coding of a file with this header; nothing, with `form` saying what the file is, for a
// form the program does not read.
std::optional<TgaCoding> CodingOf(const TgaImage& header, std::wstring& form) {
    TgaCoding coding;
    coding.runLength = (header.imageType & kRunLengthBit) != 0;
    const unsigned bits = header.bitsPerPixel;
    const std::wstring compression = coding.runLength ? L" run-length" : L"";
    // 15- and 16-bit colours stay the words they are: every format that holds 16-bit pixels
    // holds these words, and no bit is lost.
    const auto colour = [](unsigned colourBits, std::size_t& stored, std::size_t& read, bool& alpha) {
        switch (colourBits) {
            case 15:
            case 16: stored = 2; read = 2; return true;
            case 24: stored = 3; read = 4; return true;
            case 32: stored = 4; read = 4; alpha = true; return true;
            default: return false;
        }
    };
    switch (header.imageType & ~kRunLengthBit) {
        case kUncompressedTrueColor:
            coding.kind = TgaCoding::Kind::TrueColour;
            if (colour(bits, coding.storedBytes, coding.readBytes, coding.alpha)) return coding;
            form = Format(L"a%s true-colour TGA of %d bits per pixel", {compression, Number(bits)});
            return std::nullopt;
        case kGreyImage:
            coding.kind = TgaCoding::Kind::Grey;
            coding.readBytes = 4;
            coding.storedBytes = bits / 8u;
            coding.alpha = bits == 16;
            if (bits == 8 || bits == 16) return coding;
            form = Format(L"a%s grey TGA of %d bits per pixel", {compression, Number(bits)});
            return std::nullopt;
        case kColourMappedImage:
            coding.kind = TgaCoding::Kind::Mapped;
            coding.storedBytes = 1;
            if (header.colorMapType != kColorMapPresent || header.colorMapLength == 0) {
                form = Format(L"a%s colour-mapped TGA without a colour map", {compression});
                return std::nullopt;
            }
            if (bits != 8) {
                form = Format(L"a%s colour-mapped TGA of %d-bit indices", {compression, Number(bits)});
                return std::nullopt;
            }
            if (colour(header.colorMapEntrySize, coding.entryBytes, coding.readBytes, coding.alpha)) return coding;
            form = Format(L"a%s colour-mapped TGA of %d-bit colours", {compression, Number(header.colorMapEntrySize)});
            return std::nullopt;
        case 0:
            form = L"a TGA that holds no image";
            return std::nullopt;
        default:
            form = Format(L"a TGA of image type %d", {Number(header.imageType)});
            return std::nullopt;
    }
}

// The colours of a colour-mapped file, the first of them numbered `first`.
struct ColourMap {
    const std::uint8_t* entries = nullptr;
    std::uint32_t first = 0;
    std::uint32_t length = 0;
};

// One colour of `bytes` bytes (2, 3 or 4, as the file stores it) as read.
void PutColour(const std::uint8_t* from, std::size_t bytes, std::uint8_t* to) {
    if (bytes == 3) {
        std::memcpy(to, from, 3);
        to[3] = kOpaque;
    } else {
        std::memcpy(to, from, bytes);
    }
}

// Turns `count` pixels stored as `coding` says into pixels as read. False, with the index in
// `missing`, at a pixel that names a colour the map does not hold.
bool ConvertPixels(const TgaCoding& coding, const ColourMap& map, const std::uint8_t* from, std::size_t count,
                   std::uint8_t* to, std::uint32_t& missing) {
    // An image of no pixels may come with no pixel data at all.
    if (count == 0) return true;
    switch (coding.kind) {
        case TgaCoding::Kind::TrueColour:
            if (coding.storedBytes == coding.readBytes) {
                std::memcpy(to, from, count * coding.readBytes);
                return true;
            }
            for (std::size_t i = 0; i < count; ++i) PutColour(from + i * coding.storedBytes, coding.storedBytes, to + i * 4);
            return true;
        case TgaCoding::Kind::Grey:
            for (std::size_t i = 0; i < count; ++i, from += coding.storedBytes, to += 4) {
                to[0] = to[1] = to[2] = from[0];
                to[3] = coding.storedBytes == 2 ? from[1] : kOpaque;
            }
            return true;
        case TgaCoding::Kind::Mapped:
            for (std::size_t i = 0; i < count; ++i, to += coding.readBytes) {
                const std::uint32_t index = from[i];
                if (index < map.first || index - map.first >= map.length) {
                    missing = index;
                    return false;
                }
                PutColour(map.entries + (index - map.first) * coding.entryBytes, coding.entryBytes, to);
            }
            return true;
    }
    return false;
}

// The bytes of pixels, up to `wanted`, that the run-length packets of `data` give: a header
// byte whose top bit marks a run of one pixel repeated, or else literal pixels, (header &
// 0x7F) + 1 of them. Packets may run on from one row into the next. Counted before any
// memory is taken for the pixels, so that a small file that claims a large image costs
// nothing.
std::uint64_t RunLengthBytes(std::span<const std::uint8_t> data, std::size_t pixelBytes, std::uint64_t wanted) {
    std::uint64_t given = 0;
    std::size_t at = 0;
    while (given < wanted && at < data.size()) {
        const std::uint8_t packet = data[at++];
        const std::size_t count = (packet & 0x7Fu) + 1u;
        if ((packet & 0x80u) != 0) {
            if (data.size() - at < pixelBytes) break;
            at += pixelBytes;
            given += count * pixelBytes;
        } else {
            const std::size_t whole = std::min(count, (data.size() - at) / pixelBytes);
            at += whole * pixelBytes;
            given += whole * pixelBytes;
            if (whole < count) break;
        }
    }
    return std::min(given, wanted);
}

// Unpacks the run-length packets of `data`, which RunLengthBytes found to hold every pixel,
// into `pixelCount` pixels as read. False as ConvertPixels is.
bool DecodeRunLength(const TgaCoding& coding, const ColourMap& map, std::span<const std::uint8_t> data,
                     std::size_t pixelCount, std::uint8_t* out, std::uint32_t& missing) {
    std::size_t done = 0;
    std::size_t at = 0;
    while (done < pixelCount && at < data.size()) {
        const std::uint8_t packet = data[at++];
        const std::size_t count = std::min<std::size_t>((packet & 0x7Fu) + 1u, pixelCount - done);
        std::uint8_t* to = out + done * coding.readBytes;
        if ((packet & 0x80u) != 0) {
            if (data.size() - at < coding.storedBytes) break;
            if (!ConvertPixels(coding, map, data.data() + at, 1, to, missing)) return false;
            for (std::size_t i = 1; i < count; ++i) std::memcpy(to + i * coding.readBytes, to, coding.readBytes);
            at += coding.storedBytes;
        } else {
            const std::size_t whole = std::min(count, (data.size() - at) / coding.storedBytes);
            if (!ConvertPixels(coding, map, data.data() + at, whole, to, missing)) return false;
            at += whole * coding.storedBytes;
            if (whole < count) break;
        }
        done += count;
    }
    return true;
}

// Puts pixels stored from another corner than the top-left in rows top to bottom, each left
// to right: every corner is one an editor may save from.
void TurnToTopLeft(std::uint8_t* pixels, std::uint16_t width, std::uint16_t height, std::size_t bytesPerPixel,
                   std::uint8_t descriptor) {
    const std::size_t rowBytes = std::size_t{width} * bytesPerPixel;
    if ((descriptor & kTopToBottom) == 0) {
        for (std::size_t row = 0; row < height / 2u; ++row) {
            std::uint8_t* upper = pixels + row * rowBytes;
            std::swap_ranges(upper, upper + rowBytes, pixels + (height - 1u - row) * rowBytes);
        }
    }
    if ((descriptor & kRightToLeft) != 0) {
        for (std::size_t row = 0; row < height; ++row) {
            std::uint8_t* first = pixels + row * rowBytes;
            for (std::size_t x = 0; x < width / 2u; ++x) {
                std::swap_ranges(first + x * bytesPerPixel, first + (x + 1) * bytesPerPixel,
                                 first + (width - 1u - x) * bytesPerPixel);
            }
        }
    }
}

// Where the colour map of a file with this header starts.
std::uint64_t ColourMapOffset(const TgaImage& header) { return kHeaderSize + header.idLength; }

// Checks the header of a TGA file of `fileLength` bytes and finds where its pixels lie: the
// one set of rules for every way a TGA file is read. On success `image` holds the header and
// `coding` how its pixels are stored.
TgaLoadResult CheckHeader(const std::uint8_t (&header)[kHeaderSize], std::uint64_t fileLength, TgaImage& image,
                          TgaPixelSpan& span, TgaCoding& coding) {
    TgaLoadResult result;
    const auto fail = [&result](TgaLoadStatus status) {
        result.status = status;
        return result;
    };
    TgaImage read;
    DecodeHeader(header, read);
    const std::optional<TgaCoding> found = CodingOf(read, result.form);
    if (!found) return fail(TgaLoadStatus::UnreadableForm);
    result.fileBits = read.imageType % kRunLengthBit == kColourMappedImage ? read.colorMapEntrySize : read.bitsPerPixel;
    result.fileAlpha = found->alpha;

    const std::uint64_t dataOffset = ColourMapOffset(read) + ColorMapBytes(read);
    const std::uint64_t available = fileLength > dataOffset ? fileLength - dataOffset : 0;
    const std::uint64_t storedBytes = std::uint64_t{read.width} * read.height * found->storedBytes;
    // An image of no width or no height is whole without a pixel byte: packed files hold
    // such images, and what an extract writes of them a rebuild must read.
    if (storedBytes != 0) {
        if (!FitsImageLimit(read.width, read.height, found->readBytes)) {
            result.claimedWidth = read.width;
            result.claimedHeight = read.height;
            return fail(TgaLoadStatus::OverLimit);
        }
        // A file whose colour map or uncompressed pixels end early; runs are counted when read.
        if (fileLength < dataOffset || (!found->runLength && available < storedBytes)) {
            result.heldBytes = std::min(available, storedBytes);
            result.neededBytes = storedBytes;
            return fail(TgaLoadStatus::CutShort);
        }
    }
    coding = *found;
    image = std::move(read);
    span = TgaPixelSpan{dataOffset, available, storedBytes};
    return result;
}

// Makes the pixels of `image`, whose header a check found to be coded as `coding`, of the
// file's colour map `map` and pixel data `data`, and gives the image the header of what it
// now holds. Fails, leaving `image` without pixels, at data that ends early, a colour the map
// lacks or no memory.
TgaLoadResult DecodePixels(TgaImage& image, const TgaCoding& coding, std::span<const std::uint8_t> map,
                           std::span<const std::uint8_t> data, TgaLoadResult result) {
    const auto fail = [&result](TgaLoadStatus status) {
        result.status = status;
        return result;
    };
    const std::size_t pixelCount = ImageBytes(image.width, image.height, 1);
    const std::uint64_t storedBytes = std::uint64_t{pixelCount} * coding.storedBytes;
    if (coding.runLength) {
        const std::uint64_t given = RunLengthBytes(data, coding.storedBytes, storedBytes);
        if (given < storedBytes) {
            result.heldBytes = given;
            result.neededBytes = storedBytes;
            return fail(TgaLoadStatus::CutShort);
        }
    }
    image.pixels = AllocateBytes(std::max<std::size_t>(pixelCount * coding.readBytes, 1));
    if (!image.pixels) return fail(TgaLoadStatus::OutOfMemory);
    const ColourMap colours{map.data(), image.colorMapFirst, image.colorMapLength};
    const bool converted =
        coding.runLength ? DecodeRunLength(coding, colours, data, pixelCount, image.pixels.get(), result.colour)
                         : ConvertPixels(coding, colours, data.data(), pixelCount, image.pixels.get(), result.colour);
    if (!converted) {
        image.pixels.reset();
        return fail(TgaLoadStatus::NoSuchColour);
    }
    TurnToTopLeft(image.pixels.get(), image.width, image.height, coding.readBytes, image.descriptor);
    image.idLength = 0;
    image.colorMapType = 0;
    image.imageType = kUncompressedTrueColor;
    image.colorMapFirst = 0;
    image.colorMapLength = 0;
    image.colorMapEntrySize = 0;
    image.bitsPerPixel = static_cast<std::uint8_t>(coding.readBytes * 8);
    image.descriptor = static_cast<std::uint8_t>((image.descriptor & ~kOriginBits) | kTopToBottom);
    return result;
}

// The bytes of the file from the colour map on that a read needs: the map and the pixel data,
// which for runs may take a byte more per pixel than the pixels.
std::uint64_t BytesToRead(const TgaImage& header, const TgaCoding& coding, const TgaPixelSpan& span) {
    const std::uint64_t mapBytes = ColorMapBytes(header);
    const std::uint64_t pixelCount = std::uint64_t{header.width} * header.height;
    const std::uint64_t dataBytes = coding.runLength ? span.size + pixelCount : span.size;
    return mapBytes + std::min(span.available, dataBytes);
}

// What Load tells of what Read found.
void NoteLoad(const std::wstring& path, TgaLoadResult& result) {
    if (result.status == TgaLoadStatus::OverLimit) {
        result.notices.push_back({ImageTooLargeMessage(Format(L"The TGA file '%s'", {ShownName(FileNamePart(path))}),
                                                       result.claimedWidth, result.claimedHeight)});
    }
}

// Opens `path` into `file` and reads its header; fails as a load does.
TgaLoadResult OpenTga(const std::wstring& path, BinaryFile& file, std::uint8_t (&header)[kHeaderSize]) {
    TgaLoadResult result;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) {
        result.status = TgaLoadStatus::CannotOpen;
        result.systemError = file.OpenError();
    } else if (file.Read(header, kHeaderSize) != kHeaderSize) {
        result.status = TgaLoadStatus::NoHeader;
    }
    return result;
}

}  // namespace

std::wstring TgaRefusalText(const TgaLoadResult& result, const std::wstring& fileName) {
    const std::wstring name = ShownName(FileNamePart(fileName));
    const std::wstring instead = L"save it as a 24- or 32-bit TGA or as a PNG";
    switch (result.status) {
        case TgaLoadStatus::Loaded:
        case TgaLoadStatus::CannotOpen:
        case TgaLoadStatus::OutOfMemory:
            return {};
        case TgaLoadStatus::NoHeader:
            return Format(L"'%s' is not a TGA image: it is shorter than a TGA header. Please %s.", {name, instead});
        case TgaLoadStatus::UnreadableForm:
            return Format(L"'%s' is %s, which Tarnwick can't read: %s.", {name, result.form, instead});
        case TgaLoadStatus::CutShort:
            return Format(L"'%s' is cut short: it holds %llu of the %llu bytes of pixels its header gives.",
                          {name, static_cast<unsigned long long>(result.heldBytes),
                           static_cast<unsigned long long>(result.neededBytes)});
        case TgaLoadStatus::NoSuchColour:
            return Format(L"'%s' has pixels of colour %d, which its colour map does not hold: %s.",
                          {name, static_cast<long long>(result.colour), instead});
        case TgaLoadStatus::OverLimit:
            return ImageTooLargeMessage(Format(L"The TGA file '%s'", {name}), result.claimedWidth, result.claimedHeight);
    }
    return {};
}

TgaLoadResult TgaImage::ReadHeader(const std::wstring& path, BinaryFile& file, TgaPixelSpan& span) {
    std::uint8_t header[kHeaderSize];
    TgaLoadResult result = OpenTga(path, file, header);
    if (!result) return result;
    TgaCoding coding;
    return CheckHeader(header, file.Length(), *this, span, coding);
}

bool TgaImage::PixelsReadAsStored() const {
    return imageType == kUncompressedTrueColor && (bitsPerPixel == 16 || bitsPerPixel == 32) &&
           (descriptor & kOriginBits) == kTopToBottom;
}

TgaLoadResult TgaImage::Read(const std::wstring& path) {
    BinaryFile file;
    std::uint8_t header[kHeaderSize];
    TgaLoadResult result = OpenTga(path, file, header);
    if (!result) return result;
    TgaImage loaded;
    TgaPixelSpan span;
    TgaCoding coding;
    result = CheckHeader(header, file.Length(), loaded, span, coding);
    if (!result) return result;
    if (loaded.PixelsReadAsStored()) {
        // Read straight into the image's own buffer.
        loaded.pixels = AllocateBytes(std::max<std::size_t>(static_cast<std::size_t>(span.size), 1));
        if (!loaded.pixels) {
            result.status = TgaLoadStatus::OutOfMemory;
            return result;
        }
        file.Seek(static_cast<std::int64_t>(span.offset));
        if (file.Read(loaded.pixels.get(), static_cast<std::size_t>(span.size)) != span.size) {
            result.status = TgaLoadStatus::CutShort;  // the file shrank since its length was asked
            result.neededBytes = span.size;
            return result;
        }
    } else {
        const std::uint64_t mapBytes = ColorMapBytes(loaded);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(BytesToRead(loaded, coding, span)));
        file.Seek(static_cast<std::int64_t>(ColourMapOffset(loaded)));
        bytes.resize(file.Read(bytes.data(), bytes.size()));
        const std::span<const std::uint8_t> all(bytes);
        const std::size_t mapHeld = static_cast<std::size_t>(std::min<std::uint64_t>(mapBytes, all.size()));
        result = DecodePixels(loaded, coding, all.first(mapHeld), all.subspan(mapHeld), result);
        if (!result) return result;
    }
    file.Close();
    loaded.imageType = kUncompressedTrueColor;
    *this = std::move(loaded);
    return result;
}

TgaLoadResult TgaImage::Load(const std::wstring& path) {
    TgaLoadResult result = Read(path);
    NoteLoad(path, result);
    return result;
}


namespace {

// The header of an uncompressed true-colour image of these dimensions.
void EncodeTrueColourHeader(std::uint8_t descriptor, std::uint16_t width, std::uint16_t height,
                            std::uint8_t bitsPerPixel, std::uint8_t (&header)[kHeaderSize]) {
    TgaImage image;
    image.imageType = kUncompressedTrueColor;
    image.descriptor = descriptor;
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bitsPerPixel;
    EncodeHeader(image, header);
}

void WriteTgaFile(BinaryFile& file, const std::uint8_t (&header)[kHeaderSize], const std::uint8_t* pixels,
                  std::size_t size) {
    // An extract writes thousands of small images: each goes to its file in one write, header
    // and pixels together, through a buffer kept from one image to the next. A large image is
    // written as it lies, its header first.
    constexpr std::size_t kJoinedBytes = 1 << 20;
    if (size < kJoinedBytes) {
        thread_local std::vector<std::uint8_t> joined;
        joined.assign(header, header + kHeaderSize);
        joined.insert(joined.end(), pixels, pixels + size);
        file.Write(joined.data(), joined.size());
    } else {
        file.Write(header, kHeaderSize);
        file.Write(pixels, size);
    }
    file.Close();
}

}  // namespace

// `header` must have room for 18 bytes.
void EncodeTgaHeader(std::uint8_t descriptor, std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel,
                     std::uint8_t* header) {
    static_assert(kTgaHeaderBytes == kHeaderSize);
    std::uint8_t encoded[kHeaderSize];
    EncodeTrueColourHeader(descriptor, width, height, bitsPerPixel, encoded);
    std::memcpy(header, encoded, kHeaderSize);
}

// Writes at the file's current position; the caller must follow with pixels of the same dimensions
// and depth.
void WriteTgaHeader(BinaryFile& file, std::uint8_t descriptor, std::uint16_t width, std::uint16_t height,
                    std::uint8_t bitsPerPixel) {
    std::uint8_t header[kHeaderSize];
    EncodeTrueColourHeader(descriptor, width, height, bitsPerPixel, header);
    file.Write(header, sizeof header);
}

TgaSaveResult TgaImage::Save(const std::wstring& path) {
    if (path.empty() || !pixels) return {};
    BinaryFile file;
    if (!file.Create(path, ShareMode::DenyWrite)) return {false, file.OpenError()};
    return {Write(file), 0};
}

bool TgaImage::Write(BinaryFile& file) const {
    if (!pixels) return false;
    std::uint8_t header[kHeaderSize];
    EncodeHeader(*this, header);
    WriteTgaFile(file, header, pixels.get(), ImageBytes(width, height, bitsPerPixel / 8u));
    return true;
}

bool WriteTgaPixels(BinaryFile& file, std::uint8_t descriptor, std::uint16_t width, std::uint16_t height,
                    std::uint8_t bitsPerPixel, const std::uint8_t* pixels) {
    if (pixels == nullptr) return false;
    std::uint8_t header[kHeaderSize];
    EncodeTrueColourHeader(descriptor, width, height, bitsPerPixel, header);
    WriteTgaFile(file, header, pixels, ImageBytes(width, height, bitsPerPixel / 8u));
    return true;
}

// Finds the smallest rectangle holding all pixels whose alpha isn't zero; `pixels` must be 4 bytes
// each, alpha last. In a 10 × 8 image with such pixels in columns 2 to 5 and rows 3 to 4, the
// margins are 3 rows above and 3 below, and the result is left 2, top 3, size 4 × 2.
PixelRect FindOpaqueRect(const std::uint8_t* pixels, std::uint16_t width, std::uint16_t height) {
    const PixelRect whole{0, 0, width, height};
    const auto isOpaque = [&](int x, int y) {
        return pixels[(static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4 + 3] != 0;
    };
    int leftmost = width;
    int rightmost = 0;
    int topRows = 0;
    int bottomRows = 0;
    bool seenOpaqueRow = false;
    for (int y = 0; y < height; ++y) {
        int first = 0;
        while (first < width && !isOpaque(first, y)) ++first;
        if (first == width) {
            if (!seenOpaqueRow) ++topRows;
            // Counts each empty row, and the next row with a visible pixel sets it back to 0, so
            // at the end it holds just the empty rows at the bottom.
            ++bottomRows;
            continue;
        }
        // The search from the right needs no lower bound: it stops at `first` at the latest.
        int last = width - 1;
        while (!isOpaque(last, y)) --last;
        leftmost = std::min(leftmost, first);
        rightmost = std::max(rightmost, last);
        seenOpaqueRow = true;
        bottomRows = 0;
    }
    if ((width - rightmost - 1) + leftmost + topRows + bottomRows == 0) return whole;
    const int newWidth = rightmost + 1 - leftmost;
    const int newHeight = height - topRows - bottomRows;
    // Reached by a fully transparent image: both row counts equal the height, the new height is
    // negative, and the whole image is returned instead of an empty one.
    if (newWidth < 1 || newHeight < 1) return whole;
    return {leftmost, topRows, static_cast<std::uint16_t>(newWidth), static_cast<std::uint16_t>(newHeight)};
}

// `rect` must lie within `from`, and `pixelBits` must be the depth of `fromPixels`, which are
// passed apart because they may lie outside the image, as a frame reader's do. The new pixels are
// complete before any field changes, so an image can be cropped into itself and stays as it was if
// memory runs out.
bool TgaImage::CopyRect(const TgaImage& from, const std::uint8_t* fromPixels, const PixelRect& rect,
                        std::uint8_t pixelBits) {
    const std::size_t bytesPerPixel = pixelBits / 8u;
    auto copied = AllocateBytes(ImageBytes(rect.width, rect.height, bytesPerPixel));
    if (!copied) return false;
    const std::size_t rowBytes = std::size_t{rect.width} * bytesPerPixel;
    for (std::size_t y = 0; rowBytes != 0 && y < rect.height; ++y) {
        // Left 2, top 3 in an image 10 pixels wide, at 4 bytes each, starts at (3 × 10 + 2) × 4 =
        // 128.
        const std::size_t at = ((y + static_cast<std::size_t>(rect.top)) * from.width + static_cast<std::size_t>(rect.left)) *
                               bytesPerPixel;
        std::memcpy(copied.get() + y * rowBytes, fromPixels + at, rowBytes);
    }
    idLength = from.idLength;
    colorMapType = from.colorMapType;
    imageType = from.imageType;
    colorMapFirst = from.colorMapFirst;
    colorMapLength = from.colorMapLength;
    colorMapEntrySize = from.colorMapEntrySize;
    xOrigin = from.xOrigin;
    yOrigin = from.yOrigin;
    descriptor = from.descriptor;
    width = rect.width;
    height = rect.height;
    bitsPerPixel = pixelBits;
    pixels = std::move(copied);
    return true;
}

// Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
// It doesn't look at the current order, so the caller must check first: a second call would turn
// the image upside down again.
bool TgaImage::FlipToTopDown() {
    if (!pixels) return false;
    const std::size_t rowBytes = ImageBytes(width, 1, bitsPerPixel / 8u);
    for (std::size_t row = 0; row < height / 2u; ++row) {
        std::uint8_t* upper = pixels.get() + row * rowBytes;
        std::swap_ranges(upper, upper + rowBytes, pixels.get() + (height - 1u - row) * rowBytes);
    }
    // Records the new order, so 0x08 becomes 0x28 and later checks see rows that need no turning.
    descriptor = static_cast<std::uint8_t>((descriptor & ~kRightToLeft) | kTopToBottom);
    return true;
}

bool TgaImage::ExpandTo32Bits() {
    if (!pixels) return false;
    if (bitsPerPixel != 24) return true;
    const std::size_t pixelCount = ImageBytes(width, height, 1);
    auto expanded = AllocateBytes(pixelCount * 4);
    if (!expanded) return false;
    for (std::size_t i = 0; i < pixelCount; ++i) PutColour(pixels.get() + i * 3, 3, expanded.get() + i * 4);
    pixels = std::move(expanded);
    bitsPerPixel = 32;
    return true;
}

// Converts in place from red-first pixels with levels 0 to 31 to blue-first ones with levels 0 to
// 255. Call it once per image, as converted pixels look no different to it. Levels above 31 don't
// fit the result: 40 would give 329, which wraps to 73.
bool TgaImage::DecodeFiveBitPixels() {
    if (!pixels || bitsPerPixel != 32) return false;
    const auto level = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 255 / 31); };
    const auto alpha = [](std::uint8_t t) {
        // The source counts transparency, not opacity: 8 gives 24 × 255 / 32 = 191 and 32 gives 0,
        // while 0 and anything above 32 are opaque.
        return t == 0 || t > 32 ? kOpaque : static_cast<std::uint8_t>((32 - t) * 255 / 32);
    };
    const std::size_t pixelCount = ImageBytes(width, height, 1);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        std::uint8_t* p = pixels.get() + i * 4;
        // All four are copied out first, because red and blue trade places and the first write
        // would destroy red.
        const std::uint8_t red = p[0];
        const std::uint8_t green = p[1];
        const std::uint8_t blue = p[2];
        const std::uint8_t transparency = p[3];
        p[0] = level(blue);
        p[1] = level(green);
        p[2] = level(red);
        p[3] = alpha(transparency);
    }
    return true;
}

TgaLoadResult TgaFrameReader::Load(const std::wstring& path) {
    pixels_ = nullptr;
    TgaLoadResult result = Read(path);
    NoteLoad(path, result);
    return result;
}

TgaLoadResult TgaFrameReader::Read(const std::wstring& path) {
    TgaLoadResult result;
    BinaryFile file;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) {
        result.status = TgaLoadStatus::CannotOpen;
        result.systemError = file.OpenError();
        return result;
    }
    // The header and, in a file of the usual size, all the pixels come in one read.
    const std::uint64_t length = file.Length();
    const std::size_t first =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, std::max(bytes_.size(), kFirstRead)));
    if (bytes_.size() < first) bytes_.resize(first);
    std::size_t got = file.Read(bytes_.data(), first);
    if (got < kHeaderSize) {
        result.status = TgaLoadStatus::NoHeader;
        return result;
    }
    std::uint8_t header[kHeaderSize];
    std::memcpy(header, bytes_.data(), kHeaderSize);
    TgaImage read;
    TgaPixelSpan span;
    TgaCoding coding;
    result = CheckHeader(header, length, read, span, coding);
    if (!result) return result;
    if (!read.PixelsReadAsStored()) {
        // Pixels to unpack, convert or turn are rare in frame files: they take the way of
        // every image.
        file.Close();
        result = image_.Read(path);
        if (result) pixels_ = image_.pixels.get();
        return result;
    }
    const std::size_t offset = static_cast<std::size_t>(span.offset);
    const std::size_t size = static_cast<std::size_t>(span.size);
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    if (got < offset + size) got += file.Read(bytes_.data() + got, offset + size - got);
    if (got < offset + size) {
        // The file shrank since its length was asked.
        result.status = TgaLoadStatus::CutShort;
        result.heldBytes = got > offset ? got - offset : 0;
        result.neededBytes = size;
        return result;
    }
    image_ = std::move(read);
    pixels_ = bytes_.data() + offset;
    return result;
}

}  // namespace tarnwick
