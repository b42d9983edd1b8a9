// ImageMagick, a TGA reader that owes nothing to ours, decodes the image files that a TEX
// extract writes; it must see the texture's own pixels. It reads the fourth byte of our 32-bit
// pixels as alpha (descriptor 0x20 declares no alpha bits, which it ignores), reads a 16-bit
// pixel without alpha bits as five bits each of red, green and blue scaled to v × 255 / 31
// (rounding within one step of that) with bit 15 ignored, and keeps the rows in file order,
// recording the top-down orientation that `-auto-orient` applies.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text.h"
#include "tests/support/external_program.h"
#include "tests/support/test_support.h"
#include "tests/support/vehicle_fixtures.h"
#include "vehicles/tex_file.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::TexFixture;
using test::TexImageFixture;

// Images of 32 bits with alpha from clear to opaque, and of 16 bits with and without bit 15,
// in a 17-image texture of both depths and several sizes.
TexFixture MixedTexture() {
    TexFixture tex;
    for (int s = 0; s < 17; ++s) {
        TexImageFixture image;
        image.width = static_cast<std::uint32_t>(2 + s % 3);
        image.height = static_cast<std::uint32_t>(1 + s % 2);
        const std::uint32_t count = image.width * image.height;
        for (std::uint32_t p = 0; p < count; ++p) {
            const auto v = static_cast<std::uint8_t>(s * 13 + p * 29);
            if (s % 2 == 0) {
                image.pixels.insert(image.pixels.end(),
                                    {v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v ^ 0x5A),
                                     static_cast<std::uint8_t>(p * 255 / (count - 1))});
            } else {
                const auto word = static_cast<std::uint16_t>((p % 2 ? 0x8000 : 0) | (v % 32) << 10 |
                                                             ((v / 3) % 32) << 5 | ((v / 7) % 32));
                image.pixels.insert(image.pixels.end(),
                                    {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)});
            }
        }
        tex.images.push_back(image);
    }
    return tex;
}

class TexInteropTest : public testing::Test {
protected:
    void SetUp() override {
        ResetTexFile();
        if (test::OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
        convert_ = test::FindProgram("convert");
        ASSERT_FALSE(convert_.empty())
            << "ImageMagick's convert is not on the search path; scripts/setup installs it (package imagemagick).";
    }
    void TearDown() override { ResetTexFile(); }

    // The pixels of a TGA file as ImageMagick decodes them, upright, as red, green, blue, alpha.
    Bytes DecodedByImageMagick(const std::string& name) {
        const test::ProcessResult result = test::RunProgram(
            convert_, {"tga:" + name, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"}, folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return test::ReadFileBytes(folder_.Path() / "decoded.rgba");
    }

    std::string convert_;
    test::TempFolder folder_;
};

TEST_F(TexInteropTest, ImageFilesDecodeToTheTexturesPixels) {
    const TexFixture tex = MixedTexture();
    test::WriteFileBytes("tank.tex", test::TexBytes(tex));
    ASSERT_TRUE(ExtractTexFile(L"tank.tex"));
    for (int s = 0; s < 17; ++s) {
        SCOPED_TRACE(testing::Message() << "image " << s);
        const TexImageFixture& image = tex.images[static_cast<std::size_t>(s)];
        const Bytes decoded = DecodedByImageMagick(WideToUtf8(TexImageFileName(L"tank.tex", s)));
        const std::size_t count = std::size_t{image.width} * image.height;
        ASSERT_EQ(decoded.size(), count * 4);
        for (std::size_t p = 0; p < count; ++p) {
            SCOPED_TRACE(testing::Message() << "pixel " << p);
            const std::uint8_t* rgba = decoded.data() + p * 4;
            if (image.pixels.size() == count * 4) {
                const std::uint8_t* bgra = image.pixels.data() + p * 4;
                EXPECT_EQ(Bytes(rgba, rgba + 4), (Bytes{bgra[2], bgra[1], bgra[0], bgra[3]}));
            } else {
                const int word = image.pixels[p * 2] | image.pixels[p * 2 + 1] << 8;
                const int levels[] = {(word >> 10) & 31, (word >> 5) & 31, word & 31};
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgba[c], levels[c] * 255 / 31, 1) << "channel " << c;
                EXPECT_EQ(rgba[3], 255);
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick
