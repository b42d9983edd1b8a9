// ImageMagick, a TGA reader that owes nothing to ours, decodes the frame files that a sprite
// extract writes; it must see the very pixels the sprite holds. It reads the fourth byte of
// our 32-bit pixels as alpha (descriptor 0x20 declares no alpha bits, which it ignores) and
// keeps the rows in file order, recording the top-down orientation that `-auto-orient`
// applies.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"
#include "tests/support/external_program.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bgra;
using test::Bytes;

class SpriteInteropTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSpriteStore();
        if (test::OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
        convert_ = test::FindProgram("convert");
        ASSERT_FALSE(convert_.empty())
            << "ImageMagick's convert is not on the search path; scripts/setup installs it (package imagemagick).";
    }
    void TearDown() override { ResetSpriteStore(); }

    // The pixels of a TGA file as ImageMagick decodes them, upright, as red, green, blue, alpha.
    Bytes DecodedByImageMagick(const std::string& name) {
        const test::ProcessResult result =
            test::RunProgram(convert_, {"tga:" + name, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"},
                             folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return test::ReadFileBytes(folder_.Path() / "decoded.rgba");
    }

    // Every sprite's frame file decodes to the sprite's own pixels.
    void ExpectFramesDecodeToTheSprites(const std::string& fileName, std::size_t spriteCount) {
        SpriteStore& store = TheSpriteStore();
        ASSERT_EQ(store.sprites.size(), spriteCount);
        for (std::size_t i = 0; i < spriteCount; ++i) {
            Sprite& sprite = store.sprites[i];
            SCOPED_TRACE(testing::Message() << fileName << " sprite " << i);
            const TgaImage* image = SpriteImage(sprite);
            ASSERT_TRUE(image);
            Bytes rgba;
            const std::uint8_t* p = image->pixels.get();
            for (std::size_t k = 0; k < std::size_t{sprite.width} * sprite.height; ++k, p += 4) {
                rgba.insert(rgba.end(), {p[2], p[1], p[0], p[3]});
            }
            const std::string frame =
                WideToUtf8(FrameFileName(Utf8ToWide(fileName), static_cast<int>(i), sprite.originX, sprite.originY));
            EXPECT_EQ(DecodedByImageMagick(frame), rgba);
        }
    }

    std::string convert_;
    test::TempFolder folder_;
};

TEST_F(SpriteInteropTest, FrameFilesDecodeToTheSpritesPixels) {
    test::SprFixture spr;
    spr.sprites = {{3, 2, -1, 5, Bgra({0xFF102030, 0x00000000, 0x80FF8040, 0x01020304, 0xFFFFFFFF, 0x7F00FF00})},
                   {1, 3, 0, 0, Bgra({0xFF0000FF, 0x40FF0000, 0xFF00FF00})}};
    test::WriteFileBytes("tank.spr", test::SprBytes(spr));
    ASSERT_TRUE(ExtractSpriteFile(folder_.File("tank.spr")).succeeded);
    ExpectFramesDecodeToTheSprites("tank.spr", 2);

    test::SprFixture legacy;
    legacy.version = 1;
    legacy.sprites = {{3, 2, 0, 0, {0x00, 0x00, 0xFF, 0xFF, 0xFF, 2, 0x00, 0x7C, 0xE0, 0x03, 0xC4, 1, 0x1F, 0x00, 0xED}}};
    test::WriteFileBytes("old.spr", test::SprBytes(legacy));
    ASSERT_TRUE(ExtractSpriteFile(folder_.File("old.spr")).succeeded);
    ExpectFramesDecodeToTheSprites("old.spr", 1);

    test::WriteFileBytes("TerrainA.stm",
                         test::StmBytes(0, 0, {{0, 0, 2, 2, {31, 0, 16, 0, 1, 2, 3, 8, 30, 30, 30, 32, 0, 31, 0, 16}}}));
    ASSERT_TRUE(ExtractSpriteFile(folder_.File("TerrainA.stm")).succeeded);
    ExpectFramesDecodeToTheSprites("TerrainA.stm", 1);
}

}  // namespace
}  // namespace tarnwick
