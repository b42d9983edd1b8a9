/*
 * Checks what ends up on a canvas when one image of a gadget is shown. Each test starts with a
 * bank of three gadgets, written to the temporary folder and loaded from there. ShowGadgetImage
 * prefers a loose TGA file named after the gadget and falls back to the image in the loaded bank.
 * The tests then read the caption and single pixels back from the canvas and compare them with the
 * fixture's bytes.
 */
#include "gadgets/gadget_preview.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "gadgets/gdg_file.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::GadgetFixture;
using test::GadgetImageFixture;

constexpr std::uint32_t kBackground = 0x123456;
// A window 900 pixels wide: the caption starts at 300.
const Rect kWindow{0, 0, 900, 600};
// The size, 892 x 546, is also that of the area a draw clears. Starting at (240, 48), that area
// would reach x = 1132, and its last row is 593.
const Rect kClient{4, 50, 896, 596};

// Button mixes both depths: images 0 and 1 have 32 bits, image 2 has 16. The name sub/x cannot
// serve as a plain file name.
const std::vector<GadgetFixture> kGadgets = {
    {"other", 0, {test::SixteenBitImage(1, 1, 1)}},
    {"Button", 0, {test::ThirtyTwoBitImage(3, 2, 1), test::ThirtyTwoBitImage(2, 2, 90), test::SixteenBitImage(4, 1, 9)}},
    {"sub/x", 0, {test::ThirtyTwoBitImage(1, 1, 7)}},
};

// The colour a 32-bit pixel shows, 0x00RRGGBB.
std::uint32_t Colour32(const Bytes& pixels, std::size_t index) {
    // The bytes of a pixel are blue, green, red and alpha; alpha plays no part in the colour.
    const std::uint8_t* p = pixels.data() + index * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The colour a 16-bit pixel shows: each five-bit channel times 8.
std::uint32_t Colour16(const Bytes& pixels, std::size_t index) {
    // The low byte comes first, with blue in the lowest five bits and red from bit 10. A full
    // channel gives 31 × 8 = 248, not 255.
    const unsigned v = pixels[index * 2] | pixels[index * 2 + 1] << 8;
    return ((v >> 10) & 31u) * 8 << 16 | ((v >> 5) & 31u) * 8 << 8 | (v & 31u) * 8;
}

class GadgetPreviewTest : public testing::Test {
protected:
    void SetUp() override {
        // The bank and the preview are global and outlive a test, so what an earlier test loaded
        // or showed must be dropped first.
        ResetGadgetBank();
        ResetGadgetPreview();
        canvas.SetWindowGeometry(kWindow, kClient);
        canvas.SetBackgroundColor(kBackground);
        test::WriteFileBytes("ScrnGadg.gdg", test::GdgBankBytes(kGadgets));
        ASSERT_TRUE(LoadGdgFile(folder.File("ScrnGadg.gdg")));
    }
    void TearDown() override {
        ResetGadgetBank();
        ResetGadgetPreview();
    }

    // The one caption drawn.
    std::wstring Caption() const {
        // A wrong number of captions comes back as text, such as "(2 captions)", so the caller's
        // comparison fails and shows the count, and no missing run is read.
        if (canvas.TextRuns().size() != 1) return L"(" + std::to_wstring(canvas.TextRuns().size()) + L" captions)";
        const TextRun& run = canvas.TextRuns()[0];
        EXPECT_EQ(run.x, 300);
        EXPECT_EQ(run.y, 48);
        return run.text;
    }

    test::TempFolder folder;
    ScopedRecordingUi ui;
    Canvas canvas;
};

TEST_F(GadgetPreviewTest, DrawsTheBanksImageUnderItsCaptionInAClearedArea) {
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"Button", 0));
    EXPECT_EQ(Caption(), L"IMAGE 0: 3 x 2, 32 bit");
    const Bytes& pixels = kGadgets[1].images[0].pixels;
    // The image's top-left corner lies at (240, 80), 32 rows below the top of the cleared area.
    // Index 5 is the last pixel: row 1 × 3 + column 2.
    EXPECT_EQ(canvas.PixelAt(240, 80), Colour32(pixels, 0));
    EXPECT_EQ(canvas.PixelAt(242, 80), Colour32(pixels, 2));
    EXPECT_EQ(canvas.PixelAt(242, 81), Colour32(pixels, 5));
    // The cleared area: the client area's size from (240, 48), in the window's background.
    // It reaches past the window's right edge, which cuts it off.
    const std::pair<int, int> cleared[] = {{240, 48}, {243, 80}, {240, 82}, {899, 48 + 545}};
    for (const auto& [x, y] : cleared) {
        EXPECT_TRUE(canvas.IsPainted(x, y)) << x << "," << y;
        EXPECT_EQ(canvas.PixelAt(x, y), kBackground) << x << "," << y;
    }
    // The first three points lie one pixel beyond the left, top and bottom edges. The last is well
    // inside the window, so clearing the whole window would fail here.
    const std::pair<int, int> outside[] = {{239, 48}, {240, 47}, {240, 48 + 546}, {100, 300}};
    for (const auto& [x, y] : outside) EXPECT_FALSE(canvas.IsPainted(x, y)) << x << "," << y;
    EXPECT_EQ(TheGadgetPreview().shownImageNumber, 0);
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(GadgetPreviewTest, SixteenBitImagesAreCaptionedSo) {
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"Button", 2));
    EXPECT_EQ(Caption(), L"IMAGE 2: 4 x 1, 16 bit");
    EXPECT_EQ(canvas.PixelAt(243, 80), Colour16(kGadgets[1].images[2].pixels, 3));
}

TEST_F(GadgetPreviewTest, NamesMatchTheBankIgnoringCase) {
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"bUTTON", 1));
    EXPECT_EQ(Caption(), L"IMAGE 1: 2 x 2, 32 bit");
    EXPECT_EQ(canvas.PixelAt(241, 81), Colour32(kGadgets[1].images[1].pixels, 3));
}

TEST_F(GadgetPreviewTest, ALooseTgaFileIsShownBeforeTheBanksImage) {
    // 24-bit and bottom-up: shown as the 32-bit, top-down image it loads as.
    test::WriteFileBytes("button_001.tga", test::TgaBytes(1, 2, 24, 0x00, {1, 2, 3, /* top: */ 4, 5, 6}));
    // The bank's image 1 is 2 x 2, so a caption of 1 x 2 can only come from the file.
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"Button", 1));
    EXPECT_EQ(Caption(), L"IMAGE 1: 1 x 2, 32 bit");
    EXPECT_EQ(canvas.PixelAt(240, 80), 0x060504u);
    EXPECT_EQ(canvas.PixelAt(240, 81), 0x030201u);

    // Caption accepts exactly one text run, so the first drawing has to go before the second.
    canvas.Erase();
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"Button", 0)) << "no loose file for image 0: the bank's";
    EXPECT_EQ(Caption(), L"IMAGE 0: 3 x 2, 32 bit");
}

TEST_F(GadgetPreviewTest, ALooseFileNeedNotBeInTheBank) {
    test::WriteFileBytes("other_005.tga", test::TgaBytes(1, 1, 32, 0x20, {9, 8, 7, 255}));
    // The bank holds only image 0 of this gadget; its count does not limit the numbers of loose
    // files.
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"other", 5));
    EXPECT_EQ(Caption(), L"IMAGE 5: 1 x 1, 32 bit");
}

TEST_F(GadgetPreviewTest, NothingIsDrawnWithoutTheImage) {
    Bytes damaged = test::GdgBankBytes(kGadgets);
    // Byte 8 of an image record is the low byte of its data size, so the 2 bytes of this image
    // become 255.
    damaged[test::GadgetTableOffset(kGadgets, 0) + 8] = 0xFF;  // other's data now runs past the end
    test::WriteFileBytes("damaged.gdg", damaged);
    const struct {
        const char* what;
        const wchar_t* name;
        int image;
        const char* bank;
    } cases[] = {
        {"image number past the last", L"Button", 3, "ScrnGadg.gdg"},
        {"no such gadget", L"nothing", 0, "ScrnGadg.gdg"},
        {"image data outside the file", L"other", 0, "damaged.gdg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row names its bank because the last one needs the damaged file. The canvas is not
        // erased between rows, so a stray drawing also fails the rows after it.
        ASSERT_TRUE(LoadGdgFile(folder.File(c.bank)));
        EXPECT_FALSE(ShowGadgetImage(&canvas, c.name, c.image));
        EXPECT_TRUE(canvas.IsEmpty());
    }
    ResetGadgetBank();
    EXPECT_FALSE(ShowGadgetImage(&canvas, L"Button", 0)) << "no bank held";
    EXPECT_TRUE(canvas.IsEmpty());
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(GadgetPreviewTest, ANameThatIsNoPlainFileNameShowsOnlyTheBanksImage) {
    std::filesystem::create_directory("sub");
    test::WriteFileBytes("sub/x_000.tga", test::TgaBytes(5, 5, 32, 0x20, test::RampBytes(100, 1)));
    // The 5 x 5 file exists on disk, so a caption of 1 x 1 proves that the name kept it from being
    // used.
    ASSERT_TRUE(ShowGadgetImage(&canvas, L"sub/x", 0));
    EXPECT_EQ(Caption(), L"IMAGE 0: 1 x 1, 32 bit");
}

TEST_F(GadgetPreviewTest, WithoutAWindowNothingIsDrawn) {
    // A null canvas still counts as success, so the return value does not tell whether pixels
    // reached a window.
    EXPECT_TRUE(ShowGadgetImage(nullptr, L"Button", 0));
    EXPECT_EQ(TheGadgetPreview().shownImageNumber, 0);
}

}  // namespace
}  // namespace tarnwick
