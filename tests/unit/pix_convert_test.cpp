// ImageMagick decodes the TGA files the PIX extract writes, independently of our reader: each
// picture must come out with the size and pixels the bank holds. ImageMagick reads the fourth
// byte of a 32-bit pixel as alpha, and scales a five-bit channel v of a 16-bit pixel to about
// v × 255 / 31 with opaque alpha.
#include <gtest/gtest.h>

#include <string>

#include "pictures/pix_file.h"
#include "tests/support/recording_ui.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/external_program.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::PictureFixture;

// A 32-bit picture with a soft edge of alpha: blue, green, red, alpha.
PictureFixture Disc(int size) {
    PictureFixture picture{"disc", static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size), {}};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int d = (x - size / 2) * (x - size / 2) + (y - size / 2) * (y - size / 2);
            const auto alpha = static_cast<std::uint8_t>(d < 16 ? 255 : d < 36 ? 128 : 0);
            picture.pixels.insert(picture.pixels.end(),
                                  {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 20), 200, alpha});
        }
    }
    return picture;
}

// A 16-bit picture of five-bit channels: red across, green down, blue fixed.
PictureFixture Stripes(int width, int height) {
    PictureFixture picture{"stripes", static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto word = static_cast<std::uint16_t>(((x * 3) & 31) << 10 | ((y * 5) & 31) << 5 | 17);
            picture.pixels.push_back(static_cast<std::uint8_t>(word));
            picture.pixels.push_back(static_cast<std::uint8_t>(word >> 8));
        }
    }
    return picture;
}

class PixConvertTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPictureBank();
        if (test::OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
        convert_ = test::FindProgram("convert");
        ASSERT_FALSE(convert_.empty()) << "ImageMagick's convert is not installed; scripts/setup installs it";
    }
    void TearDown() override { ResetPictureBank(); }

    // The picture as ImageMagick decodes it, in red, green, blue, alpha bytes, upright.
    Bytes DecodedRgba(const std::string& tga) {
        const test::ProcessResult result = test::RunProgram(
            convert_, {"tga:" + tga, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"}, folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << "convert failed: " << result.err;
        return test::ReadFileBytes(folder_.Path() / "decoded.rgba");
    }

    std::string Identify(const std::string& tga) {
        const test::ProcessResult result =
            test::RunProgram(convert_, {"tga:" + tga, "-format", "%w %h", "info:"}, folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << "convert failed: " << result.err;
        return result.out;
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
    std::string convert_;
};

TEST_F(PixConvertTest, ImageMagickDecodesTheExtractedPictures) {
    const PictureFixture disc = Disc(12);
    const PictureFixture stripes = Stripes(11, 7);
    test::WriteFileBytes("bank.pix", test::PixBankBytes({disc, stripes}));
    ASSERT_TRUE(LoadPixFile(folder_.File("bank.pix")));
    ASSERT_TRUE(Shown(ExtractPixFile()));

    EXPECT_EQ(Identify("disc.tga"), "12 12");
    const Bytes discRgba = DecodedRgba("disc.tga");
    ASSERT_EQ(discRgba.size(), disc.pixels.size());
    for (std::size_t i = 0; i < discRgba.size(); i += 4) {
        const Bytes expected = {disc.pixels[i + 2], disc.pixels[i + 1], disc.pixels[i], disc.pixels[i + 3]};
        ASSERT_EQ(Bytes(discRgba.begin() + static_cast<std::ptrdiff_t>(i), discRgba.begin() + static_cast<std::ptrdiff_t>(i + 4)),
                  expected)
            << "pixel " << i / 4;
    }

    EXPECT_EQ(Identify("stripes.tga"), "11 7");
    const Bytes stripesRgba = DecodedRgba("stripes.tga");
    ASSERT_EQ(stripesRgba.size(), stripes.pixels.size() * 2);
    for (std::size_t p = 0; p < stripes.pixels.size() / 2; ++p) {
        const int word = stripes.pixels[p * 2] | stripes.pixels[p * 2 + 1] << 8;
        const int levels[3] = {(word >> 10) & 31, (word >> 5) & 31, word & 31};
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(stripesRgba[p * 4 + static_cast<std::size_t>(channel)], levels[channel] * 255 / 31, 1)
                << "pixel " << p << " channel " << channel;
        }
        EXPECT_EQ(stripesRgba[p * 4 + 3], 255) << "pixel " << p;
    }
}

}  // namespace
}  // namespace tarnwick
