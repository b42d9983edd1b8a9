// PNG copies of loose TGA images: only where the PNG gives the image back, and back exactly
// through the reader of loose images.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/loose_image_reader.h"
#include "imaging/png_image.h"
#include "platform/text.h"
#include "platform/binary_file.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

// Each case writes a.tga, asks for a PNG copy and checks the form chosen. Where a PNG was made, it
// is read in place of the TGA file and compared byte for byte.
TEST(PngImage, OnlyImagesAPngKeepsWholeBecomePngAndComeBackExactly) {
    // The second pixel is white at zero alpha: its colour must survive too, so a copy that cleared
    // or premultiplied hidden colours would fail the comparison.
    const Bytes translucent = Bgra({0x80102030, 0x00FFFFFF, 0xFF000000, 0x01020304});
    const Bytes opaque = Bgra({0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF020304});
    const struct {
        const char* what;
        Bytes tga;
        ImageForm expected;
        // Byte 17 of the TGA header after the round trip: 0x20 means rows from top to bottom, and
        // the low four bits count the alpha bits, so 0x28 declares eight. The Tga cases leave the
        // loop before it is used, hence their 0.
        std::uint8_t descriptorBack;
    } cases[] = {
        {"32-bit with 8 alpha bits", TgaBytes(2, 2, 32, 0x28, translucent), ImageForm::Png, 0x28},
        {"32-bit opaque, no alpha bits", TgaBytes(2, 2, 32, 0x20, opaque), ImageForm::Png, 0x20},
        {"32-bit with alpha, no alpha bits", TgaBytes(2, 2, 32, 0x20, translucent), ImageForm::Png, 0x28},
        {"16-bit", TgaBytes(2, 1, 16, 0x20, Bytes{1, 2, 3, 4}), ImageForm::Tga, 0},
        {"rows bottom to top", TgaBytes(2, 2, 32, 0x08, translucent), ImageForm::Tga, 0},
        {"pixels missing", TgaBytes(2, 2, 32, 0x28, Bytes(8, 1)), ImageForm::Tga, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.Path() / "a.tga", c.tga);
        const auto createPng = [&](BinaryFile& png) { return png.Create(folder.File("a.png"), ShareMode::DenyWrite); };
        // Starts as Png so that the Tga cases pass only if the call sets it; the call returns true
        // for them as well.
        ImageForm form = ImageForm::Png;
        ASSERT_TRUE(WritePngOfTga(folder.File("a.tga"), L"a.png", createPng, form));
        EXPECT_EQ(form, c.expected);
        if (c.expected != ImageForm::Png) {
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a.png"));
            continue;
        }
        // A rebuild reads the PNG where the TGA file is gone: the very pixels come back.
        std::filesystem::remove(folder.Path() / "a.tga");
        LooseImageReader reader;
        ASSERT_TRUE(reader.Read(folder.File("a.tga")));
        const LooseImage& image = reader.Image();
        EXPECT_EQ(image.fileName, folder.File("a.png"));
        // Only the descriptor may differ from the original file. In the third case 0x20 comes back
        // as 0x28, because the pixels hold alpha that the header did not declare.
        Bytes expected = c.tga;
        expected[17] = c.descriptorBack;
        EXPECT_EQ(TgaBytes(image.width, image.height, image.bitsPerPixel, c.descriptorBack,
                           Bytes(image.pixels, image.pixels + image.PixelBytes())),
                  expected);
        EXPECT_EQ(image.fileAlpha, c.descriptorBack == 0x28);
    }
}

TEST(PngImage, WhatIsNoPngGivesNoImage) {
    // No bytes at all, a signature cut off after four of its eight bytes, and a longer buffer in
    // which only the first byte fits the signature.
    for (const Bytes& bytes : {Bytes{}, Bytes{0x89, 'P', 'N', 'G'}, Bytes(64, 0x89)}) {
        EXPECT_FALSE(TgaBytesOfPng(bytes).has_value());
    }
}

TEST(PngImage, APngThatCantBeReadSaysWhy) {
    TempFolder folder;
    WriteFileBytes(folder.Path() / "bad.png", Bytes(64, 0x89));
    const struct {
        const char* png;
        std::wstring problem;
    } cases[] = {
        {"missing.png", ErrorMessage(2, L"opening file '" + ShownName(folder.File("missing.png")) + L"'")},
        {"bad.png", L"The file 'bad.png' is not a PNG image the program can read."},
    };
    for (const auto& c : cases) {
        LooseImageReader reader;
        const StepResult read = reader.Read(folder.File(c.png));
        EXPECT_FALSE(read) << c.png;
        // Fatal, because the next line reads problems[0].
        ASSERT_EQ(read.problems.size(), 1u) << c.png;
        EXPECT_EQ(read.problems[0].text, c.problem) << c.png;
    }
}

}  // namespace
}  // namespace tarnwick::test
