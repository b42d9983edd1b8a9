// ImageMagick, a TGA reader that owes nothing to ours, checks the TGA files the gadget extract
// writes: they must decode to the gadget's own pixels. How ImageMagick reads TGA files is
// described in tga_interop_test.cpp; here it matters that it turns the rows upright with
// `-auto-orient`, reads the fourth byte of a 32-bit pixel as alpha, and scales each five-bit
// channel v of a 16-bit pixel to about v × 255 / 31, ignoring bit 15.

#include <gtest/gtest.h>

#include "gadgets/gdg_file.h"
#include "tests/support/external_program.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;

class GdgInteropTest : public testing::Test {
protected:
    void SetUp() override {
        ResetGadgetBank();
        if (test::OnWindows()) GTEST_SKIP() << "ImageMagick is a Linux program, which a test under Wine can't start";
        convert_ = test::FindImageMagick();
        ASSERT_FALSE(convert_.empty())
            << "ImageMagick's convert is not on the search path; scripts/setup installs it (package imagemagick).";
    }
    void TearDown() override { ResetGadgetBank(); }

    // The pixels of a TGA file as ImageMagick decodes them, upright, as red, green, blue, alpha.
    Bytes DecodedByImageMagick(const std::string& name) {
        const test::ProcessResult result =
            test::RunProgram(convert_, {"tga:" + name, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"}, folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return test::ReadFileBytes(folder_.Path() / "decoded.rgba");
    }

    std::string convert_;
    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(GdgInteropTest, ExtractedImagesDecodeToTheGadgetsPixels) {
    // 32-bit pixels with every alpha from clear to opaque; 16-bit pixels with bit 15 set and not.
    test::GadgetImageFixture wide{5, 3, {}};
    for (int i = 0; i < 15; ++i) {
        wide.pixels.insert(wide.pixels.end(), {static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(200 - i * 9),
                                               static_cast<std::uint8_t>(i * i), static_cast<std::uint8_t>(i * 18)});
    }
    const test::GadgetImageFixture words = test::SixteenBitImage(4, 3, 0x35);
    test::WriteFileBytes("bank.gdg", test::GdgBankBytes({{"icon", 0, {wide, words}}}));
    ASSERT_TRUE(LoadGdgFile(folder_.File("bank.gdg")));
    ASSERT_TRUE(Shown(ExtractGdgFile()));

    Bytes rgba;
    for (std::size_t i = 0; i < wide.pixels.size(); i += 4) {
        rgba.insert(rgba.end(), {wide.pixels[i + 2], wide.pixels[i + 1], wide.pixels[i], wide.pixels[i + 3]});
    }
    EXPECT_EQ(DecodedByImageMagick("icon_000.tga"), rgba);

    const Bytes decoded = DecodedByImageMagick("icon_001.tga");
    ASSERT_EQ(decoded.size(), 4u * 3 * 4);
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(testing::Message() << "pixel " << i);
        const unsigned v = words.pixels[i * 2] | words.pixels[i * 2 + 1] << 8;
        const unsigned levels[] = {(v >> 10) & 31u, (v >> 5) & 31u, v & 31u};
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(decoded[i * 4 + channel], levels[channel] * 255 / 31, 1) << "channel " << channel;
        }
        EXPECT_EQ(decoded[i * 4 + 3], 255);
    }
}

}  // namespace
}  // namespace tarnwick
