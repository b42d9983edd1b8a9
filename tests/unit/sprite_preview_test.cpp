/*
 * Loads small sprite files built in memory into the global sprite store, shows list items on an
 * off-screen canvas and checks single pixels around a fixed anchor. Each sprite is a solid block
 * whose colour encodes its index, so one pixel tells which sprite was drawn there. Selecting an
 * item draws at once, and later ticks move the playing sequence on by a frame until a tick returns
 * false. The play position lives in the store rather than on the canvas, so erasing the canvas
 * between checks doesn't disturb a running sequence.
 */
#include "sprites/sprite_preview.h"

#include <gtest/gtest.h>

#include "commands/family.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bgra;
using test::SprFixture;

// A window of 400 × 300 whose client area is 394 pixels wide: the anchor is at (197, 80).
constexpr int kAnchorX = 197;
constexpr int kAnchorY = 80;

// Sprite i is a solid block of colour 0x0000C0 + i, `width` × `height`.
test::SpriteFixture Block(int index, std::uint16_t width, std::uint16_t height) {
    // The top byte 0xFF is alpha; adding the index changes only the low byte, so block 2 is
    // 0xFF0000C2. Widening the width first makes the product a size_t.
    return {width, height, 0, 0, Bgra(std::vector<std::uint32_t>(std::size_t{width} * height, 0xFF0000C0u + index))};
}

// The colour as the canvas reports it, without the alpha byte that Block puts in the file.
std::uint32_t Colour(int index) { return 0x0000C0u + static_cast<std::uint32_t>(index); }

class SpritePreviewTest : public testing::Test {
protected:
    // The store outlives a test, so it is emptied before and after each one; the canvas is a
    // fixture member and starts new every time.
    void SetUp() override {
        ResetSpriteStore();
        // The client area runs from 3 to 397, so its centre is 394 / 2 = 197, counted from the
        // client's own left edge and not from the window's.
        canvas_.SetWindowGeometry({0, 0, 400, 300}, {3, 25, 397, 297});
    }
    void TearDown() override { ResetSpriteStore(); }

    void Load(const SprFixture& file) {
        test::WriteFileBytes("a.spr", test::SprBytes(file));
        ASSERT_TRUE(LoadSpriteFile(folder_.File("a.spr")));
    }

    // The colour of the pixel at the anchor, the centre of every sequence frame.
    std::uint32_t AtAnchor() const { return canvas_.PixelAt(kAnchorX, kAnchorY); }

    test::TempFolder folder_;
    Canvas canvas_;
};

TEST_F(SpritePreviewTest, ASequencePlaysOneFrameATickAndStops) {
    SprFixture file;
    file.sprites = {Block(0, 4, 4), Block(1, 4, 4), Block(2, 4, 4)};
    // The frame order differs from the sprite order, so a player that showed sprites by position
    // instead of through the frame list would fail at the first check.
    file.sequences = {{0, {2, 0, 1}}};
    Load(file);
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    EXPECT_EQ(AtAnchor(), Colour(2)) << "frame 0 at once";
    EXPECT_EQ(TheSpriteStore().playingSequence, 0);
    ASSERT_TRUE(StepSpriteAnimation(&canvas_));
    EXPECT_EQ(AtAnchor(), Colour(0));
    ASSERT_TRUE(StepSpriteAnimation(&canvas_));
    EXPECT_EQ(AtAnchor(), Colour(1));
    EXPECT_FALSE(StepSpriteAnimation(&canvas_)) << "the third tick stops the timer";
    EXPECT_EQ(AtAnchor(), Colour(1)) << "the last frame stays";
    // Finishing puts the position back to -1, which is why the next selection begins at frame 0
    // again.
    EXPECT_EQ(TheSpriteStore().sequences[0].currentFrame, -1);
    EXPECT_FALSE(StepSpriteAnimation(&canvas_));

    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    EXPECT_EQ(AtAnchor(), Colour(2)) << "selected again, it starts over";
}

TEST_F(SpritePreviewTest, FramesAreCentredOnTheAnchor) {
    SprFixture file;
    file.sprites = {Block(0, 5, 200)};
    file.sequences = {{0, {0}}};
    Load(file);
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    // Left at 197 - 5 / 2 = 195, top at 80 - 100 = -20: the top rows fall outside.
    EXPECT_EQ(canvas_.PixelAt(195, 0), Colour(0));
    // The last row is -20 + 200 - 1 = 179 and the last column 195 + 5 - 1 = 199; the checks below
    // lie just past these edges.
    EXPECT_EQ(canvas_.PixelAt(199, 179), Colour(0));
    EXPECT_FALSE(canvas_.IsPainted(194, 100));
    EXPECT_FALSE(canvas_.IsPainted(200, 100));
    EXPECT_FALSE(canvas_.IsPainted(197, 180));
}

// Each sequence keeps its own position. One that was interrupted resumes on the frame it had
// reached, and selecting it doesn't advance it.
TEST_F(SpritePreviewTest, AnotherSequenceLeavesTheFirstWhereItWas) {
    SprFixture file;
    file.sprites = {Block(0, 2, 2), Block(1, 2, 2), Block(2, 2, 2), Block(3, 2, 2)};
    file.sequences = {{0, {0, 1, 2}}, {0, {3, 3}}};
    Load(file);
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    ASSERT_TRUE(StepSpriteAnimation(&canvas_));
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 1));
    EXPECT_EQ(AtAnchor(), Colour(3));
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    EXPECT_EQ(AtAnchor(), Colour(1)) << "the frame the first had reached";
    ASSERT_TRUE(StepSpriteAnimation(&canvas_));
    EXPECT_EQ(AtAnchor(), Colour(2)) << "and its play goes on";
}

TEST_F(SpritePreviewTest, EmptySequencesAndOutOfRangeItemsShowNothing) {
    SprFixture file;
    file.sprites = {Block(0, 2, 2)};
    file.sequences = {{0, {0}}, {0, {}}};
    file.rotoSprites = {{{0}}};
    Load(file);
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    // Cleared here so that the final IsEmpty speaks only for the calls that follow.
    canvas_.Erase();
    EXPECT_FALSE(ShowSpriteListItem(&canvas_, 1)) << "no frames: no timer";
    EXPECT_EQ(TheSpriteStore().playingSequence, 0) << "an empty sequence doesn't take over the timer";
    // List items count the sequences first and then the roto sprites: 0 and 1 are sequences, 2 is
    // the roto sprite, and 3 is one past the end.
    EXPECT_FALSE(ShowSpriteListItem(&canvas_, 3));
    EXPECT_FALSE(ShowSpriteListItem(&canvas_, -1));
    EXPECT_FALSE(ShowSpriteListItem(nullptr, 0));
    EXPECT_TRUE(canvas_.IsEmpty());
}

TEST_F(SpritePreviewTest, AFrameThatPointsAtNothingDrawsNothingButPlayGoesOn) {
    SprFixture file;
    file.sprites = {Block(0, 2, 2), {3, 3, 0, 0, {}}};
    // The type decides what a frame number indexes: sprites for type 0, roto sprites for type 2.
    file.sequences = {{0, {9, 1, 0}}, {2, {0, 5}}};
    file.rotoSprites = {{{0}}};
    Load(file);
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0)) << "sprite 9 doesn't exist";
    ASSERT_TRUE(StepSpriteAnimation(&canvas_)) << "sprite 1 has no pixels";
    EXPECT_TRUE(canvas_.IsEmpty());
    ASSERT_TRUE(StepSpriteAnimation(&canvas_));
    EXPECT_EQ(AtAnchor(), Colour(0));

    canvas_.Erase();
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 1)) << "type 2: frames are roto sprites";
    EXPECT_EQ(canvas_.PixelAt(kAnchorX, kAnchorY - 1), Colour(0)) << "one facing starts at the anchor";
    canvas_.Erase();
    ASSERT_TRUE(StepSpriteAnimation(&canvas_)) << "roto sprite 5 doesn't exist";
    EXPECT_TRUE(canvas_.IsEmpty());
    EXPECT_FALSE(StepSpriteAnimation(&canvas_));
}

// The row starts at the anchor minus the facing width times half the number of facings, rounded
// down. Four facings of 32 start at 197 - 64 = 133, three of 20 at 197 - 20 = 177, and a single
// one at 197 itself. Vertically each is centred, so a height of 10 covers rows 75 to 84.
TEST_F(SpritePreviewTest, RotoSpritesLayTheirFacingsInARow) {
    SprFixture file;
    file.sprites = {Block(0, 32, 10), Block(1, 32, 10), Block(2, 32, 10), Block(3, 32, 10), Block(4, 20, 6)};
    // Sprite 7 doesn't exist; its facing still takes up its 20 pixels, so the one after it keeps
    // its place.
    file.rotoSprites = {{{0, 1, 2, 3}}, {{4}}, {{4, 7, 4}}};
    Load(file);
    const int playing = TheSpriteStore().playingSequence;
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 0));
    for (int i = 0; i < 4; ++i) {
        const int left = kAnchorX - 64 + 32 * i;
        EXPECT_EQ(canvas_.PixelAt(left, kAnchorY - 5), Colour(i)) << "facing " << i;
        EXPECT_EQ(canvas_.PixelAt(left + 31, kAnchorY + 4), Colour(i)) << "facing " << i;
    }
    EXPECT_FALSE(canvas_.IsPainted(kAnchorX - 65, kAnchorY));
    EXPECT_FALSE(canvas_.IsPainted(kAnchorX + 64, kAnchorY));
    EXPECT_FALSE(canvas_.IsPainted(kAnchorX, kAnchorY - 6));
    EXPECT_EQ(TheSpriteStore().playingSequence, playing) << "a roto sprite starts no play";

    canvas_.Erase();
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 1));
    EXPECT_EQ(canvas_.PixelAt(kAnchorX, kAnchorY), Colour(4)) << "one facing is not centred";
    EXPECT_FALSE(canvas_.IsPainted(kAnchorX - 1, kAnchorY));

    canvas_.Erase();
    ASSERT_TRUE(ShowSpriteListItem(&canvas_, 2));
    EXPECT_EQ(canvas_.PixelAt(kAnchorX - 20, kAnchorY), Colour(4)) << "facing 0 at ax - 20 × 1";
    EXPECT_FALSE(canvas_.IsPainted(kAnchorX, kAnchorY)) << "facing 1 points at nothing";
    EXPECT_EQ(canvas_.PixelAt(kAnchorX + 20, kAnchorY), Colour(4)) << "facing 2 still at ax + 20";
}

// Goes through the family's own callbacks, as a selection in the list and a timer tick would.
TEST_F(SpritePreviewTest, TheFamilyRunsTimerTwoEvery100Milliseconds) {
    SprFixture file;
    file.sprites = {Block(0, 2, 2)};
    file.sequences = {{0, {0, 0}}, {0, {}}};
    Load(file);
    const Family& sprite = *FindFamily("sprite");
    EXPECT_EQ(sprite.previewTimer, 2);
    const std::wstring text = L"Sequence 000";
    const PreviewRequest request = sprite.select({canvas_, text, 0, 0});
    EXPECT_TRUE(request.shown);
    EXPECT_EQ(request.timerId, 2);
    EXPECT_EQ(request.timerPeriod, 100);
    // With two frames, selecting shows the first, one tick shows the second, and the next tick
    // ends the play.
    EXPECT_TRUE(sprite.timerTick(canvas_));
    EXPECT_FALSE(sprite.timerTick(canvas_));
    const PreviewRequest none = sprite.select({canvas_, text, 1, 3});
    // An empty sequence asks for no timer, which id 0 expresses, yet the request still counts as
    // shown.
    EXPECT_EQ(none.timerId, 0);
    EXPECT_TRUE(none.shown) << "the sprite view counts no repeated selections";
}

}  // namespace
}  // namespace tarnwick
