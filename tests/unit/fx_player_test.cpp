#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/fx_player.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "tests/unit/fx_test_fixture.h"

namespace tarnwick::test {
namespace {

constexpr std::uint32_t kGrey = 0x808080;

// The colour a frame pixel of the fixture shows when drawn opaque, 0x00RRGGBB.
std::uint32_t Shown(const FxFrameFixture& frame, int x, int y) {
    const std::uint8_t* p = frame.pixels.data() + (y * frame.width + x) * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// Three opaque frames of different sizes and anchors.
FxSequenceFixture Boom() {
    return {.name = "BOOM.SEQ",
            .frames = {OpaqueFrame(4, 2, 1, 1, 10), OpaqueFrame(2, 2, 0, 0, 70), OpaqueFrame(3, 3, -10, 5, 130)},
            .rate = 20};
}

// The preview of the FX view, on a window canvas of odd size whose centre is (320, 240), with
// a clock that moves only when the test moves it.
class FxPlayerTest : public FxFamilyTest {
protected:
    FxPlayerTest() {
        canvas.SetWindowGeometry({0, 0, 641, 481}, {3, 26, 638, 478});
        SetTickSource([this] { return now; });
    }
    ~FxPlayerTest() override { SetTickSource({}); }

    std::optional<int> Select(const std::wstring& item) {
        canvas.Erase();  // the repaint that comes first
        return SelectFxListItem(canvas, item);
    }
    // A timer tick `later` milliseconds after the last one.
    bool TickAfter(std::uint32_t later) {
        now += later;
        return StepFxPlayback();
    }
    std::wstring TextLine() const { return canvas.TextRuns().empty() ? L"" : canvas.TextRuns()[0].text; }

    Canvas canvas;
    std::uint32_t now = 5000;
};

TEST_F(FxPlayerTest, PlaysEveryFrameAroundTheCentreNoMoreOftenThanEvery100Milliseconds) {
    const FxSequenceFixture boom = Boom();
    ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {boom}})));

    EXPECT_EQ(Select(L"boom.seq"), std::optional<int>(50));
    ASSERT_EQ(canvas.TextRuns().size(), 1u);
    EXPECT_EQ(canvas.TextRuns()[0].x, 641 / 3);
    EXPECT_EQ(canvas.TextRuns()[0].y, 48);
    EXPECT_EQ(TextLine(), L"Playing: 'BOOM.SEQ' from 'Effects.azp' Frames: 3  Rate: 20 ");
    EXPECT_FALSE(canvas.IsPainted(320, 240)) << "no frame before 100 ms have passed";

    EXPECT_TRUE(TickAfter(100));
    EXPECT_FALSE(canvas.IsPainted(320, 240));
    EXPECT_TRUE(TickAfter(1));
    // Frame 0, 4 × 2 with anchor (1, 1): its top-left corner at (319, 239).
    EXPECT_EQ(canvas.PixelAt(319, 239), Shown(boom.frames[0], 0, 0));
    EXPECT_EQ(canvas.PixelAt(322, 240), Shown(boom.frames[0], 3, 1));
    EXPECT_FALSE(canvas.IsPainted(323, 240));
    EXPECT_FALSE(canvas.IsPainted(318, 239));

    EXPECT_TRUE(TickAfter(60));
    EXPECT_EQ(canvas.PixelAt(320, 240), Shown(boom.frames[0], 1, 1)) << "frame 1 waits for its 100 ms";
    EXPECT_TRUE(TickAfter(41));
    // Frame 1 with anchor (0, 0) sits at the centre; the rest of frame 0 is erased to grey.
    EXPECT_EQ(canvas.PixelAt(320, 240), Shown(boom.frames[1], 0, 0));
    EXPECT_EQ(canvas.PixelAt(321, 241), Shown(boom.frames[1], 1, 1));
    EXPECT_EQ(canvas.PixelAt(319, 239), kGrey);
    EXPECT_EQ(canvas.PixelAt(322, 240), kGrey);

    EXPECT_TRUE(TickAfter(101));
    // Frame 2, anchor (-10, 5): at (330, 235).
    EXPECT_EQ(canvas.PixelAt(330, 235), Shown(boom.frames[2], 0, 0));
    EXPECT_EQ(canvas.PixelAt(332, 237), Shown(boom.frames[2], 2, 2));
    EXPECT_EQ(canvas.PixelAt(320, 240), kGrey);

    // The sequence has ended: the next tick says so at once, and the last frame stays.
    EXPECT_FALSE(TickAfter(1));
    EXPECT_FALSE(TickAfter(500));
    EXPECT_EQ(canvas.PixelAt(330, 235), Shown(boom.frames[2], 0, 0));

    // Selected again, it starts over from frame 0.
    EXPECT_EQ(Select(L"BOOM.SEQ"), std::optional<int>(50));
    EXPECT_TRUE(TickAfter(101));
    EXPECT_EQ(canvas.PixelAt(319, 239), Shown(boom.frames[0], 0, 0));
    EXPECT_TRUE(ui.Events().empty());
}

TEST_F(FxPlayerTest, TheTextLineComesFromTheRecordAndTheFramesFromTheFrameFile) {
    FxSequenceFixture boom = Boom();
    boom.loops = 1;
    boom.tailing = 1;
    boom.recordFrameCount = 5;
    boom.rate = 3;
    ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {boom}})));

    EXPECT_EQ(Select(L"BOOM.SEQ"), std::optional<int>(333));
    EXPECT_EQ(TextLine(), L"Playing: 'BOOM.SEQ' from 'Effects.azp' Frames: 5  Rate: 3 LOOPS TAILING");
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(TickAfter(333)) << frame;
    EXPECT_FALSE(TickAfter(333)) << "played once, three frames";
}

TEST_F(FxPlayerTest, ASequenceWithoutAPositiveRateShowsItsLineAndPlaysNothing) {
    for (const std::int32_t rate : {0, -4}) {
        SCOPED_TRACE(rate);
        FxSequenceFixture boom = Boom();
        boom.rate = rate;
        ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {boom}})));
        EXPECT_EQ(Select(L"BOOM.SEQ"), std::nullopt);
        EXPECT_EQ(TextLine(), L"Playing: 'BOOM.SEQ' from 'Effects.azp' Frames: 3  Rate: " +
                                  std::to_wstring(rate) + L" ");
        EXPECT_FALSE(TickAfter(1000));
        EXPECT_FALSE(canvas.IsPainted(320, 240));
    }
}

// The timer's period is 1000 / rate, but never below the 1 ms a timer can have; the line names
// the archive the sequence comes from.
TEST_F(FxPlayerTest, TheTimerPeriodIsAtLeastOneMillisecondAndTheLineNamesTheArchive) {
    const struct {
        std::int32_t rate;
        int period;
    } cases[] = {{1, 1000}, {20, 50}, {1000, 1}, {1001, 1}, {INT_MAX, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        FxSequenceFixture boom = Boom();
        boom.rate = c.rate;
        ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {boom}}), "Smoke.azp"));
        EXPECT_EQ(Select(L"BOOM.SEQ"), std::optional<int>(c.period));
        EXPECT_EQ(TextLine(), L"Playing: 'BOOM.SEQ' from 'Smoke.azp' Frames: 3  Rate: " + std::to_wstring(c.rate) + L" ");
    }
}

TEST_F(FxPlayerTest, SelectingAMemberThatIsNoPlayableSequenceStopsThePlayback) {
    FxSequenceFixture damaged{.name = "BAD.SEQ", .frames = {OpaqueFrame(2, 2, 0, 0, 1)}};
    std::vector<Member> members = EffectsMembers({.sequences = {Boom(), damaged}}, {{"Credits.txt", {'h', 'i'}}});
    members[2].second.resize(members[2].second.size() - 1);  // its frame reaches past its pixels
    ASSERT_TRUE(OpenArchive(members));
    for (const wchar_t* item : {L"FXData.fx", L"Credits.txt", L"BAD.SEQ"}) {
        SCOPED_TRACE(WideToUtf8(item));
        ASSERT_EQ(Select(L"BOOM.SEQ"), std::optional<int>(50));
        EXPECT_EQ(Select(item), std::nullopt);
        EXPECT_TRUE(canvas.TextRuns().empty());
        EXPECT_FALSE(TickAfter(200));
        EXPECT_FALSE(canvas.IsPainted(320, 240));
    }
}

TEST_F(FxPlayerTest, FiveBitFramesAreDecodedAndBlendedOverGrey) {
    // Red 31, green 0, blue 16, half transparent; then fully transparent.
    const FxSequenceFixture old{.name = "OLD.SEQ", .frames = {{2, 1, 0, 0, {31, 0, 16, 16, 31, 0, 16, 32}}}, .version = 969};
    ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {old}})));
    ASSERT_TRUE(Select(L"OLD.SEQ"));
    EXPECT_TRUE(TickAfter(101));
    // Decoded to blue 131, green 0, red 255, alpha 127, then blended: c × 127 / 255 + 128 × 128 / 255.
    EXPECT_EQ(canvas.PixelAt(320, 240), (127u + 64u) << 16 | 64u << 8 | (65u + 64u));
    EXPECT_EQ(canvas.PixelAt(321, 240), kGrey);
}

TEST_F(FxPlayerTest, TheHundredMillisecondRuleHoldsWhereTheTickCountWraps) {
    ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {Boom()}})));
    now = 0xFFFFFFC0u;
    ASSERT_TRUE(Select(L"BOOM.SEQ"));
    EXPECT_TRUE(TickAfter(0x40u + 36u));  // 100 ms later, the count past 0
    EXPECT_FALSE(canvas.IsPainted(320, 240));
    EXPECT_TRUE(TickAfter(1));
    EXPECT_TRUE(canvas.IsPainted(320, 240));
}

TEST_F(FxPlayerTest, AnchorsFarOutsideTheWindowDrawNothingAndHarmNothing) {
    FxSequenceFixture far = Boom();
    far.frames[0].anchorX = INT_MIN;
    far.frames[1].anchorY = INT_MAX;
    ASSERT_TRUE(OpenArchive(EffectsMembers({.sequences = {far}})));
    ASSERT_TRUE(Select(L"BOOM.SEQ"));
    EXPECT_TRUE(TickAfter(101));
    EXPECT_TRUE(TickAfter(101));
    EXPECT_TRUE(TickAfter(101));
    EXPECT_EQ(canvas.PixelAt(330, 235), Shown(far.frames[2], 0, 0));
}

}  // namespace
}  // namespace tarnwick::test
