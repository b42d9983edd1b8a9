// ImageMagick, a TGA reader and writer that owes nothing to ours, checks our files both
// ways: the TGA files we save decode there to the pixels we meant, and the TGA files it
// writes load here to the pixels it drew.
//
// What ImageMagick 6 (6.9) does with TGA files, as these tests rely on it:
// - Reading, it keeps the rows in file order and only records the file's orientation;
//   `-auto-orient` then turns the picture upright. The tests read its pixels that way.
// - Writing, it stores the rows in the order it holds them and labels them by its recorded
//   orientation, bottom-up when none is recorded: a picture read from a Netpbm file comes out
//   upside down. So a true bottom-up file is asked for with `-flip -orient BottomLeft`, a
//   top-down one with `-orient TopLeft`. Bottom-up 24-bit files get descriptor 0x00, 32-bit
//   ones 0x08 (0x20 and 0x28 top-down). `-compress RLE` writes image type 10; an image
//   comment becomes the image id. No colour map, no footer, and alpha is stored as it is,
//   not multiplied into the colours.
// - It reads the fourth byte of a 32-bit pixel as alpha whether the descriptor declares 8
//   alpha bits (0x28) or none (0x20); of a 16-bit pixel without alpha bits it ignores bit 15
//   and scales each five-bit channel v to v × 255 / 31.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/tga_image.h"
#include "tests/support/external_program.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::ByteWriter;
using test::Bytes;
using test::ReadFileBytes;
using test::RunProgram;
using test::TempFolder;
using test::WriteFileBytes;

// Pixels as red, green, blue, alpha bytes, the order ImageMagick's raw RGBA output uses.
struct RgbaImage {
    int width = 0;
    int height = 0;
    Bytes rgba;
};

// A picture with long runs of one colour (longer than one run-length packet holds), single
// pixels that differ from their neighbours, and alpha from clear to opaque.
RgbaImage Drawing(bool withAlpha) {
    RgbaImage image{150, 5, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool run = x < 135;
            const auto red = static_cast<std::uint8_t>(run ? 200 : x * 7);
            const auto green = static_cast<std::uint8_t>(y * 50);
            const auto blue = static_cast<std::uint8_t>(run ? 10 : 255 - x);
            // In the run, one row is clear; past it alpha climbs in uneven steps.
            std::uint8_t alpha = 255;
            if (withAlpha) alpha = static_cast<std::uint8_t>(run ? (y == 2 ? 0 : 255) : x * 13 + y);
            image.rgba.insert(image.rgba.end(), {red, green, blue, alpha});
        }
    }
    return image;
}

// A portable arbitrary map (with alpha) or pixmap (without) for ImageMagick to read.
void WriteNetpbm(const fs::path& path, const RgbaImage& image, bool withAlpha) {
    const std::string size = std::to_string(image.width) + " " + std::to_string(image.height);
    ByteWriter file;
    if (withAlpha) {
        file.Ascii("P7\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " + std::to_string(image.height) +
                   "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
        file.Append(image.rgba);
    } else {
        file.Ascii("P6\n" + size + "\n255\n");
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            file.U8(image.rgba[i]).U8(image.rgba[i + 1]).U8(image.rgba[i + 2]);
        }
    }
    WriteFileBytes(path, file.Data());
}

Bytes AsRgba(const TgaImage& image) {
    Bytes rgba;
    const std::size_t count = std::size_t{image.width} * image.height;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = image.pixels.get() + i * 4;
        rgba.insert(rgba.end(), {p[2], p[1], p[0], p[3]});
    }
    return rgba;
}

class TgaInteropTest : public testing::Test {
protected:
    void SetUp() override {
        if (test::OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
        convert_ = test::FindImageMagick();
        ASSERT_FALSE(convert_.empty())
            << "ImageMagick's convert is not on the search path; scripts/setup installs it (package imagemagick).";
    }

    void Convert(const std::vector<std::string>& args) {
        const test::ProcessResult result = RunProgram(convert_, args, folder_.Path());
        ASSERT_EQ(result.exitCode, 0) << "convert failed: " << result.err;
    }

    // The pixels of a TGA file as ImageMagick decodes them, upright.
    Bytes DecodedByImageMagick(const std::string& name) {
        Convert({"tga:" + name, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"});
        return ReadFileBytes(folder_.Path() / "decoded.rgba");
    }

    std::string convert_;
    TempFolder folder_;
};

TEST_F(TgaInteropTest, FilesWrittenByImageMagickLoadToThePixelsItDrew) {
    struct Case {
        const char* what;
        bool withAlpha;
        std::vector<std::string> options;
        // What the file must be for the case to test what it says.
        std::uint8_t idLength, imageType, bitsPerPixel, descriptor;
    };
    const Case cases[] = {
        {"24-bit bottom-up", false, {"-flip", "-orient", "BottomLeft"}, 0, 2, 24, 0x00},
        {"24-bit top-down", false, {"-orient", "TopLeft"}, 0, 2, 24, 0x20},
        {"32-bit bottom-up", true, {"-flip", "-orient", "BottomLeft"}, 0, 2, 32, 0x08},
        {"32-bit top-down", true, {"-orient", "TopLeft"}, 0, 2, 32, 0x28},
        {"24-bit run-length bottom-up", false, {"-flip", "-orient", "BottomLeft", "-compress", "RLE"}, 0, 10, 24, 0x00},
        {"32-bit run-length bottom-up", true, {"-flip", "-orient", "BottomLeft", "-compress", "RLE"}, 0, 10, 32, 0x08},
        {"32-bit run-length top-down", true, {"-orient", "TopLeft", "-compress", "RLE"}, 0, 10, 32, 0x28},
        {"with an image id", true, {"-orient", "TopLeft", "-set", "comment", "Tarnwick"}, 8, 2, 32, 0x28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RgbaImage drawn = Drawing(c.withAlpha);
        const std::string source = c.withAlpha ? "drawn.pam" : "drawn.ppm";
        WriteNetpbm(folder_.Path() / source, drawn, c.withAlpha);
        std::vector<std::string> args = {source};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("tga:written.tga");
        ASSERT_NO_FATAL_FAILURE(Convert(args));

        const Bytes file = ReadFileBytes(folder_.Path() / "written.tga");
        ASSERT_GE(file.size(), 18u);
        EXPECT_EQ(file[0], c.idLength);
        EXPECT_EQ(file[2], c.imageType);
        EXPECT_EQ(file[16], c.bitsPerPixel);
        EXPECT_EQ(file[17], c.descriptor);
        ASSERT_EQ(DecodedByImageMagick("written.tga"), drawn.rgba) << "ImageMagick does not read back what it drew";

        TgaImage loaded;
        ASSERT_TRUE(loaded.Load(folder_.File("written.tga")));
        EXPECT_EQ(loaded.width, drawn.width);
        EXPECT_EQ(loaded.height, drawn.height);
        EXPECT_EQ(loaded.bitsPerPixel, 32);
        EXPECT_EQ(loaded.imageType, 2);
        EXPECT_EQ(loaded.descriptor & 0x20, 0x20);
        EXPECT_EQ(AsRgba(loaded), drawn.rgba);
    }
}

TEST_F(TgaInteropTest, ThirtyTwoBitFilesWeSaveDecodeToThePixelsWeMeant) {
    const RgbaImage meant = Drawing(true);
    Bytes bgra;
    for (std::size_t i = 0; i < meant.rgba.size(); i += 4) {
        bgra.insert(bgra.end(), {meant.rgba[i + 2], meant.rgba[i + 1], meant.rgba[i], meant.rgba[i + 3]});
    }
    for (const std::uint8_t descriptor : {0x28, 0x20}) {
        SCOPED_TRACE(testing::Message() << "descriptor " << int{descriptor});
        TgaImage image;
        ASSERT_TRUE(image.CreateFromPixels(descriptor, static_cast<std::uint16_t>(meant.width),
                                           static_cast<std::uint16_t>(meant.height), bgra.data(), 32));
        ASSERT_TRUE(image.Save(folder_.File("saved.tga")));
        EXPECT_EQ(DecodedByImageMagick("saved.tga"), meant.rgba);
    }
}

TEST_F(TgaInteropTest, SixteenBitFilesWeSaveDecodeToTheirFiveBitColours) {
    struct Pixel {
        int red, green, blue;
        bool topBit;
    };
    const std::vector<Pixel> pixels = {{31, 0, 0, false}, {0, 31, 0, false}, {0, 0, 31, false}, {31, 31, 31, false},
                                       {0, 0, 0, true},   {16, 8, 1, false}, {3, 30, 17, true}, {0, 0, 0, false}};
    ByteWriter words;
    for (const Pixel& p : pixels) {
        words.U16(static_cast<std::uint16_t>((p.topBit ? 0x8000 : 0) | p.red << 10 | p.green << 5 | p.blue));
    }
    TgaImage image;
    ASSERT_TRUE(image.CreateFromPixels(0x20, static_cast<std::uint16_t>(pixels.size()), 1, words.Data().data(), 16));
    ASSERT_TRUE(image.Save(folder_.File("saved.tga")));

    const Bytes decoded = DecodedByImageMagick("saved.tga");
    ASSERT_EQ(decoded.size(), pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        const int levels[] = {pixels[i].red, pixels[i].green, pixels[i].blue};
        for (int channel = 0; channel < 3; ++channel) {
            // ImageMagick's scaling of five bits rounds within one step of this.
            EXPECT_NEAR(decoded[i * 4 + channel], levels[channel] * 255 / 31, 1) << "channel " << channel;
        }
        EXPECT_EQ(decoded[i * 4 + 3], 255);
    }
}

}  // namespace
}  // namespace tarnwick
