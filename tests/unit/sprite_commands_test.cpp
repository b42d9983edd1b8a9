/*
 * Runs the extract and rebuild commands on small sprite files made in memory and compares what is
 * on disk afterwards with the bytes that went in. An extract writes a .txt description and one
 * .tga file per sprite beside the sprite file; a rebuild reads those back and replaces it. Files
 * are written by bare name but mostly passed to the commands as folder_ paths, so the tests rely
 * on the current folder being the temporary one. Failures are judged by the messages in ui_ and by
 * the files left behind.
 */
#include "sprites/sprite_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::Bgra;
using test::Bytes;
using test::ErrorMessage;
using test::SprFixture;
using Texts = std::vector<std::wstring>;
using Items = std::vector<std::wstring>;

// Sprites without fully transparent margins, so that they come back as they are.
SprFixture Soldier() {
    SprFixture file;
    // The two clear pixels of the 2 × 2 sprite lie on a diagonal, so each row and column still
    // holds a pixel with alpha and a rebuild crops nothing.
    file.sprites = {{2, 2, -3, 4, Bgra({0xFF102030, 0x00000000, 0x00000000, 0x80405060})},
                    {1, 3, 7, -8, Bgra({0x01020304, 0xFFFFFFFF, 0xFF000000})},
                    {3, 1, 0, 0, Bgra({0xFF0000FF, 0xFF00FF00, 0xFFFF0000})}};
    file.sequences = {{0x0321, {1, 0, 1}}, {2, {0}}, {0, {}}};
    file.rotoSprites = {{{0, 1, 2, 1}}, {{}}};
    file.numRotoFacings = 4;
    return file;
}

// The store is shared by the whole process, so it is reset on both sides of each test. TearDown
// runs before folder_ is destroyed, which empties the store while the temporary folder is still
// there.
class SpriteCommandsTest : public testing::Test {
protected:
    void SetUp() override { ResetSpriteStore(); }
    void TearDown() override { ResetSpriteStore(); }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(SpriteCommandsTest, ExtractThenRebuildGivesBackAVersionTwoFile) {
    const Bytes original = test::SprBytes(Soldier());
    test::WriteFileBytes("tank.spr", original);
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    EXPECT_TRUE(fs::exists("tank.spr.txt"));
    EXPECT_TRUE(fs::exists("tank.spr.000.-3.4.tga"));
    EXPECT_TRUE(fs::exists("tank.spr.001.7.-8.tga"));
    EXPECT_TRUE(fs::exists("tank.spr.002.0.0.tga"));
    // Emptied first, so the bytes compared below must have been written by the rebuild rather than
    // left over.
    test::WriteFileBytes("tank.spr", {});
    ASSERT_TRUE(Shown(RebuildSprites(folder_.File("tank.spr"))));
    EXPECT_EQ(test::ReadFileBytes("tank.spr"), original);
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_EQ(TheSpriteStore().spriteFileName, folder_.File("tank.spr"));
}

TEST_F(SpriteCommandsTest, ANameInTheCurrentFolderWorksLikeAFullPath) {
    const Bytes original = test::SprBytes(Soldier());
    test::WriteFileBytes("gun.SPR", original);
    // The bare name resolves against the current folder, and the capitals of .SPR carry over into
    // the names made from it. The rebuild then finds the same files by full path, with no sprite
    // file there to replace.
    ASSERT_TRUE(Shown(ExtractSpriteFile(L"gun.SPR")));
    EXPECT_TRUE(fs::exists("gun.SPR.txt"));
    EXPECT_TRUE(fs::exists("gun.SPR.000.-3.4.tga"));
    fs::remove("gun.SPR");
    ASSERT_TRUE(Shown(RebuildSprites(folder_.File("gun.SPR"))));
    EXPECT_EQ(test::ReadFileBytes("gun.SPR"), original);
}

TEST_F(SpriteCommandsTest, LegacyFilesComeBackAsVersionTwoWithTheirDecodedPixels) {
    SprFixture legacy;
    // Version 1 pixels are a table of 16-bit row offsets followed by runs. Here 0xFFFF marks row 0
    // as empty and row 1 starts at 0: 0x42, 1 repeats the initial value 0 once, then 0xFF, 1 draws
    // the colour word 0x7C00 and 0xED ends the row. Those are 7 bytes, so row 2 starts at 7, where
    // 0xC8 draws 0x001F with alpha 127.
    legacy.version = 1;
    // 3 × 3: an empty top row, then one opaque red pixel in the middle of row 1 and a
    // translucent one at the left of row 2.
    legacy.sprites = {{3, 3, 5, 6, {0xFF, 0xFF, 0x00, 0x00, 0x07, 0x00,
                                     /* row 1 */ 0x42, 1, 0xFF, 1, 0x00, 0x7C, 0xED,
                                     /* row 2 */ 0xC8, 1, 0x1F, 0x00, 0xED}}};
    legacy.sequences = {{0, {0}}};
    test::WriteFileBytes("old.spr", test::SprBytes(legacy));
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("old.spr"))));
    ASSERT_TRUE(Shown(RebuildSprites(folder_.File("old.spr"))));
    SprFixture expected;
    // Cropped to columns 0-1 and rows 1-2: the reference point moves up a row.
    expected.sprites = {{2, 2, 5, 5, Bgra({0x00000000, 0xFFF80000, 0x7F0000F8, 0x00000000})}};
    expected.sequences = {{0, {0}}};
    EXPECT_EQ(test::ReadFileBytes("old.spr"), test::SprBytes(expected));
    // The preview shows the sprite as rebuilt, read back from the new file.
    const TgaImage* shown = SpriteImage(TheSpriteStore().sprites[0]);
    ASSERT_TRUE(shown);
    EXPECT_EQ(Bytes(shown->pixels.get(), shown->pixels.get() + 16), expected.sprites[0].data);
}

TEST_F(SpriteCommandsTest, StmFilesComeBackByteForByte) {
    // The last byte of each pixel is its transparency. None here is 32, the level that turns into
    // alpha 0, so the crop on rebuild has nothing to take away.
    const Bytes original = test::StmBytes(0x41424344, 3,
                                          {{-4, 2, 2, 2, {31, 0, 0, 0, 0, 31, 0, 16, 0, 0, 31, 1, 9, 9, 9, 31}},
                                           {0, 0, 1, 1, {3, 2, 1, 0}}});
    test::WriteFileBytes("TerrainA.stm", original);
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("TerrainA.stm"))));
    test::WriteFileBytes("TerrainA.stm", {});
    ASSERT_TRUE(Shown(RebuildSprites(folder_.File("TerrainA.stm"))));
    EXPECT_EQ(test::ReadFileBytes("TerrainA.stm"), original);
}

TEST_F(SpriteCommandsTest, AnStmRebuildRefusesWhatAnStmFileCannotHold) {
    const Bytes original = test::StmBytes(1, 2, {{0, 0, 1, 1, {3, 2, 1, 0}}});
    test::WriteFileBytes("t.stm", original);
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("t.stm"))));
    std::string text = test::ReadFileText("t.stm.txt");
    // If the key were written differently, find would give npos and replace would throw, so a
    // changed description format cannot slip through unnoticed.
    text.replace(text.find("NumRotoSprites=0"), 16, "NumRotoSprites=1");
    test::WriteFileText("t.stm.txt", text + "\r\n[RotoSprite0]\r\nNumFacings=1\r\nFacing0=0\r\n");
    EXPECT_FALSE(Shown(RebuildSprites(folder_.File("t.stm"))));
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"t.stm is an STM file, which holds one sequence of one frame per sprite, in "
                                        L"sprite order, and no roto sprites; its description asks for more, so it "
                                        L"was not rebuilt."});
    EXPECT_EQ(test::ReadFileBytes("t.stm"), original);
}

TEST_F(SpriteCommandsTest, AMissingFrameFileIsNamedAndTheSpriteFileStays) {
    const Bytes original = test::SprBytes(Soldier());
    test::WriteFileBytes("tank.spr", original);
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    fs::remove("tank.spr.001.7.-8.tga");
    EXPECT_FALSE(Shown(RebuildSprites(folder_.File("tank.spr"))));
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Error loading file tank.spr.001.7.-8.tga."});
    EXPECT_EQ(test::ReadFileBytes("tank.spr"), original);
    // The four entries are the sprite file, its description and the two remaining frame files.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.Path()), {}), 4) << "no temporary file left behind";

    // Cleared so that the next message stands alone. Frame file 001 is still missing, yet only the
    // description is named.
    ui_.Clear();
    fs::remove("tank.spr.txt");
    EXPECT_FALSE(Shown(RebuildSprites(folder_.File("tank.spr"))));
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Could not open tank.spr.txt."}) << "a missing description is named";
}

TEST_F(SpriteCommandsTest, EditsAreHonoured) {
    test::WriteFileBytes("tank.spr", test::SprBytes(Soldier()));
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    // Sprite 2 is listed under a new name whose fields give the origin, and the sequences are
    // cut to one.
    fs::rename("tank.spr.002.0.0.tga", "turret.-7.9.tga");
    std::string text = test::ReadFileText("tank.spr.txt");
    text.replace(text.find("tank.spr.002.0.0.tga"), 20, "turret.-7.9.tga");
    // Lowering the count is enough to drop sequences: [Sequence1] and [Sequence2] stay in the text
    // and are not read.
    text.replace(text.find("NumSequences=3"), 14, "NumSequences=1");
    test::WriteFileText("tank.spr.txt", text);
    ASSERT_TRUE(Shown(RebuildSprites(folder_.File("tank.spr"))));
    SprFixture expected = Soldier();
    expected.sprites[2].originX = -7;
    expected.sprites[2].originY = 9;
    expected.sequences.resize(1);
    EXPECT_EQ(test::ReadFileBytes("tank.spr"), test::SprBytes(expected));
    EXPECT_EQ(SpriteListItems(), (Items{L"Sequence 000", L"Roto 000", L"Roto 001"}));
}

TEST_F(SpriteCommandsTest, ExtractingAgainOverwritesFilesOfTheSameNames) {
    test::WriteFileBytes("tank.spr", test::SprBytes(Soldier()));
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    test::WriteFileText("tank.spr.txt", "edited");
    test::WriteFileText("tank.spr.000.-3.4.tga", "edited");
    // No sprite has index 999, so a new extract neither writes this file nor clears it away.
    test::WriteFileText("tank.spr.999.0.0.tga", "an earlier extract");
    ASSERT_TRUE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    EXPECT_NE(test::ReadFileText("tank.spr.txt"), "edited");
    EXPECT_NE(test::ReadFileText("tank.spr.000.-3.4.tga"), "edited");
    EXPECT_EQ(test::ReadFileText("tank.spr.999.0.0.tga"), "an earlier extract");
}

TEST_F(SpriteCommandsTest, ExtractFailsWhenTheFileOrItsDescriptionCannotBeWritten) {
    // This failure shows no message: both texts expected at the end come from the two later
    // attempts.
    EXPECT_FALSE(Shown(ExtractSpriteFile(folder_.File("missing.spr"))));
    test::WriteFileBytes("tank.spr", test::SprBytes(Soldier()));
    // A folder that holds the name keeps the file from being created. It has to go before the
    // second attempt can get as far as the frame files.
    fs::create_directory("tank.spr.txt");
    EXPECT_FALSE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    fs::remove("tank.spr.txt");
    fs::create_directory("tank.spr.001.7.-8.tga");
    EXPECT_FALSE(Shown(ExtractSpriteFile(folder_.File("tank.spr"))));
    EXPECT_TRUE(fs::exists("tank.spr.002.0.0.tga")) << "the other frame files are still written";
    EXPECT_EQ(ui_.MessageTexts(),
              (Texts{L"Could not create tank.spr.txt.", ErrorMessage(5, L"creating file 'tank.spr.001.7.-8.tga'")}));
}

TEST_F(SpriteCommandsTest, ListItemsAreTheSequencesThenTheRotoSprites) {
    EXPECT_TRUE(SpriteListItems().empty());
    SprFixture file;
    file.sequences = {{0, {}}, {0, {}}};
    file.rotoSprites = {{{}}};
    test::WriteFileBytes("a.spr", test::SprBytes(file));
    ASSERT_TRUE(LoadSpriteFile(folder_.File("a.spr")));
    EXPECT_EQ(SpriteListItems(), (Items{L"Sequence 000", L"Sequence 001", L"Roto 000"}));

    // Index 1000 needs 1001 sequences; it shows that three digits are a minimum width and not a
    // limit.
    file.sequences.assign(1001, {0, {}});
    file.rotoSprites.clear();
    test::WriteFileBytes("a.spr", test::SprBytes(file));
    ASSERT_TRUE(LoadSpriteFile(folder_.File("a.spr")));
    const Items items = SpriteListItems();
    ASSERT_EQ(items.size(), 1001u);
    EXPECT_EQ(items[999], L"Sequence 999");
    EXPECT_EQ(items[1000], L"Sequence 1000");
}

}  // namespace
}  // namespace tarnwick
