// PNG copies of loose TGA images: only where the PNG gives the image back, and back exactly.
#include <gtest/gtest.h>

#include <filesystem>

#include "imaging/png_image.h"
#include "platform/binary_file.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

TEST(PngImage, OnlyImagesAPngKeepsWholeBecomePngAndComeBackExactly) {
    const Bytes translucent = Bgra({0x80102030, 0x00FFFFFF, 0xFF000000, 0x01020304});
    const Bytes opaque = Bgra({0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF020304});
    const struct {
        const char* what;
        Bytes tga;
        PngCopy expected;
        std::uint8_t descriptorBack;
    } cases[] = {
        {"32-bit with 8 alpha bits", TgaBytes(2, 2, 32, 0x28, translucent), PngCopy::Written, 0x28},
        {"32-bit opaque, no alpha bits", TgaBytes(2, 2, 32, 0x20, opaque), PngCopy::Written, 0x20},
        {"32-bit with alpha, no alpha bits", TgaBytes(2, 2, 32, 0x20, translucent), PngCopy::Written, 0x28},
        {"16-bit", TgaBytes(2, 1, 16, 0x20, Bytes{1, 2, 3, 4}), PngCopy::NotExact, 0},
        {"rows bottom to top", TgaBytes(2, 2, 32, 0x08, translucent), PngCopy::NotExact, 0},
        {"pixels missing", TgaBytes(2, 2, 32, 0x28, Bytes(8, 1)), PngCopy::NotExact, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.Path() / "a.tga", c.tga);
        const auto createPng = [&](BinaryFile& png) { return png.Create(folder.File("a.png"), ShareMode::DenyWrite); };
        EXPECT_EQ(WritePngOfTga(folder.File("a.tga"), createPng), c.expected);
        if (c.expected != PngCopy::Written) {
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a.png"));
            continue;
        }
        ASSERT_TRUE(WriteTgaOfPng(folder.File("a.png"), folder.File("b.tga")));
        Bytes expected = c.tga;
        expected[17] = c.descriptorBack;
        EXPECT_EQ(ReadFileBytes(folder.Path() / "b.tga"), expected);
    }
}

TEST(PngImage, WhatIsNoPngGivesNoImage) {
    for (const Bytes& bytes : {Bytes{}, Bytes{0x89, 'P', 'N', 'G'}, Bytes(64, 0x89)}) {
        EXPECT_FALSE(TgaBytesOfPng(bytes).has_value());
    }
}

}  // namespace
}  // namespace tarnwick::test
