/*
 * Turns a PNG file held in memory into one buffer of 8-bit pixels, refusing it with a message at
 * the first thing in it that does not hold. DecodePng runs the steps in order: ReadChunks walks
 * the file and fills a Chunks, whose spans point into the caller's bytes; InflatedSize is weighed
 * against the compressed bytes before the image is allocated; then InflatePixels hands zlib's
 * output piece by piece to a RowDecoder, which writes into the image. The later steps index and
 * shift by the header's values without testing them again, so they rely on ReadHeader having
 * passed them.
 */
#include "imaging/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

#include "imaging/image_limit.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, type and CRC around each chunk's data.
constexpr std::size_t kChunkFrame = 12;
// A chunk's length is at most 2^31 - 1, so that no reader must hold lengths of 32 bits.
constexpr std::uint32_t kLargestChunk = 0x7FFFFFFF;
// Deflate gives at most 1032 bytes for each byte it is given (258-byte matches of two bits
// each, and the block headers around them), so compressed data of N bytes that claims more
// than about 1032 N bytes can't hold its image, and the image's memory is never asked for.
constexpr std::uint64_t kLargestInflateRatio = 1032;
// With no compressed bytes at all, an image of up to 1024 inflated bytes still passes the bound;
// InflatePixels then refuses it because its stream has no end.
constexpr std::uint64_t kInflateSlack = 1024;
// A TGA file, the form every packed image takes, holds at most 65535 pixels on a side.
constexpr std::uint32_t kLargestSide = 65535;

// The values are the colour type byte of IHDR itself, so header.colourType is compared with them
// untranslated.
enum ColourType : std::uint8_t { Grey = 0, Rgb = 2, Indexed = 3, GreyAlpha = 4, Rgba = 6 };

// Widening before the shift keeps a first byte of 0x80 or more out of an int's sign bit. Four
// bytes must be readable at `at`; 00 00 01 02 gives 258.
std::uint32_t BigEndian32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

std::uint16_t BigEndian16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] << 8 | at[1]); }

bool IsType(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depth = 0;
    std::uint8_t colourType = 0;
    bool interlaced = false;

    // Samples per pixel in the file, not in the output: an indexed pixel counts 1 although it
    // becomes four bytes. Grey and Indexed take the default.
    unsigned Channels() const {
        switch (colourType) {
            case Rgb: return 3;
            case GreyAlpha: return 2;
            case Rgba: return 4;
            default: return 1;
        }
    }
};

// Whether the bit depth is one PNG allows for the colour type.
bool IsAllowedDepth(std::uint8_t colourType, std::uint8_t depth) {
    // Sample relies on this table: the depths under 8 are 1, 2 and 4, which divide a byte evenly,
    // so a sample does not straddle two bytes.
    switch (colourType) {
        case Grey: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case Indexed: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case Rgb:
        case GreyAlpha:
        case Rgba: return depth == 8 || depth == 16;
        default: return false;
    }
}

// What the chunks of a file say, and where its compressed pixels lie.
struct Chunks {
    Header header;
    std::vector<std::array<std::uint8_t, 3>> palette;  // red, green, blue
    // The tRNS data as it stands in the file's bytes, which must outlive this. What it means
    // depends on the colour type, so PlaceRow interprets it.
    Bytes transparency;
    std::vector<Bytes> data;  // the IDAT chunks' data, in file order, none empty
    // The sizes in `data` added up; DecodePng bounds the image they can hold with it.
    std::uint64_t dataBytes = 0;
};

// One pass of the image: all of it, or one of the seven of Adam7 interlace.
struct Pass {
    // The pass's first pixel, and the steps from one of its pixels to the next, in image
    // coordinates.
    std::uint32_t x0, y0, dx, dy;
};
constexpr Pass kWholeImage[] = {{0, 0, 1, 1}};
// Together the passes reach each pixel exactly once: (6, 4) belongs to the fourth, {2, 0, 4, 4},
// and the odd rows are all left to the last.
constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Rounds up, so a last partial step still counts: side 5 from 4 in steps of 8 gives (5 - 4 + 7) /
// 8 = 1. A side of 4 has nothing at 4 and gives 0; without that test the unsigned subtraction
// could wrap.
std::uint32_t PassSide(std::uint32_t side, std::uint32_t start, std::uint32_t step) {
    return side > start ? (side - start + step - 1) / step : 0;
}

// Builds the refusals for one file, keeping its name in the form shown to the user so that the
// steps need not pass it along.
class Messages {
public:
    explicit Messages(const std::wstring& name) : name_(ShownName(name)) {}

    StepResult NotPng() const {
        return StepResult::Refused(Format(L"The file '%s' is not a PNG image the program can read.", {name_}));
    }
    StepResult Damaged(const std::wstring& why) const {
        return StepResult::Refused(Format(L"'%s' is damaged: %s.", {name_, why}));
    }
    StepResult ChunkFailsCheck(const std::uint8_t* type) const {
        // The type is four bytes inside the file with no terminator, hence the explicit length.
        return Damaged(Format(L"chunk %s fails its check", {ShownName(std::string_view(reinterpret_cast<const char*>(type), 4))}));
    }
    StepResult CutShort(const std::wstring& why) const {
        return StepResult::Refused(Format(L"'%s' is cut short: %s.", {name_, why}));
    }
    StepResult PixelsEndEarly() const { return CutShort(L"its pixel data ends before its image does"); }
    StepResult TooLarge(std::uint32_t width, std::uint32_t height) const {
        return StepResult::Refused(Format(L"'%s' is %u x %u: larger than Tarnwick takes.",
                                          {name_, static_cast<unsigned long long>(width),
                                           static_cast<unsigned long long>(height)}));
    }

private:
    std::wstring name_;
};

// Fills `header` before testing it, so its values count only when this succeeds. The form is
// tested before the size: 0 x 10 is reported as damaged, 70000 x 10 as too large.
StepResult ReadHeader(const Messages& say, Bytes data, Header& header) {
    const StepResult wrong = say.Damaged(L"its header (chunk IHDR) gives no image a PNG can hold");
    if (data.size() != 13) return wrong;
    header.width = BigEndian32(data.data());
    header.height = BigEndian32(data.data() + 4);
    header.depth = data[8];
    header.colourType = data[9];
    const std::uint8_t compression = data[10];
    const std::uint8_t filter = data[11];
    const std::uint8_t interlace = data[12];
    header.interlaced = interlace == 1;
    // PNG limits a side to the same 2^31 - 1 as a chunk's length, so the one constant serves both.
    if (header.width == 0 || header.height == 0 || header.width > kLargestChunk || header.height > kLargestChunk ||
        !IsAllowedDepth(header.colourType, header.depth) || compression != 0 || filter != 0 || interlace > 1) {
        return wrong;
    }
    // Before a byte of pixels is inflated or a byte of memory asked for.
    if (header.width > kLargestSide || header.height > kLargestSide || !FitsImageLimit(header.width, header.height)) {
        return say.TooLarge(header.width, header.height);
    }
    return StepResult::Success();
}

// Walks the chunks up to IEND, checking each one's CRC, and notes what the decoder needs.
StepResult ReadChunks(const Messages& say, Bytes bytes, Chunks& chunks) {
    // The size is tested first because std::equal reads eight bytes of the file.
    if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        return say.NotPng();
    }
    std::size_t at = kSignature.size();
    bool haveHeader = false;
    // Each turn takes one whole chunk. The walk stops at IEND, leaving what follows it unread, or
    // where the file ends on a chunk's boundary.
    while (at < bytes.size()) {
        if (bytes.size() - at < kChunkFrame) return say.CutShort(L"its last chunk ends early");
        const std::uint32_t length = BigEndian32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        if (length > kLargestChunk) return say.Damaged(L"a chunk claims more than 2 GB");
        // Subtracting from what is left, at least kChunkFrame by the test above, can't wrap as
        // adding an untrusted length to `at` could. With 20 bytes left, a chunk may hold 8 bytes
        // of data; a length of 9 is refused.
        if (bytes.size() - at - kChunkFrame < length) {
            return say.CutShort(Format(L"chunk %s ends after the end of the file",
                                       {ShownName(std::string_view(reinterpret_cast<const char*>(type), 4))}));
        }
        const Bytes data = bytes.subspan(at + 8, length);
        // The CRC covers the type and the data but not the length. It is stored right after the
        // data.
        uLong crc = crc32(0L, type, 4);
        // zlib takes a null data pointer, which an empty chunk may have, as a request for the
        // starting value.
        if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        if (crc != BigEndian32(data.data() + data.size())) return say.ChunkFailsCheck(type);
        // After the signature, an IHDR of 13 bytes moves this from 8 to 8 + 12 + 13 = 33.
        at += kChunkFrame + length;

        // The first chunk must be IHDR, and a second one falls through to the last branch and is
        // refused. A chunk such as gAMA, whose first letter is lower case, matches no branch and
        // is passed over once its CRC holds.
        if (!haveHeader) {
            if (!IsType(type, "IHDR")) return say.Damaged(L"it does not start with its header (chunk IHDR)");
            if (StepResult read = ReadHeader(say, data, chunks.header); !read) return read;
            haveHeader = true;
        } else if (IsType(type, "IEND")) {
            break;
        } else if (IsType(type, "IDAT")) {
            if (!data.empty()) chunks.data.push_back(data);
            chunks.dataBytes += data.size();
        } else if (IsType(type, "PLTE")) {
            // One to 256 colours of three bytes: 768 bytes is the most, and 770 is no whole number
            // of colours.
            if (data.empty() || data.size() % 3 != 0 || data.size() > 256 * 3) {
                return say.Damaged(L"its palette (chunk PLTE) holds no whole colours");
            }
            chunks.palette.resize(data.size() / 3);
            for (std::size_t i = 0; i < chunks.palette.size(); ++i) {
                std::copy_n(data.data() + i * 3, 3, chunks.palette[i].begin());
            }
        } else if (IsType(type, "tRNS")) {
            chunks.transparency = data;
        } else if (IsType(type, "IHDR") || (type[0] & 0x20) == 0) {
            // A chunk whose type starts with a capital is one the image can't be drawn without.
            return say.Damaged(Format(L"it holds chunk %s, which a PNG image can't be drawn with",
                                      {ShownName(std::string_view(reinterpret_cast<const char*>(type), 4))}));
        }
    }
    // Reached without a header only when the signature is the whole file, since a turn of the loop
    // either returns or reads the header.
    if (!haveHeader) return say.NotPng();
    // Tested after the walk, when all the chunks up to IEND have been seen. The other colour types
    // take their pixels without the palette.
    if (chunks.header.colourType == Indexed && chunks.palette.empty()) {
        return say.Damaged(L"its colours have no palette (chunk PLTE)");
    }
    return StepResult::Success();
}

// The inflated bytes of the image: for each pass, each row's filter byte and its samples.
std::uint64_t InflatedSize(const Header& header) {
    std::uint64_t total = 0;
    const std::span<const Pass> passes = header.interlaced ? std::span<const Pass>(kAdam7) : kWholeImage;
    for (const Pass& pass : passes) {
        const std::uint64_t width = PassSide(header.width, pass.x0, pass.dx);
        const std::uint64_t height = PassSide(header.height, pass.y0, pass.dy);
        // An empty pass has no filter bytes either. An interlaced image 4 wide has no pixels in
        // the second pass, which starts at x = 4, yet that pass's height alone would add bytes.
        // StartPass skips the same passes.
        if (width == 0 || height == 0) continue;
        // Rows are padded to whole bytes: 10 RGB pixels of 8 bits take 1 + 30 bytes, and 10 grey
        // ones of 1 bit take 1 + 2.
        total += height * (1 + (width * header.Channels() * header.depth + 7) / 8);
    }
    return total;
}

// 16-bit samples are rounded to the nearest 8-bit value, not cut to their high byte, so that
// 0x80FF becomes 0x81 as an editor showing it would.
std::uint8_t To8Bits(std::uint32_t sample, std::uint8_t depth) {
    // A 16-bit 0x00FF gives (255 × 255 + 32767) / 65535 = 1, where its high byte is 0. Smaller
    // depths scale exactly, as 255 divides by 1, 3 and 15: a 2-bit 1 becomes 85.
    switch (depth) {
        case 16: return static_cast<std::uint8_t>((sample * 255 + 32767) / 65535);
        case 8: return static_cast<std::uint8_t>(sample);
        default: return static_cast<std::uint8_t>(sample * 255 / ((1u << depth) - 1));
    }
}

// Takes the inflated bytes as they come, row by row, undoes each row's filter and puts its
// pixels in place; only the row being filled and the one before it are held.
class RowDecoder {
public:
    // Keeps references to all three arguments, which must outlive it. `pixels.bgra` must already
    // have its full size, because PlaceRow writes by index.
    RowDecoder(const Chunks& chunks, const Messages& say, PngPixels& pixels)
        : chunks_(chunks), header_(chunks.header), say_(say), pixels_(pixels),
          passes_(header_.interlaced ? std::span<const Pass>(kAdam7) : kWholeImage),
          filterStride_(std::max(1u, header_.Channels() * header_.depth / 8)) {
        StartPass(0);
    }

    // Takes `bytes`; fails when they are more than the image or a row can't be decoded.
    StepResult Take(Bytes bytes) {
        while (!bytes.empty()) {
            // Tested only while bytes are left over, so a stream that ends exactly with the image
            // passes.
            if (pass_ >= passes_.size()) return say_.Damaged(L"its pixel data is longer than its image");
            // At least 1, since a finished row resets filled_; each turn therefore makes progress.
            const std::size_t wanted = row_.size() - filled_;
            const std::size_t taken = std::min(wanted, bytes.size());
            std::memcpy(row_.data() + filled_, bytes.data(), taken);
            filled_ += taken;
            bytes = bytes.subspan(taken);
            // A partial row waits for the next call. With rows of 31 bytes, a full piece of 65536
            // gives 2114 rows and leaves 2 bytes here.
            if (filled_ < row_.size()) break;
            if (StepResult decoded = DecodeRow(); !decoded) return decoded;
        }
        return StepResult::Success();
    }

    bool Complete() const { return pass_ >= passes_.size(); }

private:
    void StartPass(std::size_t pass) {
        // Passes without pixels are stepped over. Running off the end leaves pass_ at
        // passes_.size(), which is what Complete and Take test.
        for (pass_ = pass; pass_ < passes_.size(); ++pass_) {
            passWidth_ = PassSide(header_.width, passes_[pass_].x0, passes_[pass_].dx);
            passHeight_ = PassSide(header_.height, passes_[pass_].y0, passes_[pass_].dy);
            if (passWidth_ != 0 && passHeight_ != 0) break;
        }
        if (pass_ >= passes_.size()) return;
        const std::size_t rowBytes =
            (static_cast<std::size_t>(passWidth_) * header_.Channels() * header_.depth + 7) / 8;
        row_.assign(1 + rowBytes, 0);
        // The first row of a pass is filtered against a row of zeros, so the last row of the pass
        // before must not remain here.
        previous_.assign(1 + rowBytes, 0);
        filled_ = 0;
        y_ = 0;
    }

    StepResult DecodeRow() {
        const std::uint8_t filter = row_[0];
        if (filter > 4) {
            return say_.Damaged(Format(L"a row of its pixels has filter %d, which PNG does not have",
                                       {static_cast<long long>(filter)}));
        }
        Unfilter(filter);
        // Must come before the swap, as Sample reads row_.
        if (StepResult placed = PlaceRow(); !placed) return placed;
        // The unfiltered row becomes the one above the next. What row_ now holds is stale, but
        // Take overwrites all of it before it is decoded.
        std::swap(row_, previous_);
        filled_ = 0;
        if (++y_ == passHeight_) StartPass(pass_ + 1);
        return StepResult::Success();
    }

    // Works in place from left to right, because the left neighbour must already be unfiltered
    // when it is used. The filter byte at the front of both rows is skipped.
    void Unfilter(std::uint8_t filter) {
        std::uint8_t* row = row_.data() + 1;
        const std::uint8_t* above = previous_.data() + 1;
        const std::size_t size = row_.size() - 1;
        const std::size_t stride = filterStride_;
        for (std::size_t i = 0; i < size; ++i) {
            // Neighbours before the start of the row count as 0.
            const unsigned left = i >= stride ? row[i - stride] : 0;
            const unsigned up = above[i];
            const unsigned upLeft = i >= stride ? above[i - stride] : 0;
            unsigned predicted = 0;
            switch (filter) {
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                // The sum is taken in unsigned, not in 8 bits, so 255 and 255 average to 255.
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = Paeth(left, up, upLeft); break;
                default: break;
            }
            // Wraps modulo 256, as the filters are defined: 200 + 100 is stored as 44.
            row[i] = static_cast<std::uint8_t>(row[i] + predicted);
        }
    }

    // Picks the neighbour nearest to a + b - c: for 10, 20 and 12 that is 18, at distances 8, 2
    // and 6, so 20. Ties go to a, then b; another order would decode different pixels than were
    // encoded.
    static unsigned Paeth(unsigned a, unsigned b, unsigned c) {
        const int p = static_cast<int>(a + b) - static_cast<int>(c);
        const int pa = std::abs(p - static_cast<int>(a));
        const int pb = std::abs(p - static_cast<int>(b));
        const int pc = std::abs(p - static_cast<int>(c));
        if (pa <= pb && pa <= pc) return a;
        return pb <= pc ? b : c;
    }

    // The raw sample, unscaled, as palette indices and tRNS comparisons need it. `index` counts
    // samples, not pixels.
    std::uint32_t Sample(std::size_t index) const {
        const std::uint8_t* row = row_.data() + 1;
        switch (header_.depth) {
            case 16: return BigEndian16(row + index * 2);
            case 8: return row[index];
            default: {
                const std::size_t bit = index * header_.depth;
                // Samples are packed from the high bits down: at depth 2, sample 5 starts at bit
                // 10, so it is byte 1 shifted right by 8 - 2 - 2 = 4.
                const unsigned shift = 8 - header_.depth - static_cast<unsigned>(bit % 8);
                return (row[bit / 8] >> shift) & ((1u << header_.depth) - 1);
            }
        }
    }

    StepResult PlaceRow() {
        const Pass& pass = passes_[pass_];
        const unsigned channels = header_.Channels();
        const Bytes alpha = chunks_.transparency;
        // Maps the pass's rows and columns to the image's: in pass {2, 0, 4, 4}, pixel 1 of row 1
        // goes to (6, 4).
        const std::size_t y = pass.y0 + static_cast<std::size_t>(y_) * pass.dy;
        for (std::uint32_t i = 0; i < passWidth_; ++i) {
            const std::size_t x = pass.x0 + static_cast<std::size_t>(i) * pass.dx;
            std::uint8_t* to = pixels_.bgra.data() + (y * header_.width + x) * 4;
            const std::size_t first = static_cast<std::size_t>(i) * channels;
            std::uint8_t red = 0;
            std::uint8_t green = 0;
            std::uint8_t blue = 0;
            std::uint8_t opacity = 255;
            switch (header_.colourType) {
                case Grey: {
                    const std::uint32_t grey = Sample(first);
                    red = green = blue = To8Bits(grey, header_.depth);
                    // Compared before scaling to 8 bits, so that 16-bit greys which round to the
                    // same value are still told apart. A tRNS too short for a grey is ignored,
                    // here and in hasAlpha.
                    if (alpha.size() >= 2 && BigEndian16(alpha.data()) == grey) opacity = 0;
                    break;
                }
                case Rgb: {
                    const std::uint32_t r = Sample(first), g = Sample(first + 1), b = Sample(first + 2);
                    red = To8Bits(r, header_.depth);
                    green = To8Bits(g, header_.depth);
                    blue = To8Bits(b, header_.depth);
                    if (alpha.size() >= 6 && BigEndian16(alpha.data()) == r && BigEndian16(alpha.data() + 2) == g &&
                        BigEndian16(alpha.data() + 4) == b) {
                        opacity = 0;
                    }
                    break;
                }
                case Indexed: {
                    const std::uint32_t index = Sample(first);
                    // The depth alone does not bound the index: 4 bits reach 15 even when the
                    // palette has 10 colours.
                    if (index >= chunks_.palette.size()) {
                        return say_.Damaged(Format(L"a pixel has colour %u of a palette of %u",
                                                   {static_cast<unsigned long long>(index),
                                                    static_cast<unsigned long long>(chunks_.palette.size())}));
                    }
                    red = chunks_.palette[index][0];
                    green = chunks_.palette[index][1];
                    blue = chunks_.palette[index][2];
                    // tRNS may list fewer entries than the palette; the remaining colours stay
                    // opaque.
                    if (index < alpha.size()) opacity = alpha[index];
                    break;
                }
                case GreyAlpha:
                    red = green = blue = To8Bits(Sample(first), header_.depth);
                    opacity = To8Bits(Sample(first + 1), header_.depth);
                    break;
                case Rgba:
                    red = To8Bits(Sample(first), header_.depth);
                    green = To8Bits(Sample(first + 1), header_.depth);
                    blue = To8Bits(Sample(first + 2), header_.depth);
                    opacity = To8Bits(Sample(first + 3), header_.depth);
                    break;
                default: break;
            }
            to[0] = blue;
            to[1] = green;
            to[2] = red;
            to[3] = opacity;
        }
        return StepResult::Success();
    }

    // The members are initialized in this order, and passes_ and filterStride_ are computed from
    // header_, so it must stay ahead of them.
    const Chunks& chunks_;
    const Header& header_;
    const Messages& say_;
    PngPixels& pixels_;
    std::span<const Pass> passes_;
    // Bytes back to the matching byte of the pixel to the left, at least 1: 6 for 16-bit RGB, and
    // 1 where several pixels share a byte.
    std::size_t filterStride_;
    std::size_t pass_ = 0;
    std::uint32_t passWidth_ = 0;
    std::uint32_t passHeight_ = 0;
    // The row within the current pass, not within the image.
    std::uint32_t y_ = 0;
    // The row being filled, with its filter byte first.
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> previous_;
    // Bytes of row_ received so far, the filter byte included.
    std::size_t filled_ = 0;
};

// Ties zlib's state to a scope, so that the early returns and exceptions of InflatePixels release
// it. Not copyable, since two copies would end the same state.
class Inflater {
public:
    Inflater() {
        if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    z_stream& Stream() { return stream_; }

private:
    // Zeroed because inflateInit reads the allocator fields, where null asks for zlib's own.
    z_stream stream_{};
};

// Inflates the IDAT chunks' data into `rows`. zlib checks the stream's Adler-32 at its end,
// which must come with the image's last byte.
StepResult InflatePixels(const Chunks& chunks, const Messages& say, RowDecoder& rows) {
    Inflater inflater;
    z_stream& stream = inflater.Stream();
    std::array<std::uint8_t, 1 << 16> out;
    bool ended = false;
    // The chunks are pieces of a single zlib stream, cut anywhere, so the state carries over from
    // one to the next.
    for (const Bytes data : chunks.data) {
        stream.next_in = const_cast<Bytef*>(data.data());
        // The cast loses nothing, as ReadChunks refuses chunks longer than kLargestChunk.
        stream.avail_in = static_cast<uInt>(data.size());
        // Several turns may be needed for one chunk, as its output can exceed the buffer. Input
        // after the stream's end is left unread.
        while (stream.avail_in > 0 && !ended) {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            const int result = inflate(&stream, Z_NO_FLUSH);
            // Lack of memory says nothing about the file, so it is thrown instead of reported as
            // damage.
            if (result == Z_MEM_ERROR) throw std::bad_alloc();
            if (result != Z_OK && result != Z_STREAM_END) return say.Damaged(L"its pixel data fails its check");
            ended = result == Z_STREAM_END;
            if (StepResult taken = rows.Take(Bytes(out.data(), out.size() - stream.avail_out)); !taken) return taken;
        }
        if (ended) break;
    }
    // Both are needed: a stream can end properly with rows missing, and the rows can be full
    // before the stream's closing checksum has arrived.
    if (!ended || !rows.Complete()) return say.PixelsEndEarly();
    return StepResult::Success();
}

}  // namespace

// `pixels` is assigned only on success; a refusal leaves what the caller had in it.
StepResult DecodePng(std::span<const std::uint8_t> bytes, const std::wstring& name, PngPixels& pixels) {
    const Messages say(name);
    Chunks chunks;
    if (StepResult read = ReadChunks(say, bytes, chunks); !read) return read;
    const Header& header = chunks.header;
    // 100 compressed bytes allow 100 × 1032 + 1024 = 104224, so a 200 x 200 RGBA image of 8 bits,
    // which inflates to 200 × 801 = 160200, is refused here.
    if (InflatedSize(header) > chunks.dataBytes * kLargestInflateRatio + kInflateSlack) return say.PixelsEndEarly();

    PngPixels decoded;
    decoded.width = header.width;
    decoded.height = header.height;
    // The size conditions match those under which PlaceRow applies tRNS, and must change with
    // them. True means the file declares alpha, even if each pixel turns out opaque.
    decoded.hasAlpha = header.colourType == GreyAlpha || header.colourType == Rgba ||
                       (header.colourType == Grey && chunks.transparency.size() >= 2) ||
                       (header.colourType == Rgb && chunks.transparency.size() >= 6) ||
                       (header.colourType == Indexed && !chunks.transparency.empty());
    const std::size_t size = static_cast<std::size_t>(header.width) * header.height * 4;
    // Reserving first gives the buffer its spare capacity in a single allocation; the move at the
    // end hands that over with the pixels.
    decoded.bgra.reserve(size + kPngPixelsRoomAhead);
    decoded.bgra.resize(size);
    RowDecoder rows(chunks, say, decoded);
    if (StepResult inflated = InflatePixels(chunks, say, rows); !inflated) return inflated;
    pixels = std::move(decoded);
    return StepResult::Success();
}

}  // namespace tarnwick
