#include "imaging/tga_image.h"

#include <algorithm>
#include <cstring>
#include <new>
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
constexpr std::uint8_t kRunLengthTrueColor = 10;
constexpr std::uint8_t kColorMapPresent = 1;
constexpr std::uint8_t kAlphaBitsMask = 0x0F;
constexpr std::uint8_t kRightToLeft = 0x10;
constexpr std::uint8_t kTopToBottom = 0x20;
constexpr std::uint8_t kFrameDescriptor = 0x28;
constexpr std::uint8_t kOpaque = 255;

std::size_t ImageBytes(std::uint16_t width, std::uint16_t height, std::size_t bytesPerPixel) {
    return std::size_t{width} * std::size_t{height} * bytesPerPixel;
}

std::unique_ptr<std::uint8_t[]> AllocateBytes(std::size_t size) {
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]);
}

std::uint16_t Word(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

void PutWord(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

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

bool IsReadableDepth(std::uint8_t bitsPerPixel) {
    return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// A true-colour file may still carry a colour map; it lies between the image id and the
// pixels, and read as pixels it would shift the whole picture.
std::uint64_t ColorMapBytes(const TgaImage& image) {
    if (image.colorMapType != kColorMapPresent) return 0;
    return std::uint64_t{image.colorMapLength} * ((image.colorMapEntrySize + 7u) / 8u);
}

// Unpacks run-length packets into `out`: a header byte whose top bit marks a run of one
// pixel repeated, or else literal pixels, (header & 0x7F) + 1 of them. Packets may run on
// from one row into the next. Whatever the data does not cover stays zero.
void DecodeRunLength(const std::vector<std::uint8_t>& in, std::size_t bytesPerPixel, std::uint8_t* out,
                     std::size_t outSize) {
    std::fill(out, out + outSize, 0);
    std::size_t read = 0;
    std::size_t written = 0;
    while (written < outSize && read < in.size()) {
        const std::uint8_t packet = in[read++];
        const std::size_t count = (packet & 0x7Fu) + 1u;
        const std::size_t room = outSize - written;
        if ((packet & 0x80u) != 0) {
            if (in.size() - read < bytesPerPixel) break;
            const std::uint8_t* pixel = in.data() + read;
            read += bytesPerPixel;
            for (std::size_t i = 0; i < count && written + bytesPerPixel <= outSize; ++i) {
                std::memcpy(out + written, pixel, bytesPerPixel);
                written += bytesPerPixel;
            }
        } else {
            const std::size_t size = std::min({count * bytesPerPixel, in.size() - read, room});
            std::memcpy(out + written, in.data() + read, size);
            read += size;
            written += size;
        }
    }
}

}  // namespace

TgaImage::TgaImage(std::uint16_t frameWidth, std::uint16_t frameHeight, const std::uint8_t* framePixels) {
    CreateFromPixels(kFrameDescriptor, frameWidth, frameHeight, framePixels, 32);
}

TgaImage::~TgaImage() = default;
TgaImage::TgaImage(TgaImage&&) noexcept = default;
TgaImage& TgaImage::operator=(TgaImage&&) noexcept = default;

bool TgaImage::CreateFromPixels(std::uint8_t newDescriptor, std::uint16_t newWidth, std::uint16_t newHeight,
                                const std::uint8_t* sourcePixels, std::uint8_t newBitsPerPixel) {
    if (sourcePixels == nullptr) return false;
    *this = TgaImage();
    descriptor = newDescriptor;
    width = newWidth;
    height = newHeight;
    imageType = kUncompressedTrueColor;
    bitsPerPixel = newBitsPerPixel;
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

// Checks the header of a TGA file of `fileLength` bytes and finds where its pixels lie: the
// one set of rules for every way a TGA file is read. On success `image` holds the header.
TgaLoadResult CheckHeader(const std::uint8_t (&header)[kHeaderSize], std::uint64_t fileLength, TgaImage& image,
                          TgaPixelSpan& span) {
    TgaLoadResult result;
    const auto fail = [&result](TgaLoadStatus status) {
        result.status = status;
        return result;
    };
    TgaImage read;
    DecodeHeader(header, read);
    result.notTrueColour = read.imageType != kUncompressedTrueColor && read.imageType != kRunLengthTrueColor;
    if (!IsReadableDepth(read.bitsPerPixel)) return fail(TgaLoadStatus::UnsupportedDepth);

    const std::uint64_t dataOffset = kHeaderSize + read.idLength + ColorMapBytes(read);
    const std::size_t pixelBytes = ImageBytes(read.width, read.height, read.bitsPerPixel / 8u);
    // An image of no width or no height is whole without a pixel byte: packed files hold
    // such images, and what an extract writes of them a rebuild must read.
    if (pixelBytes == 0) {
        image = std::move(read);
        span = TgaPixelSpan{dataOffset, fileLength > dataOffset ? fileLength - dataOffset : 0, 0};
        return result;
    }
    if (fileLength <= dataOffset) return fail(TgaLoadStatus::NoPixels);
    const std::uint64_t available = fileLength - dataOffset;
    // Whatever the file holds: 24-bit pixels take 32 bits once read.
    const std::size_t bytesPerPixel = read.bitsPerPixel / 8u;
    if (!FitsImageLimit(read.width, read.height, bytesPerPixel == 3 ? 4 : bytesPerPixel)) {
        result.claimedWidth = read.width;
        result.claimedHeight = read.height;
        return fail(TgaLoadStatus::OverLimit);
    }
    // Not even run-length packets hold more than 128 pixels' bytes in one byte of the file: a
    // header that claims more describes no picture the file holds, and is not worth the memory.
    if (pixelBytes / 128 > available) return fail(TgaLoadStatus::TooLarge);
    image = std::move(read);
    span = TgaPixelSpan{dataOffset, available, pixelBytes};
    return result;
}

// What Load tells of what Read found.
void NoteLoad(const std::wstring& path, TgaLoadResult& result) {
    if (result.notTrueColour) {
        result.notices.push_back({Format(L"Non-true color TGA '%s' will not import properly!", {ShownName(path)})});
    }
    if (result.status == TgaLoadStatus::OverLimit) {
        result.notices.push_back({ImageTooLargeMessage(Format(L"The TGA file '%s'", {ShownName(FileNamePart(path))}),
                                                       result.claimedWidth, result.claimedHeight)});
    }
}

}  // namespace

TgaLoadResult TgaImage::ReadHeader(const std::wstring& path, BinaryFile& file, TgaPixelSpan& span) {
    TgaLoadResult result;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) {
        result.status = TgaLoadStatus::CannotOpen;
        result.systemError = file.OpenError();
        return result;
    }
    std::uint8_t header[kHeaderSize];
    if (file.Read(header, sizeof header) != sizeof header) {
        result.status = TgaLoadStatus::NoHeader;
        return result;
    }
    return CheckHeader(header, file.Length(), *this, span);
}

bool TgaImage::PixelsReadAsStored() const {
    return imageType == kUncompressedTrueColor && (bitsPerPixel == 16 || bitsPerPixel == 32) &&
           (descriptor & (kRightToLeft | kTopToBottom)) != 0;
}

TgaLoadResult TgaImage::Read(const std::wstring& path) {
    BinaryFile file;
    TgaPixelSpan span;
    TgaImage loaded;
    TgaLoadResult result = loaded.ReadHeader(path, file, span);
    if (!result) return result;
    const auto fail = [&result](TgaLoadStatus status) {
        result.status = status;
        return result;
    };
    const std::size_t pixelBytes = static_cast<std::size_t>(span.size);
    const std::size_t bytesPerPixel = loaded.bitsPerPixel / 8u;
    loaded.pixels = AllocateBytes(pixelBytes);
    if (!loaded.pixels) return fail(TgaLoadStatus::OutOfMemory);
    file.Seek(static_cast<std::int64_t>(span.offset));
    if (pixelBytes == 0) {
        loaded.imageType = kUncompressedTrueColor;
    } else if (loaded.imageType == kRunLengthTrueColor) {
        // At worst every pixel is a packet of its own, one byte longer than the pixel.
        const std::uint64_t encodedLimit = std::uint64_t{pixelBytes} + pixelBytes / bytesPerPixel;
        std::vector<std::uint8_t> encoded(static_cast<std::size_t>(std::min(span.available, encodedLimit)));
        encoded.resize(file.Read(encoded.data(), encoded.size()));
        if (encoded.empty()) return fail(TgaLoadStatus::NoPixels);
        DecodeRunLength(encoded, bytesPerPixel, loaded.pixels.get(), pixelBytes);
        loaded.imageType = kUncompressedTrueColor;
    } else {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(span.available, pixelBytes));
        const std::size_t got = file.Read(loaded.pixels.get(), wanted);
        if (got == 0) return fail(TgaLoadStatus::NoPixels);
        std::fill(loaded.pixels.get() + got, loaded.pixels.get() + pixelBytes, 0);
    }
    file.Close();

    if (!loaded.ExpandTo32Bits()) return fail(TgaLoadStatus::OutOfMemory);
    if ((loaded.descriptor & (kRightToLeft | kTopToBottom)) == 0) loaded.FlipToTopDown();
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

void EncodeTgaHeader(std::uint8_t descriptor, std::uint16_t width, std::uint16_t height, std::uint8_t bitsPerPixel,
                     std::uint8_t* header) {
    static_assert(kTgaHeaderBytes == kHeaderSize);
    std::uint8_t encoded[kHeaderSize];
    EncodeTrueColourHeader(descriptor, width, height, bitsPerPixel, encoded);
    std::memcpy(header, encoded, kHeaderSize);
}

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
            ++bottomRows;
            continue;
        }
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
    if (newWidth < 1 || newHeight < 1) return whole;
    return {leftmost, topRows, static_cast<std::uint16_t>(newWidth), static_cast<std::uint16_t>(newHeight)};
}

bool TgaImage::CopyRect(const TgaImage& from, const std::uint8_t* fromPixels, const PixelRect& rect,
                        std::uint8_t pixelBits) {
    const std::size_t bytesPerPixel = pixelBits / 8u;
    auto copied = AllocateBytes(ImageBytes(rect.width, rect.height, bytesPerPixel));
    if (!copied) return false;
    const std::size_t rowBytes = std::size_t{rect.width} * bytesPerPixel;
    for (std::size_t y = 0; rowBytes != 0 && y < rect.height; ++y) {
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

bool TgaImage::FlipToTopDown() {
    if (!pixels) return false;
    const std::size_t rowBytes = ImageBytes(width, 1, bitsPerPixel / 8u);
    for (std::size_t row = 0; row < height / 2u; ++row) {
        std::uint8_t* upper = pixels.get() + row * rowBytes;
        std::swap_ranges(upper, upper + rowBytes, pixels.get() + (height - 1u - row) * rowBytes);
    }
    descriptor = static_cast<std::uint8_t>((descriptor & ~kRightToLeft) | kTopToBottom);
    return true;
}

bool TgaImage::ExpandTo32Bits() {
    if (!pixels) return false;
    if (bitsPerPixel != 24) return true;
    const std::size_t pixelCount = ImageBytes(width, height, 1);
    auto expanded = AllocateBytes(pixelCount * 4);
    if (!expanded) return false;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        std::memcpy(expanded.get() + i * 4, pixels.get() + i * 3, 3);
        expanded[i * 4 + 3] = kOpaque;
    }
    pixels = std::move(expanded);
    bitsPerPixel = 32;
    return true;
}

bool TgaImage::DecodeFiveBitPixels() {
    if (!pixels || bitsPerPixel != 32) return false;
    const auto level = [](std::uint8_t c) { return static_cast<std::uint8_t>(c * 255 / 31); };
    const auto alpha = [](std::uint8_t t) {
        return t == 0 || t > 32 ? kOpaque : static_cast<std::uint8_t>((32 - t) * 255 / 32);
    };
    const std::size_t pixelCount = ImageBytes(width, height, 1);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        std::uint8_t* p = pixels.get() + i * 4;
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
    result = CheckHeader(header, length, read, span);
    if (!result) return result;
    if (!read.PixelsReadAsStored()) {
        // Pixels to unpack or turn are rare in frame files: they take the way of every image.
        file.Close();
        result = image_.Read(path);
        if (result) pixels_ = image_.pixels.get();
        return result;
    }
    // As Read does: the pixels the file holds, and zero for those of a file that ends early.
    const std::size_t offset = static_cast<std::size_t>(span.offset);
    const std::size_t size = static_cast<std::size_t>(span.size);
    const std::size_t stored = static_cast<std::size_t>(std::min<std::uint64_t>(span.available, span.size));
    if (bytes_.size() < offset + size) bytes_.resize(offset + size);
    if (got < offset + stored) got += file.Read(bytes_.data() + got, offset + stored - got);
    if (size != 0 && got <= offset) {
        result.status = TgaLoadStatus::NoPixels;
        return result;
    }
    const std::size_t held = std::min(got - std::min(got, offset), size);
    std::fill(bytes_.data() + offset + held, bytes_.data() + offset + size, 0);
    image_ = std::move(read);
    pixels_ = bytes_.data() + offset;
    return result;
}

}  // namespace tarnwick
