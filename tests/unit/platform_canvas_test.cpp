/*
 * Paints small canvases and checks which points end up painted, in which colour, and what makes
 * the canvas forget them. Each test starts from MakeCanvas, whose geometry gives the bounds that
 * fills and blits are cut to. Results are read back through IsPainted and PixelAt, either counted
 * point by point or drawn as rows of characters by Painted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/canvas.h"

namespace tarnwick {
namespace {

constexpr int kWidth = 10;
constexpr int kHeight = 8;

Canvas MakeCanvas() {
    Canvas canvas;
    // The second rectangle lies inside the window on all four sides, so a fill cut to it would
    // paint fewer points than the full 10 × 8 expected below.
    canvas.SetWindowGeometry({0, 0, kWidth, kHeight}, {1, 2, 9, 7});
    return canvas;
}

// The painted points, row by row, as a picture: '#' painted, '.' not.
std::vector<std::string> Painted(const Canvas& canvas) {
    std::vector<std::string> rows;
    for (int y = 0; y < kHeight; ++y) {
        std::string row;
        for (int x = 0; x < kWidth; ++x) row += canvas.IsPainted(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(Canvas, FillRectIsClippedToTheWindow) {
    struct Case {
        const char* what;
        Rect rect;
        int painted;
    };
    // Right and bottom edges are exclusive: {2, 3, 5, 4} covers columns 2 to 4 of row 3, so 3
    // points, and {8, 7, 20, 20} keeps columns 8 and 9 of row 7. With INT_MIN and INT_MAX, right
    // minus left does not fit in an int, so a size must not be computed before clipping.
    const Case cases[] = {
        {"inside", {2, 3, 5, 4}, 3},
        {"over the top left", {-5, -5, 2, 1}, 2},
        {"over the bottom right", {8, 7, 20, 20}, 2},
        {"covering everything", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kWidth * kHeight},
        {"right of the window", {100, 0, 200, kHeight}, 0},
        {"below the window", {0, 100, kWidth, 200}, 0},
        {"upside down", {5, 5, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas = MakeCanvas();
        canvas.FillRect(c.rect, 0x123456);
        int painted = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!canvas.IsPainted(x, y)) continue;
                ++painted;
                EXPECT_EQ(canvas.PixelAt(x, y), 0x123456u);
            }
        }
        EXPECT_EQ(painted, c.painted);
    }
}

TEST(Canvas, Blit32KeepsThePartInsideTheWindowAndConvertsBgr) {
    // 3 × 2 pixels, blue-green-red-unused, each pixel's red holding its index
    std::vector<std::uint8_t> pixels;
    for (std::uint8_t i = 0; i < 6; ++i) pixels.insert(pixels.end(), {0x03, 0x02, i, 0x99});

    Canvas canvas = MakeCanvas();
    // Starting at (-1, -1) cuts off the first source row and column, so (0, 0) shows pixel 1 * 3 +
    // 1 = 4, and its bytes 03 02 04 read as 0x040203. The second blit keeps pixels 0 and 1.
    canvas.Blit32(-1, -1, 3, 2, pixels.data());
    canvas.Blit32(kWidth - 2, kHeight - 1, 3, 2, pixels.data());
    EXPECT_EQ(Painted(canvas), (std::vector<std::string>{
                                   "##........",
                                   "..........",
                                   "..........",
                                   "..........",
                                   "..........",
                                   "..........",
                                   "..........",
                                   "........##",
                               }));
    EXPECT_EQ(canvas.PixelAt(0, 0), 0x040203u);
    EXPECT_EQ(canvas.PixelAt(1, 0), 0x050203u);
    EXPECT_EQ(canvas.PixelAt(kWidth - 2, kHeight - 1), 0x000203u);
    EXPECT_EQ(canvas.PixelAt(kWidth - 1, kHeight - 1), 0x010203u);
}

TEST(Canvas, PointsOutsideTheWindowAreNeverPainted) {
    Canvas canvas = MakeCanvas();
    canvas.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0xFFFFFF);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {kWidth, 0}, {0, kHeight}}) {
        EXPECT_FALSE(canvas.IsPainted(x, y));
        EXPECT_EQ(canvas.PixelAt(x, y), 0u);
    }
}

TEST(Canvas, EraseAndNewGeometryForgetEverything) {
    Canvas canvas = MakeCanvas();
    // PixelAt also gives 0 outside the window, so painting has to be recorded apart from colour:
    // this fill counts as painted although its colour is 0.
    canvas.FillRect({0, 0, 1, 1}, 0);
    canvas.DrawText(3, 4, L"FXData.fx");
    EXPECT_TRUE(canvas.IsPainted(0, 0));
    ASSERT_EQ(canvas.TextRuns().size(), 1u);
    EXPECT_EQ(canvas.TextRuns()[0].text, L"FXData.fx");
    canvas.Erase();
    EXPECT_TRUE(canvas.IsEmpty());
    EXPECT_FALSE(canvas.IsPainted(0, 0));
    EXPECT_TRUE(canvas.TextRuns().empty());

    // Painted again so that the next check depends on the new geometry and not on the earlier
    // Erase.
    canvas.FillRect({0, 0, 1, 1}, 0);
    canvas.SetWindowGeometry({0, 0, 4, 4}, {0, 0, 4, 4});
    EXPECT_FALSE(canvas.IsPainted(0, 0));
    EXPECT_EQ(canvas.WindowRect(), (Rect{0, 0, 4, 4}));
}

}  // namespace
}  // namespace tarnwick
