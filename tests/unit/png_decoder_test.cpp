// The PNG reader: every form PNG allows decoded to the pixels it holds, damaged files refused
// by their checks, and sizes beyond the image limit refused before anything is decoded.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "imaging/png_decoder.h"
#include "platform/text.h"
#include "tests/support/external_program.h"
#include "tests/support/png_fixtures.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

// Each image is decoded under the name 'X.png', which is why the refusals expected below quote it.
StepResult Decode(const Bytes& png, PngPixels& pixels) { return DecodePng(png, L"X.png", pixels); }

// Takes the first part by value, so the caller's bytes stay as they are. It puts tRNS behind PLTE,
// the order PNG requires.
Bytes Joined(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Decodes into pixels of its own and gives the text of the one problem reported. If the image is
// accepted, or the problems aren't exactly one, a fixed text comes back instead, so a comparison
// fails readably and problems[0] is never read from an empty list.
std::wstring RefusalOf(const Bytes& png) {
    PngPixels pixels;
    const StepResult decoded = Decode(png, pixels);
    if (decoded || decoded.problems.size() != 1) return L"(no single refusal)";
    return decoded.problems[0].text;
}

TEST(PngDecoder, EveryColourTypeAndDepthGivesItsPixels) {
    // Two pixels a row, two rows; filter 0 unless the case says otherwise. Expected pixels are
    // 0xAARRGGBB.
    const Bytes palette = PngChunk("PLTE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 255, 0, 0});
    const Bytes paletteAlpha = PngChunk("tRNS", {0x80, 0x00});  // entry 2 stays opaque
    // The filter case with Average and Paeth, traced: the first row starts 10, 20, 30, and its
    // second pixel adds half of that to 10, 10, 10, giving 15, 20, 25. In the second row, the
    // first pixel adds the one above: 11, 22, 33. For the second pixel Paeth picks above (15),
    // left (22) and upper left (30) in turn, so 4, 5, 6 become 19, 27, 36, or 0x131B24. Each of
    // its three choices is thus used.
    const struct {
        const char* what;
        std::uint8_t depth, colourType;
        // Each row starts with its filter byte and is padded to a whole byte. In "grey 2-bit",
        // 0x1B is 00 01 10 11 in bits, but the row has two pixels, so only 00 and 01 count and
        // give 0x00 and 0x55; the rest must be ignored. In "palette 2-bit", 0x90 starts with 10
        // 01, which are entries 2 and 1. The second member holds the chunks that must come before
        // the pixel data.
        Bytes rows, before;
        // Small grey samples are stretched to the full range: a 4-bit 7 becomes 7 x 17 = 0x77. A
        // pixel made transparent by tRNS gets alpha 0 but keeps its colour, as in 0x00020202.
        std::vector<std::uint32_t> expected;
        // True for an alpha channel and also for a tRNS chunk, even though the latter's colour
        // type has no alpha.
        bool hasAlpha;
    } cases[] = {
        {"grey 1-bit", 1, 0, {0, 0x80, 0, 0x40}, {}, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}, false},
        {"grey 2-bit", 2, 0, {0, 0x1B, 0, 0xE0}, {}, {0xFF000000, 0xFF555555, 0xFFFFFFFF, 0xFFAAAAAA}, false},
        {"grey 4-bit", 4, 0, {0, 0x0F, 0, 0x73}, {}, {0xFF000000, 0xFFFFFFFF, 0xFF777777, 0xFF333333}, false},
        {"grey 8-bit", 8, 0, {0, 1, 2, 0, 3, 4}, {}, {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404}, false},
        {"grey 8-bit, one grey transparent", 8, 0, {0, 1, 2, 0, 2, 1}, PngChunk("tRNS", {0, 2}),
         {0xFF010101, 0x00020202, 0x00020202, 0xFF010101}, true},
        {"grey 16-bit", 16, 0, {0, 0x01, 0xFF, 0xFE, 0x00, 0, 0xFF, 0xFF, 0x80, 0x80}, {},
         {0xFF020202, 0xFFFDFDFD, 0xFFFFFFFF, 0xFF808080}, false},
        {"RGB 8-bit, filter Sub and Up", 8, 2, {1, 10, 20, 30, 5, 5, 5, 2, 1, 1, 1, 2, 2, 2}, {},
         {0xFF0A141E, 0xFF0F1923, 0xFF0B151F, 0xFF111B25}, false},
        {"RGB 8-bit, filter Average and Paeth", 8, 2, {3, 10, 20, 30, 10, 10, 10, 4, 1, 2, 3, 4, 5, 6}, {},
         {0xFF0A141E, 0xFF0F1419, 0xFF0B1621, 0xFF131B24}, false},
        {"RGB 16-bit, one colour transparent", 16, 2,
         {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xFF, 0xFF, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC},
         PngChunk("tRNS", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}), {0x0012569A, 0xFFFF0000, 0xFF000000, 0x0012569A},
         true},
        {"palette 2-bit", 2, 3, {0, 0x40, 0, 0x90}, palette, {0xFF28323C, 0xFF0A141E, 0xFF46505A, 0xFF28323C}, false},
        {"palette 8-bit with alpha", 8, 3, {0, 0, 1, 0, 2, 3}, Joined(palette, paletteAlpha),
         {0x800A141E, 0x0028323C, 0xFF46505A, 0xFFFF0000}, true},
        {"grey and alpha 8-bit", 8, 4, {0, 9, 0x80, 8, 0xFF, 0, 7, 0, 6, 1}, {},
         {0x80090909, 0xFF080808, 0x00070707, 0x01060606}, true},
        {"grey and alpha 16-bit", 16, 4, {0, 0x01, 0xFF, 0xFE, 0x00, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {},
         {0xFD020202, 0x00FFFFFF, 0x00000000, 0x00000000}, true},
        {"RGBA 8-bit", 8, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 10, 11, 12, 13, 14, 15, 16}, {},
         {0x04010203, 0x08050607, 0x0C090A0B, 0x100D0E0F}, true},
        {"RGBA 16-bit", 16, 6,
         {0, 0x01, 0xFF, 0xFE, 0x00, 0x80, 0x80, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {}, {0xFF02FD80, 0x00000000, 0x00000000, 0x00000000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PngPixels pixels;
        // The message is worked out only when the assertion fails, so the second decode in it
        // costs nothing on a good run.
        ASSERT_TRUE(Decode(PngFile(2, 2, c.depth, c.colourType, c.rows, c.before), pixels))
            << WideToUtf8(RefusalOf(PngFile(2, 2, c.depth, c.colourType, c.rows, c.before)));
        EXPECT_EQ(pixels.width, 2u);
        EXPECT_EQ(pixels.height, 2u);
        EXPECT_EQ(pixels.hasAlpha, c.hasAlpha);
        EXPECT_EQ(pixels.bgra, Bgra(c.expected));
    }
}

TEST(PngDecoder, SixteenBitSamplesAreRoundedToTheNearestEightBitValue) {
    // Cutting a sample to its high byte would give 1, 254 and 127 for the first three.
    const struct {
        // The rule is the sample divided by 257, rounded. 0x01FF is 511, and 511 / 257 = 1.99
        // gives 2. The pair 0x0080 and 0x0081 stands on both sides of a half: 128 / 257 is just
        // under 0.5 and gives 0, 129 / 257 is just over and gives 1.
        std::uint16_t sample;
        std::uint8_t expected;
    } cases[] = {{0x01FF, 2}, {0xFE00, 253}, {0x7FFF, 127}, {0x0080, 0}, {0x0081, 1}, {0xFFFF, 255}, {0, 0}};
    for (const auto& c : cases) {
        PngPixels pixels;
        // One row of one pixel: filter 0, then the sample with its high byte first, as PNG stores
        // it.
        const Bytes row = {0, static_cast<std::uint8_t>(c.sample >> 8), static_cast<std::uint8_t>(c.sample)};
        ASSERT_TRUE(Decode(PngFile(1, 1, 16, 0, row), pixels));
        EXPECT_EQ(pixels.bgra, Bytes({c.expected, c.expected, c.expected, 255})) << std::hex << c.sample;
    }
}

// The pixels of an image of `width` x `height` in which every pixel differs from its neighbours.
Bytes PatternRows(std::uint32_t width, std::uint32_t height) {
    // The result is unpacked PNG row data for 8-bit RGBA: a filter byte of 0, then four bytes a
    // pixel, so 5 x 3 gives 3 x (1 + 20) = 63 bytes. The casts wrap large values round at 256.
    // Neighbours in a row differ at least in alpha and neighbours in a column in green, so a pixel
    // put in the wrong place changes the result.
    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);
        for (std::uint32_t x = 0; x < width; ++x) {
            rows.insert(rows.end(), {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 13),
                                     static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(255 - x)});
        }
    }
    return rows;
}

TEST(PngDecoder, IdatSplitOrEmptyChunksGiveTheSameImage) {
    const Bytes rows = PatternRows(5, 3);
    const Bytes header = PngChunk("IHDR", PngHeaderData(5, 3, 8, 6));
    const Bytes stream = ZlibStream(rows);
    // The cut falls in the middle of the zlib stream, not at a boundary of its own, so the reader
    // has to carry its inflating on from one IDAT to the next. An odd byte goes to the second
    // half.
    const Bytes firstHalf(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    const Bytes secondHalf(stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2), stream.end());
    PngPixels whole;
    // The image from a single IDAT is the measure for the other forms.
    ASSERT_TRUE(Decode(PngOfChunks({header, PngChunk("IDAT", stream), PngChunk("IEND", {})}), whole));
    const Bytes forms[] = {
        PngOfChunks({header, PngChunk("IDAT", {}), PngChunk("IDAT", stream), PngChunk("IEND", {})}),
        PngOfChunks({header, PngChunk("IDAT", firstHalf), PngChunk("IDAT", {}), PngChunk("IDAT", secondHalf),
                     PngChunk("IEND", {})}),
        PngOfChunks({header, PngChunk("tEXt", {'a', 0, 'b'}), PngChunk("IDAT", stream), PngChunk("IDAT", {}),
                     PngChunk("IEND", {})}),
    };
    for (const Bytes& png : forms) {
        PngPixels pixels;
        ASSERT_TRUE(Decode(png, pixels)) << WideToUtf8(RefusalOf(png));
        // Empty IDAT chunks before, between and after the data must neither end the stream nor add
        // to it.
        EXPECT_EQ(pixels.bgra, whole.bgra);
    }
    // Only an empty IDAT: no pixels at all.
    EXPECT_EQ(RefusalOf(PngOfChunks({header, PngChunk("IDAT", {}), PngChunk("IEND", {})})),
              L"'X.png' is cut short: its pixel data ends before its image does.");
}

TEST(PngDecoder, DamagedFilesAreRefusedByTheirChecks) {
    const Bytes rows = PatternRows(4, 4);
    // The tEXt chunk has 3 bytes of data, so with 4 each for length, type and CRC it takes 15
    // bytes. The offsets below depend on that.
    const Bytes good = PngFile(4, 4, 8, 6, rows, PngChunk("tEXt", {'k', 0, 'v'}));
    // Where the chunks lie in `good`: signature 8, IHDR 25, tEXt 15, then IDAT.
    const std::size_t text = 8 + 25;
    // Gives 48. Within a chunk the type starts at 4 and the data at 8; the last 4 bytes are the
    // CRC. So idat - 1 is the last CRC byte of tEXt, and text + 9 is its second data byte.
    const std::size_t idat = text + 15;
    // Changes one bit in a copy, which a CRC-32 always notices, and leaves `good` whole for the
    // next case.
    const auto flipped = [&good](std::size_t at) {
        Bytes bad = good;
        bad[at] ^= 0x01;
        return bad;
    };
    Bytes stream = ZlibStream(rows);
    stream[stream.size() - 1] ^= 0x01;  // the Adler-32, with every chunk's CRC right
    Bytes filter5 = rows;
    // Byte 0 is the filter byte of the first row. PngFile wraps the changed rows anew, so the
    // checks hold and only the filter is wrong.
    filter5[0] = 5;
    Bytes longer = rows;
    longer.push_back(0);
    const Bytes header = PngChunk("IHDR", PngHeaderData(4, 4, 8, 6));
    const struct {
        const char* what;
        // Each image has one thing wrong, so the refusal shows which check caught it. The "header
        // byte" case flips the low byte of the width, 4 to 5, which would still be a possible
        // size: the CRC has to speak first. "Less pixel data" claims 5 rows and has 4. In "palette
        // colour beyond the palette" the 6 bytes of PLTE make entries 0 and 1, so colour 2 is the
        // first one past the end.
        Bytes png;
        std::wstring refusal;
    } cases[] = {
        {"header byte", flipped(8 + 8 + 3), L"'X.png' is damaged: chunk IHDR fails its check."},
        {"text byte", flipped(text + 9), L"'X.png' is damaged: chunk tEXt fails its check."},
        {"pixel byte", flipped(idat + 8 + 4), L"'X.png' is damaged: chunk IDAT fails its check."},
        {"CRC byte", flipped(idat - 1), L"'X.png' is damaged: chunk tEXt fails its check."},
        {"Adler-32", PngOfChunks({header, PngChunk("IDAT", stream), PngChunk("IEND", {})}),
         L"'X.png' is damaged: its pixel data fails its check."},
        {"unknown filter", PngFile(4, 4, 8, 6, filter5), L"'X.png' is damaged: a row of its pixels has filter 5, "
                                                         L"which PNG does not have."},
        {"more pixel data than the image", PngFile(4, 4, 8, 6, longer),
         L"'X.png' is damaged: its pixel data is longer than its image."},
        {"less pixel data than the image", PngFile(4, 5, 8, 6, rows),
         L"'X.png' is cut short: its pixel data ends before its image does."},
        {"cut inside a chunk", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(idat + 20)),
         L"'X.png' is cut short: chunk IDAT ends after the end of the file."},
        {"palette colour beyond the palette", PngFile(1, 1, 8, 3, {0, 2}, PngChunk("PLTE", {1, 2, 3, 4, 5, 6})),
         L"'X.png' is damaged: a pixel has colour 2 of a palette of 2."},
        {"palette image without a palette", PngFile(1, 1, 8, 3, {0, 0}),
         L"'X.png' is damaged: its colours have no palette (chunk PLTE)."},
        {"depth the colour type can't have", PngFile(1, 1, 4, 2, {0, 0}),
         L"'X.png' is damaged: its header (chunk IHDR) gives no image a PNG can hold."},
        {"no PNG signature", Bytes(good.begin() + 1, good.end()),
         L"The file 'X.png' is not a PNG image the program can read."},
        {"nothing", Bytes{}, L"The file 'X.png' is not a PNG image the program can read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PngPixels pixels;
        // A value none of the images has, to show below whether a refused decode wrote to its
        // output.
        pixels.width = 9;
        const StepResult decoded = Decode(c.png, pixels);
        EXPECT_FALSE(decoded);
        // RefusalOf decodes the file again and also requires that exactly one problem is reported.
        EXPECT_EQ(RefusalOf(c.png), c.refusal);
        EXPECT_EQ(pixels.width, 9u) << "a refused file leaves the pixels as they were";
    }
}

TEST(PngDecoder, ImagesBeyondTheLimitAreRefusedFromTheirHeader) {
    const struct {
        // Each size tries the limit from another side. 23170 x 23170 at 4 bytes a pixel is
        // 2,147,395,600, still below 2^31, so a check for overflow alone would let it through.
        // 65536 x 1 has few pixels and must be refused for its width. 8193 x 8192 is one column
        // more than the 8192 x 8192 that passes the size check below.
        std::uint32_t width, height;
        std::wstring refusal;
    } cases[] = {
        {23170, 23170, L"'X.png' is 23170 x 23170: larger than Tarnwick takes."},
        {65536, 1, L"'X.png' is 65536 x 1: larger than Tarnwick takes."},
        {8193, 8192, L"'X.png' is 8193 x 8192: larger than Tarnwick takes."},
    };
    for (const auto& c : cases) {
        // The header alone, with pixel data far too short for any image: only the size speaks.
        EXPECT_EQ(RefusalOf(PngOfChunks({PngChunk("IHDR", PngHeaderData(c.width, c.height, 8, 6)),
                                         PngChunk("IDAT", ZlibStream({0})), PngChunk("IEND", {})})),
                  c.refusal);
    }
    // Within the limit, but with compressed data that can't inflate to the image it claims:
    // refused before the image's memory is asked for.
    const Bytes fourRows(4 * (1 + 8192 * 4), 0);
    // The image would need 8192 x (1 + 32768) = 268,443,648 bytes of rows, and four rows are
    // 131,076. Deflate expands data about 1032 times at most, so the size of the compressed data
    // alone can show that the claim is false.
    EXPECT_EQ(RefusalOf(PngFile(8192, 8192, 8, 6, fourRows)),
              L"'X.png' is cut short: its pixel data ends before its image does.");
}

TEST(PngDecoder, InterlacedImagesGiveTheImageOfTheirPasses) {
    // Seven passes of Adam7 over an image of 10 x 9, built from the whole image's pixels.
    const std::uint32_t width = 10;
    const std::uint32_t height = 9;
    const Bytes whole = PatternRows(width, height);
    const struct {
        // First column, first row, and the steps to the next column and row. Pass one takes
        // columns 0 and 8 of rows 0 and 8: four pixels.
        std::uint32_t x0, y0, dx, dy;
    } passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes interlaced;
    for (const auto& pass : passes) {
        for (std::uint32_t y = pass.y0; y < height; y += pass.dy) {
            // A pass without a column has no rows in the file, not even filter bytes. At a width
            // of 10 every pass has at least one.
            if (pass.x0 >= width) break;
            // Each row of each pass has its own filter byte. The passes make 19 rows here, so the
            // data is 360 + 19 = 379 bytes against 360 + 9 = 369 for the plain image.
            interlaced.push_back(0);
            for (std::uint32_t x = pass.x0; x < width; x += pass.dx) {
                // Skips the full rows above, this row's filter byte and the pixels to the left, at
                // 41 bytes a row. Column 3 of row 2 is at 82 + 1 + 12 = 95.
                const std::size_t at = y * (1 + width * 4) + 1 + x * 4;
                interlaced.insert(interlaced.end(), whole.begin() + static_cast<std::ptrdiff_t>(at),
                                  whole.begin() + static_cast<std::ptrdiff_t>(at + 4));
            }
        }
    }
    PngPixels plain;
    PngPixels passed;
    ASSERT_TRUE(Decode(PngFile(width, height, 8, 6, whole), plain));
    // The last argument marks the header as interlaced; the empty one before it adds no chunks.
    ASSERT_TRUE(Decode(PngFile(width, height, 8, 6, interlaced, {}, 1), passed));
    EXPECT_EQ(passed.bgra, plain.bgra);
}

// Files ImageMagick writes in each form from one picture of 16-bit samples, decoded by us and
// by ImageMagick: the pixels must agree, exactly where the file's samples have 8 bits or
// fewer. From 16 bits ImageMagick's conversion to 8 lands within one of ours, which rounds
// (SixteenBitSamplesAreRoundedToTheNearestEightBitValue pins the rule).
TEST(PngDecoder, FilesImageMagickWritesDecodeAsImageMagickDecodesThem) {
    if (OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
    const std::string convert = FindImageMagick();
    // A missing program fails the test and doesn't skip it, so the comparison can't drop out
    // unnoticed.
    ASSERT_FALSE(convert.empty()) << "ImageMagick's convert is not on the search path; scripts/setup installs it.";
    TempFolder folder;
    const std::uint32_t width = 13;
    const std::uint32_t height = 11;
    Bytes picture;  // RGBA, 16 bits a sample, big-endian
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            // The samples are red, green, blue and alpha. Red and green stay below 65536 at this
            // size; blue can reach 12 x 10 x 997 = 119,640 and is cut to 16 bits. Alpha is 0 on
            // the diagonal and high elsewhere. Many low bytes aren't zero, so the way 16 bits are
            // brought down to 8 matters.
            for (const std::uint32_t sample : {x * 5000 + y * 7, y * 6000 + 255, (x * y * 997) & 0xFFFF,
                                               x == y ? 0u : 0xFFFFu - x * 300}) {
                picture.push_back(static_cast<std::uint8_t>(sample >> 8));
                picture.push_back(static_cast<std::uint8_t>(sample));
            }
        }
    }
    WriteFileBytes(folder.Path() / "picture.rgba", picture);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const struct {
        const char* what;
        // Chooses the comparison at the end of the loop: within one for 16-bit files, exact for
        // the rest.
        bool sixteenBits;
        // What the file must be for the case to test what it says: depth, colour type, interlace.
        std::array<std::uint8_t, 3> form;
        std::vector<std::string> options;
    } cases[] = {
        {"RGBA 16-bit", true, {16, 6, 0}, {"-define", "png:color-type=6", "-define", "png:bit-depth=16"}},
        {"RGBA 8-bit, interlaced", false, {8, 6, 1}, {"-define", "png:color-type=6", "-define", "png:bit-depth=8", "-interlace", "PNG"}},
        {"RGB 16-bit, interlaced", true, {16, 2, 1}, {"-alpha", "off", "-define", "png:color-type=2", "-define", "png:bit-depth=16",
                                    "-interlace", "PNG"}},
        {"grey and alpha 16-bit", true, {16, 4, 0}, {"-colorspace", "Gray", "-define", "png:color-type=4", "-define", "png:bit-depth=16"}},
        {"grey 4-bit", false, {4, 0, 0}, {"-alpha", "off", "-colorspace", "Gray", "-depth", "4", "-define", "png:color-type=0",
                        "-define", "png:bit-depth=4"}},
        {"palette 8-bit", false, {8, 3, 0}, {"-colors", "40", "-define", "png:color-type=3"}},
        {"palette 4-bit, interlaced", false, {4, 3, 1}, {"-alpha", "off", "-colors", "7", "-define", "png:color-type=3", "-interlace", "PNG"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A raw RGBA file has no header, so its size and depth must be given before its name. The
        // options of the case come after it, so that they act on the picture once it is read.
        std::vector<std::string> args = {"-size", size, "-depth", "16", "rgba:picture.rgba"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("png:form.png");
        ASSERT_EQ(RunProgram(convert, args, folder.Path()).exitCode, 0);
        // ImageMagick reads back its own PNG and writes plain 8-bit RGBA, the answer ours is held
        // against.
        ASSERT_EQ(RunProgram(convert, {"png:form.png", "-depth", "8", "rgba:decoded.rgba"}, folder.Path()).exitCode, 0);
        const Bytes rgba = ReadFileBytes(folder.Path() / "decoded.rgba");
        const Bytes png = ReadFileBytes(folder.Path() / "form.png");
        // Guards the reads of single header bytes below, the last at offset 28.
        ASSERT_GT(png.size(), 29u);
        // IHDR data starts at 16, after the signature, length and type. Width and height take 8
        // bytes, so depth is at 24 and colour type at 25; interlace is at 28. If ImageMagick chose
        // another form than the options ask for, the case would test something else, so it stops
        // here.
        ASSERT_EQ((std::array<std::uint8_t, 3>{png[24], png[25], png[28]}), c.form);
        PngPixels pixels;
        ASSERT_TRUE(Decode(png, pixels));
        // Both must hold 13 x 11 x 4 = 572 bytes. The loop at the end uses one index for both and
        // relies on this.
        ASSERT_EQ(pixels.bgra.size(), rgba.size());
        Bytes ours;
        for (std::size_t i = 0; i < pixels.bgra.size(); i += 4) {
            // Our pixels are stored blue first and ImageMagick's red first, so red and blue change
            // places; green and alpha stay.
            ours.insert(ours.end(), {pixels.bgra[i + 2], pixels.bgra[i + 1], pixels.bgra[i], pixels.bgra[i + 3]});
        }
        if (!c.sixteenBits) {
            EXPECT_EQ(ours, rgba);
            continue;
        }
        for (std::size_t i = 0; i < ours.size(); ++i) {
            // Stops at the first byte that is too far off and names it, where going on could
            // report hundreds. Dividing the byte number by 4 gives the pixel, and the remainder
            // the channel, with 0 for red.
            ASSERT_LE(std::abs(int{ours[i]} - int{rgba[i]}), 1) << "byte " << i;
        }
    }
}

}  // namespace
}  // namespace tarnwick::test
