/*
 * Checks how TGA images are made from pixels, saved, loaded, converted and cropped, mostly on
 * files put together byte by byte from a header and a payload. The numbered pixels carry their own
 * column and row, so a pixel that lands in the wrong place shows in the comparison. Tests of
 * refused loads start from a sample image and compare it afterwards, since a failure must change
 * nothing. Loading returns a status and notices and shows nothing itself; a test that wants
 * messages passes the notices on while a recording UI is alive. The frame reader is measured
 * against the plain load, and the last test watches allocations through sanitizer hooks that share
 * two atomics with it.
 */
#include "imaging/tga_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <set>
#include <tuple>
#include <utility>

#include "platform/text.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using test::Bytes;
using test::ReadFileBytes;
using test::TempFolder;
using test::WriteFileBytes;

// Holds the header fields that the tests vary; the defaults describe an uncompressed 32-bit
// true-colour image with its top row first. The tests fill it with designated initialisers, which
// must follow the order of declaration, so moving a field breaks them.
struct TgaHeader {
    std::uint8_t idLength = 0;
    std::uint8_t colorMapType = 0;
    // 2 is raw true colour and 10 the same run-length encoded; 1 is colour-mapped and 3 is grey.
    std::uint8_t imageType = 2;
    std::uint16_t colorMapLength = 0;
    std::uint8_t colorMapEntrySize = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint8_t bitsPerPixel = 32;
    // The low four bits count the alpha bits of a pixel, 0x10 means columns run right to left and
    // 0x20 that the top row comes first. So 0x28 is a top-down image with 8 bits of alpha.
    std::uint8_t descriptor = 0x20;
};

// The file's header followed by `rest` (image id, colour map and pixel data as the test
// wants them).
Bytes TgaFile(const TgaHeader& h, const Bytes& rest) {
    // The calls follow the file's layout and must stay in this order: 3 + 5 + 10 bytes make the
    // 18-byte header. The literal zeros are the first colour map index and the x and y origins,
    // which no test sets through the header.
    ByteWriter w;
    w.U8(h.idLength).U8(h.colorMapType).U8(h.imageType);
    w.U16(0).U16(h.colorMapLength).U8(h.colorMapEntrySize);
    w.U16(0).U16(0).U16(h.width).U16(h.height).U8(h.bitsPerPixel).U8(h.descriptor);
    w.Append(rest);
    return w.Data();
}

// Takes the parts as a braced list, so loose bytes can stand beside named arrays. A part written
// {0x83} is one byte of that value, whereas Bytes(9, 0xEE) with round brackets is nine bytes.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Distinct 32-bit pixels: blue = column, green = row, red = 0x40 + n, alpha as given.
Bytes NumberedPixels(int width, int height, std::uint8_t alpha = 255) {
    Bytes bytes;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // In a 3 x 2 image the pixel at column 2, row 1 is 2, 1, 0x45 and the alpha. Red wraps
            // after 192 pixels, but blue and green still tell pixels apart up to 256 columns and
            // rows.
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                       static_cast<std::uint8_t>(0x40 + y * width + x), alpha});
        }
    }
    return bytes;
}

// The rows of `bytes` in the opposite order.
Bytes ReversedRows(const Bytes& bytes, std::size_t rowBytes) {
    Bytes reversed;
    // `end` is unsigned, so the loop stops while less than a row is left instead of stepping below
    // zero: 48 bytes in rows of 12 give 48, 36, 24, 12 and stop at 0. `rowBytes` must not be 0, or
    // the loop would never end.
    for (std::size_t end = bytes.size(); end >= rowBytes; end -= rowBytes) {
        reversed.insert(reversed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end - rowBytes),
                        bytes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return reversed;
}

// Each row of `bytes`, pixels of `pixelBytes` bytes in rows of `width`, right to left.
Bytes MirroredRows(const Bytes& bytes, std::size_t pixelBytes, std::size_t width = 0) {
    if (width == 0) width = pixelBytes == 4 ? 3 : 2;  // the images of the orientation cases
    Bytes mirrored;
    const std::size_t rowBytes = width * pixelBytes;
    for (std::size_t row = 0; row + rowBytes <= bytes.size(); row += rowBytes) {
        // The test looks at x before lowering it, so an unsigned x runs from width - 1 down to 0.
        // Pixels change places but their bytes keep their order: the 16-bit row 01 00 02 00
        // becomes 02 00 01 00.
        for (std::size_t x = width; x-- > 0;) {
            const auto at = static_cast<std::ptrdiff_t>(row + x * pixelBytes);
            mirrored.insert(mirrored.end(), bytes.begin() + at, bytes.begin() + at + static_cast<std::ptrdiff_t>(pixelBytes));
        }
    }
    return mirrored;
}

Bytes PixelBytes(const TgaImage& image) {
    // The size follows from the header fields, so they must agree with the buffer. An image
    // without a buffer gives no bytes, which lets a refused load be compared with an empty list.
    const std::size_t size = std::size_t{image.width} * image.height * (image.bitsPerPixel / 8u);
    return image.pixels ? Bytes(image.pixels.get(), image.pixels.get() + size) : Bytes();
}

// Loads `file` written into a fresh temporary folder.
struct LoadResult {
    bool loaded = false;
    TgaImage image;
    std::vector<RecordingUi::Message> messages;
};

// Everything the caller checks is in memory on return, as the temporary folder lasts no longer
// than this call. A refused load leaves `image` as it was constructed, without pixels.
LoadResult LoadFile(const Bytes& file) {
    TempFolder folder;
    WriteFileBytes(folder.Path() / "image.tga", file);
    ScopedRecordingUi ui;
    LoadResult result;
    const TgaLoadResult loaded = result.image.Load(folder.File("image.tga"));
    result.loaded = static_cast<bool>(loaded);
    // Load hands its notices back instead of showing them, so they are shown here, while `ui` is
    // there to record them; `messages` is copied out before `ui` goes.
    ShowProblems({result.loaded, {}, loaded.notices});
    result.messages = ui.Messages();
    return result;
}

// An image that a failed operation must leave exactly as it is.
TgaImage SampleImage() {
    const Bytes pixels = NumberedPixels(2, 2);
    TgaImage image;
    image.CreateFromPixels(0x20, 2, 2, pixels.data(), 32);
    return image;
}

// Builds the expected pixels afresh with the arguments SampleImage uses; the two must change
// together. Header fields are compared as well as pixels, so a load that fails after taking over
// part of a header is caught.
void ExpectSampleImage(const TgaImage& image) {
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_EQ(image.descriptor, 0x20);
    EXPECT_EQ(PixelBytes(image), NumberedPixels(2, 2));
}

TEST(TgaImageTest, FrameConstructorCopiesThirtyTwoBitPixelsWithFrameDescriptor) {
    Bytes frame = NumberedPixels(3, 2, 0x80);
    const TgaImage image(3, 2, frame.data());
    // Were the image to hold on to the caller's pointer, the comparison below would meet zeros.
    frame.assign(frame.size(), 0);  // the image keeps its own copy

    EXPECT_EQ(image.descriptor, 0x28);
    EXPECT_EQ(image.bitsPerPixel, 32);
    EXPECT_EQ(image.imageType, 2);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(PixelBytes(image), NumberedPixels(3, 2, 0x80));
}

TEST(TgaImageTest, CreateFromPixelsCopiesTheBytesPerPixelTheDescriptorAndDepthCall) {
    struct Case {
        std::uint8_t descriptor;
        std::uint8_t bitsPerPixel;
        std::size_t bytesPerPixel;
    };
    // The last case is the odd one: descriptor 0x28 makes it four bytes a pixel although the depth
    // says 16, so 3 x 2 pixels take 24 bytes and not 12.
    for (const Case& c : {Case{0x20, 16, 2}, Case{0x20, 32, 4}, Case{0x28, 32, 4}, Case{0x28, 16, 4}}) {
        SCOPED_TRACE(testing::Message() << "descriptor " << int{c.descriptor} << ", " << int{c.bitsPerPixel} << " bits");
        // Exactly as many bytes as should be copied, so reading more would be caught.
        Bytes source(3 * 2 * c.bytesPerPixel);
        // Counting from 1 keeps zero out of the source, so a byte that was never copied can't pass
        // for a right one in zeroed memory.
        for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i + 1);
        TgaImage image;
        // Leftovers of an earlier header, which CreateFromPixels must set back to 0.
        image.xOrigin = 7;
        image.idLength = 5;

        ASSERT_TRUE(image.CreateFromPixels(c.descriptor, 3, 2, source.data(), c.bitsPerPixel));
        // PixelBytes would not do here: it goes by the depth alone and would compare 12 of the 24
        // bytes in the case of descriptor 0x28 with 16 bits.
        EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + source.size()), source);
        EXPECT_EQ(image.descriptor, c.descriptor);
        EXPECT_EQ(image.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(image.imageType, 2);
        EXPECT_EQ(image.xOrigin, 0);
        EXPECT_EQ(image.idLength, 0);
    }
}

TEST(TgaImageTest, CreateFromPixelsWithoutSourceFailsAndKeepsTheImage) {
    TgaImage image = SampleImage();
    // The size asked for differs from the sample's 2 x 2, so a width or height stored before the
    // source is checked would show.
    EXPECT_FALSE(image.CreateFromPixels(0x20, 4, 4, nullptr, 32));
    ExpectSampleImage(image);
}

TEST(TgaImageTest, SaveWritesTheHeaderAsHeldAndThePixels) {
    TempFolder folder;
    const Bytes frame = NumberedPixels(2, 3, 0x33);
    TgaImage frameImage(2, 3, frame.data());
    ASSERT_TRUE(frameImage.Save(folder.File("frame.tga")));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "frame.tga"),
              TgaFile({.width = 2, .height = 3, .bitsPerPixel = 32, .descriptor = 0x28}, frame));

    // The words include one with bit 15 alone set, which must reach the file as it is: saving does
    // not interpret 16-bit pixels.
    const Bytes words = ByteWriter().U16(0x7FFF).U16(0x001F).U16(0x8000).Data();
    TgaImage picture;
    ASSERT_TRUE(picture.CreateFromPixels(0x20, 3, 1, words.data(), 16));
    ASSERT_TRUE(picture.Save(folder.File("picture.tga")));
    EXPECT_EQ(ReadFileBytes(folder.Path() / "picture.tga"),
              TgaFile({.width = 3, .height = 1, .bitsPerPixel = 16, .descriptor = 0x20}, words));
}

TEST(TgaImageTest, SaveFailsWithoutPixelsOrWithoutAFileToWrite) {
    TempFolder folder;
    TgaImage empty;
    EXPECT_FALSE(empty.Save(folder.File("empty.tga")));
    // Returning false is not enough: a save without pixels must not leave an empty file behind
    // either.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "empty.tga"));

    TgaImage image = SampleImage();
    EXPECT_FALSE(image.Save(folder.File("no such folder/image.tga")));
    EXPECT_FALSE(image.Save(L""));
}

TEST(TgaImageTest, SavedImageLoadsBackUnchanged) {
    TempFolder folder;
    const Bytes frame = NumberedPixels(5, 4, 0x90);
    TgaImage saved(5, 4, frame.data());
    ASSERT_TRUE(saved.Save(folder.File("frame.tga")));

    TgaImage loaded;
    ASSERT_TRUE(loaded.Load(folder.File("frame.tga")));
    EXPECT_EQ(loaded.width, 5);
    EXPECT_EQ(loaded.height, 4);
    EXPECT_EQ(loaded.bitsPerPixel, 32);
    EXPECT_EQ(loaded.descriptor, 0x28);
    EXPECT_EQ(loaded.imageType, 2);
    EXPECT_EQ(PixelBytes(loaded), frame);
}

TEST(TgaImageTest, LoadPutsRowsTopToBottomWhateverTheFileHolds) {
    const Bytes topDown32 = NumberedPixels(3, 4);
    const Bytes topDown16 = ByteWriter().U16(0x0001).U16(0x0002).U16(0x0003).U16(0x0004).U16(0x0005).U16(0x0006).Data();
    struct Case {
        const char* what;
        std::uint8_t bitsPerPixel;
        std::uint8_t descriptor;
        Bytes stored;
        std::uint8_t loadedDescriptor;
        Bytes loaded;
    };
    // Loading brings rows to top-down and columns to left-to-right, and the descriptor follows:
    // 0x20 is set, 0x10 is cleared and the alpha count stays. So 0x08 and 0x38 both become 0x28,
    // and 0x10 becomes 0x20.
    const Case cases[] = {
        {"32-bit top-down frame", 32, 0x28, topDown32, 0x28, topDown32},
        {"32-bit bottom-up with alpha bits", 32, 0x08, ReversedRows(topDown32, 12), 0x28, topDown32},
        {"32-bit bottom-up", 32, 0x00, ReversedRows(topDown32, 12), 0x20, topDown32},
        {"16-bit bottom-up", 16, 0x00, ReversedRows(topDown16, 4), 0x20, topDown16},
        {"16-bit top-down", 16, 0x20, topDown16, 0x20, topDown16},
        {"right to left, bottom up", 32, 0x10, MirroredRows(ReversedRows(topDown32, 12), 4), 0x20, topDown32},
        {"right to left, top down", 32, 0x30, MirroredRows(topDown32, 4), 0x20, topDown32},
        {"16-bit right to left", 16, 0x38, MirroredRows(topDown16, 2), 0x28, topDown16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sizes fit the two arrays above: 48 bytes are 4 rows of 3 pixels at 32 bits, 12 bytes
        // are 3 rows of 2 pixels at 16. MirroredRows assumes the same widths.
        const std::uint16_t height = c.bitsPerPixel == 32 ? 4 : 3;
        const std::uint16_t width = c.bitsPerPixel == 32 ? 3 : 2;
        LoadResult result = LoadFile(TgaFile({.width = width, .height = height, .bitsPerPixel = c.bitsPerPixel,
                                              .descriptor = c.descriptor},
                                             c.stored));
        ASSERT_TRUE(result.loaded);
        EXPECT_EQ(result.image.descriptor, c.loadedDescriptor);
        EXPECT_EQ(result.image.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(PixelBytes(result.image), c.loaded);
        EXPECT_TRUE(result.messages.empty());
    }
}

TEST(TgaImageTest, LoadExpandsBottomUpTwentyFourBitFileToOpaqueTopDownThirtyTwoBits) {
    const Bytes rows = {1, 2, 3, 4, 5, 6,  // bottom row
                        7, 8, 9, 10, 11, 12};
    LoadResult result = LoadFile(TgaFile({.width = 2, .height = 2, .bitsPerPixel = 24, .descriptor = 0x00}, rows));

    ASSERT_TRUE(result.loaded);
    EXPECT_EQ(result.image.bitsPerPixel, 32);
    // Masked, because the test asks for the orientation bit and leaves open whether the added
    // alpha is declared. The stored rows change places below: 7 to 12 come second in the file and
    // first in the image.
    EXPECT_EQ(result.image.descriptor & 0x20, 0x20);
    EXPECT_EQ(PixelBytes(result.image), (Bytes{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(TgaImageTest, LoadSkipsTheImageIdAndAnyColourMap) {
    const Bytes pixels = NumberedPixels(2, 2);
    {
        SCOPED_TRACE("5-byte image id");
        // If the id were not skipped, the first pixel would begin with its nines.
        LoadResult result = LoadFile(TgaFile({.idLength = 5, .width = 2, .height = 2}, Concat({{9, 9, 9, 9, 9}, pixels})));
        ASSERT_TRUE(result.loaded);
        EXPECT_EQ(PixelBytes(result.image), pixels);
    }
    {
        SCOPED_TRACE("image id and a colour map of three 24-bit entries");
        const Bytes id = {'t', 'a', 'g'};
        const Bytes colorMap(3 * 3, 0xEE);
        // The image type stays 2, so the map is there but unused: its 3 x 3 bytes are to be
        // stepped over, which puts the pixels at 18 + 3 + 9 = 30.
        LoadResult result = LoadFile(TgaFile({.idLength = 3, .colorMapType = 1, .colorMapLength = 3,
                                              .colorMapEntrySize = 24, .width = 2, .height = 2},
                                             Concat({id, colorMap, pixels})));
        ASSERT_TRUE(result.loaded);
        EXPECT_EQ(PixelBytes(result.image), pixels);
        EXPECT_TRUE(result.messages.empty());
    }
}

TEST(TgaImageTest, LoadDecodesRunLengthEncodedFilesWithoutWarning) {
    const Bytes red = {0, 0, 255, 255};
    const Bytes a = {1, 2, 3, 4};
    const Bytes b = {5, 6, 7, 8};
    // 3 × 2, stored bottom-up: a run of four reds crosses from the bottom row into the top
    // row, then two literal pixels.
    const Bytes packets = Concat({{0x83}, red, {0x01}, a, b});
    // A packet's top bit marks a run and its low seven bits hold the length less one: 0x83 is a
    // run of 4, 0x01 two literal pixels. Decoding gives the bottom row red, red, red and the top
    // row red, a, b. The rows are turned afterwards, and the type becomes 2, since the pixels are
    // no longer packed.
    LoadResult result = LoadFile(TgaFile({.imageType = 10, .width = 3, .height = 2, .descriptor = 0x08}, packets));

    ASSERT_TRUE(result.loaded);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(result.image.imageType, 2);
    EXPECT_EQ(result.image.descriptor, 0x28);
    EXPECT_EQ(PixelBytes(result.image), Concat({red, a, b, red, red, red}));

    // A run of a 24-bit pixel is expanded like raw 24-bit pixels.
    LoadResult expanded =
        LoadFile(TgaFile({.imageType = 10, .width = 2, .height = 1, .bitsPerPixel = 24}, {0x81, 10, 20, 30}));
    ASSERT_TRUE(expanded.loaded);
    EXPECT_EQ(PixelBytes(expanded.image), (Bytes{10, 20, 30, 255, 10, 20, 30, 255}));
}

TEST(TgaImageTest, RunLengthDataThatDoesNotFitTheImageStaysInsideIt) {
    const Bytes green = {0, 255, 0, 255};
    struct Case {
        const char* what;
        Bytes packets;
        Bytes loaded;
    };
    // 0xFF and 0x7F both announce 128 pixels for an image of 3, so decoding must stop at the
    // third. In the refused cases the packet has too few bytes: 0x02 announces three pixels and
    // holds one and a half, and the last 0x81 has two bytes of the four its pixel needs.
    const Case cases[] = {
        {"run longer than the image", Concat({{0xFF}, green}), Concat({green, green, green})},
        {"literal packet longer than the image", Concat({{0x7F}, green, green, green, green, green}),
         Concat({green, green, green})},
        // Runs that end before the image does leave pixels the file does not hold: refused.
        {"data ends inside a literal packet", Concat({{0x02}, green, {1, 2}}), {}},
        {"data ends inside a run's pixel", Concat({{0x80}, green, {0x81, 9, 9}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadResult result = LoadFile(TgaFile({.imageType = 10, .width = 3, .height = 1}, c.packets));
        // An empty `loaded` stands for a refusal; PixelBytes then has to be empty too, as LoadFile
        // starts from an image without pixels.
        ASSERT_EQ(result.loaded, !c.loaded.empty());
        EXPECT_EQ(PixelBytes(result.image), c.loaded);
    }
}

// A form the program does not read is refused, saying what to save instead, rather than its
// bytes read as if they were pixels; reading alone shows nothing.
TEST(TgaImageTest, AFormThatCantBeReadIsRefusedSayingWhatToSaveInstead) {
    TempFolder folder;
    const Bytes pixels = NumberedPixels(2, 1);
    // The type says colour-mapped while the colour map type stays 0, so the indices would have no
    // colours to point to.
    WriteFileBytes(folder.Path() / "mapped.tga", TgaFile({.imageType = 1, .width = 2, .height = 1}, pixels));
    ScopedRecordingUi ui;
    TgaImage image = SampleImage();

    const TgaLoadResult loaded = image.Load(folder.File("mapped.tga"));
    EXPECT_EQ(loaded.status, TgaLoadStatus::UnreadableForm);
    EXPECT_TRUE(loaded.notices.empty());
    EXPECT_TRUE(ui.Events().empty());
    ExpectSampleImage(image);
    // The text is made from the result and the path in a separate call, so a caller chooses
    // whether to show it. It gives the file's name without its folder.
    EXPECT_EQ(TgaRefusalText(loaded, folder.File("mapped.tga")),
              L"'mapped.tga' is a colour-mapped TGA without a colour map, which Tarnwick can't read: save it as a 24- "
              L"or 32-bit TGA or as a PNG.");
}

// Pixels the file does not hold are not made up: the load is refused, saying how many of them
// the file holds.
TEST(TgaImageTest, AFileEndingInsideThePixelsIsRefusedAsCutShort) {
    const struct {
        const char* what;
        Bytes file;
        // Counts bytes of decoded pixels, not bytes in the file: the run 0x81 with one 32-bit
        // pixel takes 5 bytes in the file but holds 2 x 4 = 8 of the 16 needed. `needed` is width
        // x height x bytes per pixel, for example 40 x 20 x 4 = 3200.
        std::uint64_t held;
        std::uint64_t needed;
    } cases[] = {
        {"uncompressed, a pixel and a half of 2 x 2", TgaFile({.width = 2, .height = 2}, {1, 2, 3, 4, 5, 6}), 6, 16},
        {"a header that claims many times what the file holds", TgaFile({.width = 40, .height = 20}, Bytes(100, 7)),
         100, 3200},
        {"runs that end early", TgaFile({.imageType = 10, .width = 4, .height = 1}, {0x81, 1, 2, 3, 4}), 8, 16},
        {"16-bit, bottom up", TgaFile({.width = 3, .height = 1, .bitsPerPixel = 16, .descriptor = 0}, {1, 2}), 2, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.Path() / "short.tga", c.file);
        TgaImage image = SampleImage();
        const TgaLoadResult loaded = image.Load(folder.File("short.tga"));
        EXPECT_EQ(loaded.status, TgaLoadStatus::CutShort);
        ExpectSampleImage(image);
        EXPECT_EQ(TgaRefusalText(loaded, folder.File("short.tga")),
                  Format(L"'short.tga' is cut short: it holds %d of the %d bytes of pixels its header gives.",
                         {static_cast<long long>(c.held), static_cast<long long>(c.needed)}));
    }
}

// Packed files hold images of no width or no height; the TGA file an extract writes of one,
// a header alone, reads back as that image.
TEST(TgaImageTest, AnImageWithoutPixelsSavesAndLoads) {
    // An image created with a width or height of 0 is a valid one and can be saved, unlike an
    // image that was never given pixels, whose Save fails.
    for (const auto& [width, height, bits] : {std::tuple{0, 0, 32}, std::tuple{0, 3, 16}, std::tuple{5, 0, 32}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        TempFolder folder;
        TgaImage empty;
        // One spare byte supplies a pointer that is not null, since a null source is refused; the
        // temporary lives until the call is over.
        ASSERT_TRUE(empty.CreateFromPixels(0x20, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                                           Bytes(1).data(), static_cast<std::uint8_t>(bits)));
        ASSERT_TRUE(empty.Save(folder.File("empty.tga")));
        EXPECT_EQ(ReadFileBytes(folder.Path() / "empty.tga").size(), 18u);
        TgaImage image;
        ASSERT_TRUE(image.Load(folder.File("empty.tga")));
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, height);
        EXPECT_EQ(image.bitsPerPixel, bits);
    }
}

TEST(TgaImageTest, LoadFailureSaysWhyAndLeavesTheImageAsItWas) {
    const Bytes pixels = NumberedPixels(2, 2);
    using enum TgaLoadStatus;
    struct Case {
        const char* what;
        Bytes file;
        TgaLoadStatus status;
    };
    // The status tells which check stopped the load. 65535 x 65535 pixels of 4 bytes are over the
    // limit whatever the file holds, whereas 4096 x 4096 need 64 MB, which is allowed, so there
    // the file's length decides and it is cut short. In the case of the index past the map, two
    // colours allow 0 and 1, and the second pixel asks for 2.
    const Case cases[] = {
        {"no pixel bytes", TgaFile({.width = 2, .height = 2}, {}), CutShort},
        {"image id reaching past the end", TgaFile({.idLength = 200, .width = 2, .height = 2}, pixels), CutShort},
        {"short header", Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, NoHeader},
        {"empty file", Bytes{}, NoHeader},
        {"8-bit true colour", TgaFile({.width = 2, .height = 2, .bitsPerPixel = 8}, pixels), UnreadableForm},
        {"12-bit grey", TgaFile({.imageType = 3, .width = 2, .height = 2, .bitsPerPixel = 12}, pixels), UnreadableForm},
        {"0 bits per pixel", TgaFile({.width = 2, .height = 2, .bitsPerPixel = 0}, pixels), UnreadableForm},
        {"64 bits per pixel", TgaFile({.width = 1, .height = 2, .bitsPerPixel = 64}, pixels), UnreadableForm},
        {"run-length 8 bits per pixel",
         TgaFile({.imageType = 10, .width = 2, .height = 2, .bitsPerPixel = 8}, pixels), UnreadableForm},
        {"no image", TgaFile({.imageType = 0, .width = 2, .height = 2}, pixels), UnreadableForm},
        {"colour-mapped, 16-bit indices",
         TgaFile({.colorMapType = 1, .imageType = 1, .colorMapLength = 1, .colorMapEntrySize = 24, .width = 2,
                  .height = 2, .bitsPerPixel = 16},
                 pixels),
         UnreadableForm},
        {"an index past the colour map",
         TgaFile({.colorMapType = 1, .imageType = 1, .colorMapLength = 2, .colorMapEntrySize = 24, .width = 2,
                  .height = 1, .bitsPerPixel = 8},
                 Concat({Bytes(6, 9), {1, 2}})),
         NoSuchColour},
        {"16 GB of pixels claimed by a tiny file", TgaFile({.width = 65535, .height = 65535}, pixels), OverLimit},
        {"64 MB of pixels claimed by a tiny file", TgaFile({.width = 4096, .height = 4096}, pixels), CutShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.Path() / "bad.tga", c.file);
        TgaImage image = SampleImage();
        const TgaLoadResult result = image.Load(folder.File("bad.tga"));
        EXPECT_FALSE(result);
        EXPECT_EQ(result.status, c.status);
        // Run for each refusal, as they come at different points of the load and none may leave a
        // trace.
        ExpectSampleImage(image);
    }

    TempFolder folder;
    TgaImage image = SampleImage();
    const TgaLoadResult missing = image.Load(folder.File("missing.tga"));
    EXPECT_EQ(missing.status, CannotOpen);
    // These are Windows error numbers: 2 means the file was not found, 3 that the path to it was
    // not. The difference lets a message tell a missing file from a missing folder.
    EXPECT_EQ(missing.systemError, 2u);
    EXPECT_EQ(image.Load(folder.File("no folder/x.tga")).systemError, 3u);
    EXPECT_EQ(image.Load(L"").status, CannotOpen);
    ExpectSampleImage(image);
}

TEST(TgaImageTest, LoadReplacesAnEarlierImage) {
    TgaImage image = SampleImage();
    TempFolder folder;
    // Smaller and of another depth than the sample, so a size, depth or pixel kept from the
    // earlier image would show. The word is stored low byte first.
    WriteFileBytes(folder.Path() / "other.tga",
                   TgaFile({.width = 1, .height = 1, .bitsPerPixel = 16}, ByteWriter().U16(0x1234).Data()));
    ASSERT_TRUE(image.Load(folder.File("other.tga")));
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.bitsPerPixel, 16);
    EXPECT_EQ(PixelBytes(image), (Bytes{0x34, 0x12}));
}

TEST(TgaImageTest, ExpandAndFlipChangeOnlyTheImagesTheyAreFor) {
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    TgaImage image;
    ASSERT_TRUE(image.CreateFromPixels(0x00, 1, 2, rgb.data(), 24));
    EXPECT_TRUE(image.ExpandTo32Bits());
    EXPECT_EQ(image.bitsPerPixel, 32);
    // Adding an alpha byte does not touch the descriptor, which still declares no alpha bits.
    EXPECT_EQ(image.descriptor, 0x00);
    EXPECT_EQ(PixelBytes(image), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    EXPECT_TRUE(image.ExpandTo32Bits());  // already 32 bits
    EXPECT_EQ(PixelBytes(image), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));

    // Set by hand to right-to-left, bottom-up with 8 alpha bits. The image is one pixel wide, so
    // mirroring changes nothing and just the rows swap; 0x10 goes, 0x20 comes and the 8 stays,
    // giving 0x28.
    image.descriptor = 0x18;
    EXPECT_TRUE(image.FlipToTopDown());
    EXPECT_EQ(image.descriptor, 0x28);
    EXPECT_EQ(PixelBytes(image), (Bytes{4, 5, 6, 255, 1, 2, 3, 255}));

    TgaImage empty;
    // Without pixels each conversion reports failure and leaves the descriptor at 0, so a caller
    // can't take an empty image for a converted one.
    EXPECT_FALSE(empty.FlipToTopDown());
    EXPECT_FALSE(empty.ExpandTo32Bits());
    EXPECT_FALSE(empty.DecodeFiveBitPixels());
    EXPECT_EQ(empty.descriptor, 0);
    EXPECT_EQ(empty.pixels, nullptr);
}

// A 32-bit image in which the listed pixels are opaque and every other is transparent.
TgaImage ImageWithOpaquePixels(int width, int height, const std::set<std::pair<int, int>>& opaque) {
    Bytes pixels = NumberedPixels(width, height, 0);
    // Four bytes a pixel, of which the fourth is alpha. The colour bytes keep their column and
    // row, so the cropping test can tell where a pixel came from.
    for (const auto& [x, y] : opaque) pixels[static_cast<std::size_t>((y * width + x) * 4 + 3)] = 255;
    TgaImage image;
    image.CreateFromPixels(0x28, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), pixels.data(), 32);
    return image;
}

// Right and bottom are part of the block: Block(3, 2, 5, 7) is 3 wide and 6 high.
std::set<std::pair<int, int>> Block(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> block;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) block.insert({x, y});
    }
    return block;
}

TEST(TgaImageTest, AFrameReaderReadsEachFileOfASeriesAsLoadDoes) {
    const Bytes red = {0, 0, 255, 255};
    const Bytes large = NumberedPixels(200, 100);  // more than the reader's first read
    const Bytes half(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(large.size() / 2));
    struct Case {
        const char* what;
        Bytes file;
    };
    // In this order through one reader: each file after a larger one, whose bytes a file
    // that ends early must not show.
    const Case cases[] = {
        {"large 32 bits", TgaFile({.width = 200, .height = 100}, large)},
        {"large, ending half way", TgaFile({.width = 200, .height = 100}, half)},
        {"small 32 bits", TgaFile({.width = 3, .height = 2}, NumberedPixels(3, 2))},
        {"16 bits", TgaFile({.width = 2, .height = 1, .bitsPerPixel = 16}, ByteWriter().U16(0x1234).U16(0x7FFF).Data())},
        {"24 bits, bottom up", TgaFile({.width = 2, .height = 2, .bitsPerPixel = 24, .descriptor = 0}, Bytes(12, 7))},
        {"32 bits, bottom up", TgaFile({.width = 2, .height = 2, .descriptor = 8}, NumberedPixels(2, 2))},
        {"run-length", TgaFile({.imageType = 10, .width = 3, .height = 1}, Concat({{0x82}, red}))},
        {"image id and colour map",
         TgaFile({.idLength = 2, .colorMapType = 1, .colorMapLength = 1, .colorMapEntrySize = 24, .width = 1, .height = 1},
                 Concat({{1, 2}, {3, 4, 5}, red}))},
        {"not true colour", TgaFile({.imageType = 3, .width = 1, .height = 1}, red)},
        {"no pixels", TgaFile({.width = 0, .height = 5}, {})},
        {"short header", Bytes{0, 0, 2, 0}},
        {"8 bits per pixel", TgaFile({.width = 1, .height = 1, .bitsPerPixel = 8}, red)},
        {"64 MB claimed by a tiny file", TgaFile({.width = 4096, .height = 4096}, red)},
        {"over the limit", TgaFile({.width = 65535, .height = 65535}, red)},
        {"header alone", TgaFile({.width = 1, .height = 1}, {})},
    };
    TempFolder folder;
    // One reader serves the whole list, refused files included. A new one for each case would hide
    // bytes or header fields carried over from the file before.
    TgaFrameReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder.Path() / "image.tga", c.file);
        TgaImage expected;
        std::vector<std::wstring> expectedTexts;
        TgaLoadResult expectedResult;
        {
            // The plain load gets a recorder of its own in an inner scope, which ends before the
            // reader's starts, so the texts of the two are kept apart.
            ScopedRecordingUi ui;
            expectedResult = expected.Load(folder.File("image.tga"));
            expectedTexts = ui.MessageTexts();
        }
        ScopedRecordingUi ui;
        const TgaLoadResult result = reader.Load(folder.File("image.tga"));
        EXPECT_EQ(result.status, expectedResult.status);
        EXPECT_EQ(ui.MessageTexts(), expectedTexts);
        ASSERT_EQ(result.notices.size(), expectedResult.notices.size());
        for (std::size_t k = 0; k < result.notices.size(); ++k) {
            EXPECT_EQ(result.notices[k].text, expectedResult.notices[k].text);
        }
        // Both were refused, which the status check above has compared; there are no pixels to
        // look at, and the reader goes on to the next file.
        if (!result || !expectedResult) continue;
        const TgaImage& image = reader.Image();
        EXPECT_EQ(image.width, expected.width);
        EXPECT_EQ(image.height, expected.height);
        EXPECT_EQ(image.bitsPerPixel, expected.bitsPerPixel);
        EXPECT_EQ(image.descriptor, expected.descriptor);
        EXPECT_EQ(image.imageType, expected.imageType);
        // Holds for the image of width 0 as well: the pointer must not be null even though no
        // bytes are compared.
        ASSERT_NE(reader.Pixels(), nullptr);
        const std::size_t size = std::size_t{image.width} * image.height * (image.bitsPerPixel / 8u);
        EXPECT_EQ(Bytes(reader.Pixels(), reader.Pixels() + size), PixelBytes(expected));
    }
    // Asked of the used reader, so a successful load earlier must not hide that this file can't be
    // opened.
    const TgaLoadResult missing = reader.Load(folder.File("missing.tga"));
    EXPECT_EQ(missing.status, TgaLoadStatus::CannotOpen);
    EXPECT_EQ(missing.systemError, 2u);
}

TEST(TgaImageTest, TheOpaqueRectangleIsFoundAndCopiedPixelForPixel) {
    struct Case {
        const char* what;
        int width;
        int height;
        std::set<std::pair<int, int>> opaque;
        int left, top, newWidth, newHeight;
    };
    // The rectangle is the smallest that encloses the pixels whose alpha is not 0. Opaque pixels
    // at (1, 1) and (4, 5) give 4 x 5 from (1, 1), with the clear rows between them kept. Where no
    // pixel is opaque the whole image is expected, not an empty rectangle.
    const Case cases[] = {
        {"block in the middle", 10, 10, Block(3, 2, 5, 7), 3, 2, 3, 6},
        {"empty row between opaque rows stays", 6, 8, {{1, 1}, {4, 5}}, 1, 1, 4, 5},
        {"margins only at the right and bottom", 5, 4, Block(0, 0, 2, 1), 0, 0, 3, 2},
        {"single opaque pixel in a corner", 4, 3, {{3, 2}}, 3, 2, 1, 1},
        // Nothing to remove: the whole image.
        {"no opaque pixel", 4, 3, {}, 0, 0, 4, 3},
        {"no transparent margin", 4, 3, {{0, 0}, {3, 2}}, 0, 0, 4, 3},
        {"fully opaque", 4, 3, Block(0, 0, 3, 2), 0, 0, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TgaImage image = ImageWithOpaquePixels(c.width, c.height, c.opaque);
        const PixelRect rect = FindOpaqueRect(image.pixels.get(), image.width, image.height);
        EXPECT_EQ(rect.left, c.left);
        EXPECT_EQ(rect.top, c.top);
        // Fatal checks, because the loops below index the cropped pixels by the expected size and
        // would run past a smaller buffer.
        ASSERT_EQ(rect.width, c.newWidth);
        ASSERT_EQ(rect.height, c.newHeight);
        TgaImage cropped;
        ASSERT_TRUE(cropped.CopyRect(image, image.pixels.get(), rect));
        ASSERT_EQ(cropped.width, c.newWidth);
        ASSERT_EQ(cropped.height, c.newHeight);
        // Every kept pixel is the one that stood at its place in the original image.
        for (int y = 0; y < c.newHeight; ++y) {
            for (int x = 0; x < c.newWidth; ++x) {
                // Blue and green still hold the original column and row: in the first case the
                // pixel at 0, 0 of the copy must read 3, 2.
                const std::uint8_t* p = cropped.pixels.get() + (y * c.newWidth + x) * 4;
                ASSERT_EQ(p[0], x + c.left);
                ASSERT_EQ(p[1], y + c.top);
                EXPECT_EQ(p[3] != 0, c.opaque.count({x + c.left, y + c.top}) == 1);
            }
        }
    }
}

// A 16-bit image (a TEX file's) is copied whole, two bytes a pixel, with the header fields.
TEST(TgaImageTest, CopyRectCopiesSixteenBitPixelsWhole) {
    Bytes words;
    for (int i = 0; i < 12; ++i) words.insert(words.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(0x80 | i)});
    TgaImage image;
    // Descriptor 0x21 is unlike the usual 0x20, so the copy's value can only be right if it is
    // taken over. The pixels have different low and high bytes, 05 85 for the sixth, which would
    // show a swap or a copy of half the bytes.
    ASSERT_TRUE(image.CreateFromPixels(0x21, 4, 3, words.data(), 16));
    TgaImage copy;
    ASSERT_TRUE(copy.CopyRect(image, image.pixels.get(), PixelRect{0, 0, 4, 3}, 16));
    EXPECT_EQ(copy.bitsPerPixel, 16);
    EXPECT_EQ(copy.descriptor, 0x21);
    EXPECT_EQ(PixelBytes(copy), words);
}

TEST(TgaImageTest, DecodeFiveBitPixelsScalesChannelsAndTurnsTransparencyIntoAlpha) {
    // A colour level becomes level x 255 / 31 rounded down: 16 gives 131 and 30 gives 246.
    const std::pair<std::uint8_t, std::uint8_t> channels[] = {{0, 0}, {1, 8}, {15, 123}, {16, 131}, {30, 246}, {31, 255}};
    // Transparency runs the other way and in steps of eight: 1 gives 255 - 8 = 247 and 31 gives 7.
    // It does not reach 0 by that rule; 32 is the value for fully clear, and 33 is opaque again.
    const std::pair<std::uint8_t, std::uint8_t> alphas[] = {{0, 255}, {1, 247}, {16, 127}, {31, 7}, {32, 0}, {33, 255}};
    Bytes input;
    Bytes expected;
    for (const auto& [level, value] : channels) {
        // The input has red first and the output blue first, so decoding also swaps those two
        // channels. One channel at a time is set, which shows where each ends up.
        input.insert(input.end(), {level, 0, 0, 0});  // red
        expected.insert(expected.end(), {0, 0, value, 255});
        input.insert(input.end(), {0, level, 0, 0});  // green
        expected.insert(expected.end(), {0, value, 0, 255});
        input.insert(input.end(), {0, 0, level, 0});  // blue
        expected.insert(expected.end(), {value, 0, 0, 255});
    }
    for (const auto& [transparency, alpha] : alphas) {
        input.insert(input.end(), {0, 0, 0, transparency});
        expected.insert(expected.end(), {0, 0, 0, alpha});
    }
    // Two channels at once, to show that red and blue change places without one overwriting the
    // other: 31 and 16 become 255 and 131.
    input.insert(input.end(), {31, 0, 16, 0});
    expected.insert(expected.end(), {131, 0, 255, 255});

    const auto count = static_cast<std::uint16_t>(input.size() / 4);
    TgaImage image(count, 1, input.data());
    EXPECT_TRUE(image.DecodeFiveBitPixels());
    EXPECT_EQ(PixelBytes(image), expected);
}

TEST(TgaImageTest, DecodeFiveBitPixelsLeavesOtherDepthsAlone) {
    // The same four bytes as the last pixel of the test before, but held as two 16-bit pixels;
    // decoded by mistake, they would change.
    const Bytes words = {31, 0, 16, 0};
    TgaImage image;
    ASSERT_TRUE(image.CreateFromPixels(0x20, 2, 1, words.data(), 16));
    EXPECT_FALSE(image.DecodeFiveBitPixels());
    EXPECT_EQ(PixelBytes(image), words);
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer reports every allocation to a hook; the test records the largest one made
// while it watches.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));
// Set just around the load under test, so allocations of the test itself don't count. Both
// variables are atomic because the hook runs in whichever thread allocates.
std::atomic<bool> watching{false};
std::atomic<std::size_t> largestAllocation{0};

// Runs inside the allocation it is told about, so it must not allocate itself; it touches nothing
// but the two atomics.
void NoteAllocation(const volatile void*, std::size_t size) {
    if (!watching) return;
    std::size_t largest = largestAllocation;
    // A failed exchange puts the current maximum into `largest`, so the loop tries again until
    // this size is stored or a size at least as large is there.
    while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
    }
}
// Does nothing, but the hooks are installed as a pair.
void NoteFree(const volatile void*) {}
#endif

// A 25 MB run-length file can describe 32768 x 32768 pixels, 4 GB of them: read, it is refused
// before any memory for its pixels is taken, and Load says why.
TEST(TgaImageTest, AnImageOverTheLimitIsRefusedWithoutTakingItsMemory) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the allocations are counted by the sanitizer build";
#else
    // Static, so that repeating the test in one process does not install the hooks again.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree);
    ASSERT_NE(installed, 0);
    TempFolder folder;
    struct Case {
        const char* what;
        TgaHeader header;
        TgaLoadStatus status;
    };
    // The second case is over by a single row: 16384 x 8193 x 2 bytes are 256 MB and 32768 bytes.
    // The third would fit as stored, 216,000,000 bytes at three a pixel, but takes 288,000,000
    // once expanded to four, so the limit must be applied to the expanded size.
    const Case cases[] = {
        {"32768 x 32768, 32 bits", {.imageType = 10, .width = 32768, .height = 32768}, TgaLoadStatus::OverLimit},
        {"16384 x 8193, 16 bits", {.imageType = 10, .width = 16384, .height = 8193, .bitsPerPixel = 16},
         TgaLoadStatus::OverLimit},
        {"9000 x 8000, 24 bits: 32 once read", {.imageType = 10, .width = 9000, .height = 8000, .bitsPerPixel = 24},
         TgaLoadStatus::OverLimit},
    };
    // Runs of 128 pixels, 5 bytes each: the file holds all the pixels it claims.
    Bytes runs;
    for (int i = 0; i < 5'000'000; ++i) runs.insert(runs.end(), {0xFF, 1, 2, 3, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(folder.Path() / "huge.tga", TgaFile(c.header, runs));
        ScopedRecordingUi ui;
        TgaImage image;
        // Reset for each case, with the file already written and the recorder already made, so the
        // maximum comes from Load alone.
        largestAllocation = 0;
        watching = true;
        const TgaLoadResult result = image.Load(folder.File("huge.tga"));
        watching = false;
        EXPECT_EQ(result.status, c.status);
        // One megabyte is far below the pixels and also below the 25 MB file, so reading the whole
        // file into one block before the check would fail here too.
        EXPECT_LT(largestAllocation.load(), std::size_t{1} << 20);
        EXPECT_TRUE(ui.Events().empty());
        // This refusal brings its text along in the notices, which the one for an unreadable form
        // does not; Load has recorded no event up to here.
        ShowProblems({false, {}, result.notices});
        EXPECT_EQ(ui.MessageTexts(),
                  std::vector<std::wstring>{Format(L"The TGA file 'huge.tga' is %d x %d pixels, more than the 256 MB of "
                                                   L"pixels an image may take.",
                                                   {static_cast<long long>(c.header.width),
                                                    static_cast<long long>(c.header.height)})});
    }
#endif
}

}  // namespace
}  // namespace tarnwick
