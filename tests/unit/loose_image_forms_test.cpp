// TGA files as editors save them, in every form, from every corner, uncompressed and
// run-length, with and without an image id, extension area and footer: each is packed by a
// rebuild exactly as the slot holds its pixels, and ImageMagick, a reader that owes nothing
// to ours, reads the same picture from the file.
//
// ImageMagick 6 (6.9) reads a 16-bit grey-and-alpha TGA wrong: the greys come out other
// than stored and every pixel opaque. For that form the test says so and checks the packed
// pixels against the layout alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "imaging/loose_image_reader.h"
#include "pictures/pix_file.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/external_program.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"
#include "tests/support/tga_forms.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// A PIX bank of one picture holds its pixels after its header and one directory entry.
constexpr std::size_t kPixPixelsAt = 12 + 48;

std::string LayoutName(const TgaLayout& layout) {
    const char* corners[] = {"bottom left", "bottom right", "top left", "top right"};
    return std::string(layout.runLength ? "run-length" : "uncompressed") + ", from the " + corners[layout.origin >> 4] +
           (layout.extras ? ", with image id, extension area and footer" : "");
}

class LooseImageFormsTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPictureBank();
        // ImageMagick is a Linux program, which a test under Wine can't start: there the
        // packed pixels are checked against the layout alone.
        if (!OnWindows()) {
            convert_ = FindImageMagick();
            ASSERT_FALSE(convert_.empty())
                << "ImageMagick's convert is not on the search path; scripts/setup installs it (package imagemagick).";
        }
    }
    void TearDown() override { ResetPictureBank(); }

    // The picture of the TGA file as ImageMagick decodes it, upright, as red, green, blue, alpha.
    Bytes DecodedByImageMagick(const std::string& name) {
        const ProcessResult result =
            RunProgram(convert_, {"tga:" + name, "-auto-orient", "-depth", "8", "rgba:decoded.rgba"}, folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadFileBytes(folder_.Path() / "decoded.rgba");
    }

    TempFolder folder_;
    ScopedRecordingUi ui_;
    std::string convert_;
};

TEST_F(LooseImageFormsTest, EveryFormFromEveryCornerPacksExactlyAndImageMagickAgrees) {
    const RgbaPicture picture = FormsPicture();
    WriteFileText("PIXDATA.TXT", "1\r\npic\r\n");
    int variant = 0;
    for (const TgaForm form : kEveryTgaForm) {
        for (const bool runLength : {false, true}) {
            for (const std::uint8_t origin : {0x00, 0x10, 0x20, 0x30}) {
                const TgaLayout layout{runLength, origin, ++variant % 2 == 0};
                SCOPED_TRACE(FormName(form) + ", " + LayoutName(layout));
                const FormFile tga = EncodeTga(picture, form, layout);
                WriteFileBytes("pic.tga", tga.file);
                ui_.Clear();
                ResetPictureBank();
                ASSERT_TRUE(Shown(RebuildPixFile()));
                EXPECT_TRUE(ui_.Events().empty());
                const Bytes bank = ReadFileBytes("KRImages.pix");
                ASSERT_EQ(bank.size(), kPixPixelsAt + tga.pixels.size()) << "packed at another depth";
                EXPECT_EQ(Bytes(bank.begin() + kPixPixelsAt, bank.end()), tga.pixels);
                if (convert_.empty()) continue;
                if (form == TgaForm::GreyAlpha16) {
                    // ImageMagick 6 misreads this form (see above): the layout alone decides.
                    RecordProperty("ImageMagick", "misreads 16-bit grey and alpha: checked against the layout alone");
                    continue;
                }
                EXPECT_EQ(DecodedByImageMagick("pic.tga"), tga.rgba);
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick::test
