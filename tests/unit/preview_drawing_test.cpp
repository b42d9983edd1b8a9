/*
 * Draws small TGA images and grey fills on an in-memory canvas, then reads single pixels back to
 * check position, colour conversion and blending. The helpers build a canvas and an image from raw
 * bytes, one of the two drawing calls paints it, and the canvas reports whether a pixel was
 * painted and in which colour. Draw copies colours and ignores alpha, while DrawOverGrey mixes
 * 32-bit pixels with a fixed grey. Each test makes its own canvas, so no paint carries over from
 * one test to the next.
 */
#include "imaging/preview_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using test::Bytes;

// A window of 640 × 480 with a caption bar and a border.
Canvas WindowCanvas() {
    // The inner rectangle leaves 3 pixels at the sides and bottom and 26 at the top. Some tests
    // draw at (0, 0), which lies outside it, and still expect paint there.
    Canvas canvas;
    canvas.SetWindowGeometry({0, 0, 640, 480}, {3, 26, 637, 477});
    return canvas;
}

// The pixels are stored blue, green, red, alpha, and must hold width × height × 4 bytes, because
// only the pointer is handed on. In the TGA descriptor 0x28, the bit 0x20 says that the top row
// comes first and the low four bits give 8 bits of alpha.
TgaImage Image32(std::uint16_t width, std::uint16_t height, const Bytes& pixels) {
    TgaImage image;
    image.CreateFromPixels(0x28, width, height, pixels.data(), 32);
    return image;
}

// The image is a single row with one pixel for each word, so a word's index is also its x offset
// when a test reads the row back.
TgaImage Image16(const std::vector<std::uint16_t>& words) {
    ByteWriter bytes;
    for (std::uint16_t word : words) bytes.U16(word);
    TgaImage image;
    image.CreateFromPixels(0x20, static_cast<std::uint16_t>(words.size()), 1, bytes.Data().data(), 16);
    return image;
}

// The colours of a row of `count` pixels starting at (x, y), 0x00RRGGBB.
std::vector<std::uint32_t> RowAt(const Canvas& canvas, int x, int y, int count) {
    std::vector<std::uint32_t> row;
    for (int i = 0; i < count; ++i) row.push_back(canvas.PixelAt(x + i, y));
    return row;
}

TEST(PreviewDrawingTest, DrawPutsTheTopLeftPixelAtTheGivenWindowPosition) {
    Canvas canvas = WindowCanvas();
    const TgaImage image = Image32(3, 2, Bytes(3 * 2 * 4, 0x11));

    EXPECT_NE(Draw(image, &canvas, 240, 80), 0);
    // The loops reach one pixel past the 3 × 2 image on every side. An image drawn one pixel off,
    // or one row or column too large, would therefore fail here.
    for (int y = 79; y <= 82; ++y) {
        for (int x = 239; x <= 243; ++x) {
            const bool inside = x >= 240 && x < 243 && y >= 80 && y < 82;
            EXPECT_EQ(canvas.IsPainted(x, y), inside) << x << ", " << y;
        }
    }
    EXPECT_EQ(canvas.PixelAt(240, 80), 0x111111u);
}

TEST(PreviewDrawingTest, DrawShowsThirtyTwoBitColoursWhateverTheirAlpha) {
    Canvas canvas = WindowCanvas();
    // Alpha runs from 0 to 255 here and must not change anything. The bytes 0x10, 0x20, 0x30 are
    // blue, green and red, so they read back as 0x302010.
    const TgaImage image = Image32(3, 2, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 1, 0x70, 0x80, 0x90, 128,  //
                                          1, 2, 3, 255, 4, 5, 6, 254, 7, 8, 9, 0});
    ASSERT_NE(Draw(image, &canvas, 10, 20), 0);
    EXPECT_EQ(RowAt(canvas, 10, 20, 3), (std::vector<std::uint32_t>{0x302010, 0x605040, 0x908070}));
    EXPECT_EQ(RowAt(canvas, 10, 21, 3), (std::vector<std::uint32_t>{0x030201, 0x060504, 0x090807}));
}

TEST(PreviewDrawingTest, DrawShiftsFiveBitChannelsIntoPlace) {
    Canvas canvas = WindowCanvas();
    // Each five-bit channel is shifted left by 3 and the low bits stay zero, so 31 becomes 248
    // (0xF8) and not 255. In 0x0421 every channel is 1 and shows as 8. 0x8000 sets only bit 15,
    // which belongs to no channel, and stays black.
    const TgaImage image = Image16({0x7FFF, 0x7C00, 0x03E0, 0x001F, 0x8000, 0x0421, 0xFFFF});
    ASSERT_NE(Draw(image, &canvas, 0, 0), 0);
    EXPECT_EQ(RowAt(canvas, 0, 0, 7),
              (std::vector<std::uint32_t>{0xF8F8F8, 0xF80000, 0x00F800, 0x0000F8, 0x000000, 0x080808, 0xF8F8F8}));
}

TEST(PreviewDrawingTest, DrawShowsTwentyFourBitImagesOpaque) {
    Canvas canvas = WindowCanvas();
    const Bytes rgb = {1, 2, 3, 4, 5, 6};
    TgaImage image;
    ASSERT_TRUE(image.CreateFromPixels(0x20, 2, 1, rgb.data(), 24));
    ASSERT_NE(Draw(image, &canvas, 5, 5), 0);
    EXPECT_EQ(RowAt(canvas, 5, 5, 2), (std::vector<std::uint32_t>{0x030201, 0x060504}));
}

TEST(PreviewDrawingTest, DrawDrawsNothingWithoutCanvasOrPixels) {
    Canvas canvas = WindowCanvas();
    const TgaImage image = Image32(1, 1, Bytes(4, 0xFF));
    EXPECT_EQ(Draw(image, nullptr, 0, 0), 0);
    EXPECT_EQ(Draw(TgaImage(), &canvas, 0, 0), 0);
    TgaImage noArea;
    // The borrowed pixel pointer is valid, so only the width of 0 can be the reason that nothing
    // is drawn.
    ASSERT_TRUE(noArea.CreateFromPixels(0x28, 0, 3, image.pixels.get(), 32));
    EXPECT_EQ(Draw(noArea, &canvas, 0, 0), 0);
    EXPECT_TRUE(canvas.IsEmpty());
}

TEST(PreviewDrawingTest, DrawOverGreyBlendsEachChannelByAlpha) {
    struct Case {
        std::uint8_t alpha;
        std::uint8_t channel;
        std::uint8_t shown;
    };
    // The expected values fit two products that are each cut to a whole number before they are
    // added: channel × alpha / 255 and 128 × (255 - alpha) / 255. For alpha 64 and channel 200
    // that is 50 + 95 = 145, where dividing the sum once would give 146.
    const Case cases[] = {
        {255, 200, 200}, {255, 0, 0},     {0, 255, 128},   {0, 0, 128},     {128, 255, 191}, {128, 0, 63},
        {1, 255, 128},   {254, 255, 254}, {254, 0, 0},     {64, 200, 145},  {200, 100, 105},
    };
    Bytes pixels;
    for (const Case& c : cases) pixels.insert(pixels.end(), {c.channel, c.channel, c.channel, c.alpha});
    const auto count = static_cast<int>(std::size(cases));
    const TgaImage image = Image32(static_cast<std::uint16_t>(count), 1, pixels);
    Canvas canvas = WindowCanvas();

    ASSERT_TRUE(DrawOverGrey(image, &canvas, 100, 50));
    for (int i = 0; i < count; ++i) {
        const std::uint32_t shown = cases[i].shown;
        EXPECT_EQ(canvas.PixelAt(100 + i, 50), shown << 16 | shown << 8 | shown)
            << "alpha " << int{cases[i].alpha} << ", channel " << int{cases[i].channel};
    }
}

TEST(PreviewDrawingTest, DrawOverGreyShowsTransparentFramesAsTheEraseGrey) {
    Canvas drawn = WindowCanvas();
    ASSERT_TRUE(DrawOverGrey(Image32(4, 3, Bytes(4 * 3 * 4, 0)), &drawn, 30, 40));
    Canvas filled = WindowCanvas();
    // The right and bottom edges are exclusive, so 30 to 34 and 40 to 43 cover the same 4 × 3
    // pixels as the image.
    FillGrey(&filled, {30, 40, 34, 43});

    for (int y = 38; y < 46; ++y) {
        for (int x = 28; x < 36; ++x) {
            EXPECT_EQ(drawn.IsPainted(x, y), filled.IsPainted(x, y)) << x << ", " << y;
            EXPECT_EQ(drawn.PixelAt(x, y), filled.PixelAt(x, y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(filled.PixelAt(30, 40), 0x808080u);
    EXPECT_FALSE(filled.IsPainted(34, 43));
}

TEST(PreviewDrawingTest, DrawOverGreyShowsOpaqueFramesUnchanged) {
    Canvas canvas = WindowCanvas();
    ASSERT_TRUE(DrawOverGrey(Image32(2, 1, {0x10, 0x20, 0x30, 255, 0xFE, 0x01, 0x80, 255}), &canvas, 0, 0));
    EXPECT_EQ(RowAt(canvas, 0, 0, 2), (std::vector<std::uint32_t>{0x302010, 0x8001FE}));
}

TEST(PreviewDrawingTest, DrawOverGreyDrawsOnlyThirtyTwoBitImagesOnACanvas) {
    Canvas canvas = WindowCanvas();
    EXPECT_FALSE(DrawOverGrey(Image16({0x7FFF, 0x0000}), &canvas, 0, 0));
    EXPECT_FALSE(DrawOverGrey(Image32(1, 1, Bytes(4, 255)), nullptr, 0, 0));
    // The size and depth are set by hand without a pixel buffer, so the fields alone must not be
    // enough to start drawing.
    TgaImage noPixels;
    noPixels.bitsPerPixel = 32;
    noPixels.width = 2;
    noPixels.height = 2;
    EXPECT_FALSE(DrawOverGrey(noPixels, &canvas, 0, 0));
    FillGrey(nullptr, {0, 0, 10, 10});
    EXPECT_TRUE(canvas.IsEmpty());
}

}  // namespace
}  // namespace tarnwick
