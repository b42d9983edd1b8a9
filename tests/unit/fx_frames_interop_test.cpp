// ImageMagick, a TGA reader that owes nothing to ours, decodes the frame images that FX Extract
// writes. It reads the fourth byte of a 32-bit pixel as alpha (our frames declare 8 alpha bits,
// descriptor 0x28) and keeps the rows in file order, recording their orientation, so the tests
// ask it for `-auto-orient` and raw RGBA bytes. It stores alpha as it is, not multiplied into
// the colours.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/external_program.h"
#include "tests/unit/fx_test_fixture.h"

namespace tarnwick::test {
namespace {

// Blue, green, red, alpha pixels as red, green, blue, alpha.
Bytes AsRgba(const Bytes& bgra) {
    Bytes rgba;
    for (std::size_t i = 0; i < bgra.size(); i += 4) rgba.insert(rgba.end(), {bgra[i + 2], bgra[i + 1], bgra[i], bgra[i + 3]});
    return rgba;
}

// Pixels with every alpha from clear to opaque and colours that differ per pixel.
Bytes Ramp(std::uint16_t width, std::uint16_t height) {
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(255 - i),
                                     static_cast<std::uint8_t>(i * 7 + 1), static_cast<std::uint8_t>(i * 5)});
    }
    return pixels;
}

class FxFramesInteropTest : public FxFamilyTest {
protected:
    void SetUp() override {
        if (test::OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
        convert_ = FindImageMagick();
        ASSERT_FALSE(convert_.empty())
            << "ImageMagick's convert is not on the search path; scripts/setup installs it (package imagemagick).";
    }

    Bytes DecodedByImageMagick(const std::string& name) {
        const ProcessResult result =
            RunProgram(convert_, {"tga:" + name, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"}, folder.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadFileBytes(folder.Path() / "decoded.rgba");
    }

    std::string convert_;
};

TEST_F(FxFramesInteropTest, ExtractedFramesDecodeToTheFramesPixels) {
    // Five-bit pixels: red, green, blue 0..31 and transparency 0..32, and what they mean.
    Bytes fiveBit;
    Bytes meant;
    for (int i = 0; i < 33; ++i) {
        const int level = i % 32;
        fiveBit.insert(fiveBit.end(), {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(31 - level),
                                       static_cast<std::uint8_t>(i / 2), static_cast<std::uint8_t>(i)});
        meant.insert(meant.end(), {static_cast<std::uint8_t>(i / 2 * 255 / 31),
                                   static_cast<std::uint8_t>((31 - level) * 255 / 31),
                                   static_cast<std::uint8_t>(level * 255 / 31),
                                   static_cast<std::uint8_t>(i == 0 ? 255 : (32 - i) * 255 / 32)});
    }
    const EffectsFixture effects{
        .sequences = {{.name = "NEW.SEQ", .frames = {{16, 8, 3, 4, Ramp(16, 8)}, {1, 5, 0, 0, Ramp(1, 5)}}},
                      {.name = "OLD.SEQ", .frames = {{11, 3, 0, 0, fiveBit}}, .version = 969}}};
    ASSERT_TRUE(OpenArchive(EffectsMembers(effects)));
    ASSERT_TRUE(Extract());

    EXPECT_EQ(DecodedByImageMagick("NEW.SEQ_0_3_4.tga"), AsRgba(Ramp(16, 8)));
    EXPECT_EQ(DecodedByImageMagick("NEW.SEQ_1_0_0.tga"), AsRgba(Ramp(1, 5)));
    EXPECT_EQ(DecodedByImageMagick("OLD.SEQ_0_0_0.tga"), AsRgba(meant));
}

}  // namespace
}  // namespace tarnwick::test
