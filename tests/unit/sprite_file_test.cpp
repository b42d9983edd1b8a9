/*
 * Checks loading and saving of SPR and STM files at the level of bytes, with the pixel decoders
 * behind them. A load picks the layout from the file name, fills the one shared store with records
 * and tables and leaves the pixels in the file; SpriteImage decodes a sprite's pixels when first
 * asked. A save goes back to the loaded file for pixels, so that file must still be whole when the
 * pixels are needed. Loads fail without a message, while WriteSpriteFile returns its problems for
 * the caller to show. Broken input is made by patching or cutting valid files.
 */
#include "sprites/sprite_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "sprites/sprite_description.h"
#include "sprites/sprite_pixels.h"
#include "sprites/sprite_store.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bgra;
using test::Bytes;
using test::ByteWriter;
using test::SprFixture;
using test::StmSpriteFixture;

// The pixels of an image as 0xAARRGGBB values.
std::vector<std::uint32_t> PixelsOf(const TgaImage& image) {
    std::vector<std::uint32_t> values(std::size_t{image.width} * image.height);
    // Needs an image of 4 bytes per pixel, since values.size() × 4 bytes are copied whatever the
    // image says of its depth.
    std::memcpy(values.data(), image.pixels.get(), values.size() * 4);
    return values;
}

// Two sprites (one with a negative origin), a sequence of each kind and a roto sprite, with
// every field set to something that tells it apart.
SprFixture SampleSpr() {
    SprFixture file;
    file.sprites = {{2, 1, -3, 4, Bgra({0xFF102030, 0x80405060})},
                    {1, 2, 7, -8, Bgra({0x01020304, 0xFFFFFFFF})}};
    // The flags hold a different digit in each field: 0x0321 is type 1, mode 2 and orient 3, so
    // mixed-up fields would show.
    file.sequences = {{0x0321, {1, 0, 1}}, {2, {0}}};
    file.rotoSprites = {{{0, 1, 1}}};
    file.numRotoFacings = 3;
    return file;
}

class SpriteFileTest : public testing::Test {
protected:
    void SetUp() override { ResetSpriteStore(); }
    void TearDown() override { ResetSpriteStore(); }

    // Leaves the result to the test instead of asserting it, because many tests here expect the
    // load to fail.
    bool Load(const std::string& name, const Bytes& bytes) {
        test::WriteFileBytes(name, bytes);
        return LoadSpriteFile(folder_.File(name));
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST(SpriteFileNameTest, EndsInSprOrStmInAnyCase) {
    // Only the end of the name counts: a bare ".spr" qualifies, while ".stm" in a folder name or
    // ".spr" before ".txt" does not. An STM name is a sprite file name as well.
    const struct {
        const wchar_t* name;
        bool sprite;
        bool stm;
    } cases[] = {{L"x.SPR", true, false}, {L"x.Stm", true, true},    {L"x.spr.txt", false, false},
                 {L".spr", true, false},  {L"spr", false, false},    {L"Terrain", false, false},
                 {L"TerrainA.stm", true, true}, {L"dir.stm/x", false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsSpriteFileName(c.name), c.sprite) << c.name;
        EXPECT_EQ(IsStmFileName(c.name), c.stm) << c.name;
    }
}

TEST_F(SpriteFileTest, AnEmptySprFileIs24BytesBothWays) {
    const Bytes empty = test::SprBytes({});
    ASSERT_EQ(empty.size(), 24u);
    ASSERT_TRUE(Load("empty.spr", empty));
    const SpriteStore& store = TheSpriteStore();
    EXPECT_EQ(store.header.Version, 2u);
    EXPECT_TRUE(store.sprites.empty());
    EXPECT_EQ(store.spriteFileName, folder_.File("empty.spr"));
    // The description's name is the whole sprite file name with .txt added, not with its extension
    // swapped.
    EXPECT_EQ(store.descriptionFileName, folder_.File("empty.spr") + L".txt");

    // Starts again from an empty store, so the header saved comes from its defaults and not from
    // the file just loaded.
    ResetSpriteStore();
    SetSpriteFileName(folder_.File("written.spr"));
    ASSERT_TRUE(SaveSpriteFile());
    EXPECT_EQ(test::ReadFileBytes("written.spr"), empty);
}

TEST_F(SpriteFileTest, LoadsVersionTwoSpritesSequencesAndRotoSprites) {
    SprFixture file = SampleSpr();
    file.sequences[0].unused = 0xDEADBEEF;  // readers ignore these bytes
    file.sprites.push_back({3, 3, 0, 0, {}});  // no data: no image
    file.sprites.push_back({1, 1, 0, 0, Bgra({0xAABBCCDD, 0x11111111})});  // more data than pixels
    ASSERT_TRUE(Load("a.spr", test::SprBytes(file)));
    SpriteStore& store = TheSpriteStore();
    EXPECT_EQ(store.header.NumSprites, 4);
    EXPECT_EQ(store.header.NumRotoFacings, 3);
    ASSERT_EQ(store.sprites.size(), 4u);
    // Not const, because SpriteImage keeps the decoded image in the sprite. That is why the second
    // call below returns the same pointer.
    Sprite& first = store.sprites[0];
    EXPECT_EQ(first.width, 2);
    EXPECT_EQ(first.originX, -3);
    EXPECT_EQ(first.originY, 4);
    EXPECT_EQ(first.dataSize, 8u);
    EXPECT_EQ(first.bitsPerPixel, 32);
    EXPECT_FALSE(first.image) << "the pixels stay in the file until they are needed";
    const TgaImage* image = SpriteImage(first);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitsPerPixel, 32);
    EXPECT_EQ(image->descriptor, 0x20);
    EXPECT_EQ(PixelsOf(*image), (std::vector<std::uint32_t>{0xFF102030, 0x80405060}));
    EXPECT_EQ(SpriteImage(first), image) << "decoded once";
    EXPECT_EQ(store.sprites[1].originY, -8);
    EXPECT_FALSE(HasPixels(store.sprites[2]));
    EXPECT_FALSE(SpriteImage(store.sprites[2]));
    // The data holds two pixels but the size asks for one, so the second is ignored.
    EXPECT_EQ(PixelsOf(*SpriteImage(store.sprites[3])), (std::vector<std::uint32_t>{0xAABBCCDD}));

    ASSERT_EQ(store.sequences.size(), 2u);
    const Sequence& walk = store.sequences[0];
    EXPECT_EQ(walk.NumFrames, 3);
    // The three fields are the hex digits of 0x0321, read from the lowest up.
    EXPECT_EQ(walk.Type(), 1);
    EXPECT_EQ(walk.Mode(), 2);
    EXPECT_EQ(walk.Orient(), 3);
    EXPECT_EQ(walk.frames, (std::vector<std::uint16_t>{1, 0, 1}));
    EXPECT_EQ(walk.currentFrame, -1);
    ASSERT_EQ(store.rotoSprites.size(), 1u);
    EXPECT_EQ(store.rotoSprites[0].NumFacings, 3);
    EXPECT_EQ(store.rotoSprites[0].facings, (std::vector<std::uint16_t>{0, 1, 1}));
}

TEST_F(SpriteFileTest, RefusesFilesThatAreNotWholeSpriteFiles) {
    const Bytes valid = test::SprBytes(SampleSpr());
    // Each case changes one byte of a fresh copy, so a refusal can be put down to that byte alone.
    const auto patched = [&](std::size_t at, std::uint8_t value) {
        Bytes bytes = valid;
        bytes[at] = value;
        return bytes;
    };
    SprFixture shortSprite;
    // Some data but too little is an error, whereas a sprite with no data at all loads and has no
    // image.
    shortSprite.sprites = {{2, 2, 0, 0, Bgra({1, 2, 3})}};  // 12 bytes for 16
    SprFixture manySprites;  // claims 65535 sprites and holds one
    manySprites.sprites = {{1, 1, 0, 0, Bgra({1})}};
    Bytes many = test::SprBytes(manySprites);
    // The sprite count is the 16-bit word at offset 10, so two bytes of 0xFF make it 65535.
    many[10] = many[11] = 0xFF;
    SprFixture hugeLegacy;  // 65535 × 65535 pixels from 2 bytes of data
    hugeLegacy.version = 1;
    hugeLegacy.sprites = {{0xFFFF, 0xFFFF, 0, 0, {0xFF, 0xFF}}};
    SprFixture manyFrames;  // a sequence of 65535 frames in a small file
    manyFrames.sequences = {{0, {1}}};
    Bytes frames = test::SprBytes(manyFrames);
    // Without sprites, the sequences marker sits at 20 and the first sequence starts at 22 with
    // its frame count, which becomes 65535 here.
    frames[22] = frames[23] = 0xFF;

    // The two late markers are found by counting back from the end. The roto sprite takes 6 bytes
    // plus 3 facings of 2, and its marker 2, so that marker starts 14 bytes before the end. The
    // sequences take 8 + 6 and 8 + 2 bytes and their marker 2 more, which puts the sequences
    // marker 40 bytes before the end.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"wrong magic", patched(0, 'i')},
        {"wrong header marker", patched(8, 0xE9)},
        {"wrong sprites marker", patched(18, 0xEA)},
        {"wrong sequences marker", patched(valid.size() - 2 - 6 - 6 - 2 - 8 - 6 - 8 - 2, 0)},
        {"wrong roto-sprites marker", patched(valid.size() - 6 - 6 - 2, 0)},
        {"version-2 sprite with fewer pixel bytes than its size", test::SprBytes(shortSprite)},
        {"more sprites than the file holds", many},
        {"legacy sprite far larger than its data could draw", test::SprBytes(hugeLegacy)},
        {"more frames than the file holds", frames},
        {"empty file", {}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Load("bad.spr", c.bytes)) << c.what;
        EXPECT_TRUE(TheSpriteStore().sprites.empty()) << c.what;
    }
    // Tries each length from 0 to one byte short. Nothing in the layout is optional, so no shorter
    // piece may pass for a whole file.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        EXPECT_FALSE(Load("cut.spr", Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size))))
            << "cut to " << size << " bytes";
    }
    EXPECT_FALSE(LoadSpriteFile(L""));
    EXPECT_FALSE(LoadSpriteFile(folder_.File("missing.spr")));
    EXPECT_TRUE(ui_.Events().empty()) << "loads show no message";
}

TEST_F(SpriteFileTest, SequenceAndRotoTablesOfManyReadsLoadWholeOrNotAtAll) {
    // Some 300 KB of tables: records and frame lists cross every boundary of the reads, and
    // a roto sprite of no facings ends the file.
    SprFixture file = SampleSpr();
    file.sequences.clear();
    // The lists have 10001 to 10007 frames, so no two are equally long. Adding j flips the 0, 1
    // pattern from one sequence to the next, and a list read one frame off would differ. The
    // values stay within the two sprites of the sample.
    for (std::uint16_t j = 0; j < 7; ++j) {
        std::vector<std::uint16_t> frames(10001u + j);
        for (std::size_t k = 0; k < frames.size(); ++k) frames[k] = static_cast<std::uint16_t>((k + j) % 2);
        file.sequences.push_back({j, frames});
    }
    // 65535 facings is the most that a 16-bit count can express.
    file.rotoSprites = {{std::vector<std::uint16_t>(65535, 1)}, {{0, 1}}, {{}}};
    const Bytes valid = test::SprBytes(file);
    ASSERT_TRUE(Load("tables.spr", valid));
    const SpriteStore& store = TheSpriteStore();
    ASSERT_EQ(store.sequences.size(), file.sequences.size());
    for (std::size_t j = 0; j < file.sequences.size(); ++j) {
        EXPECT_EQ(store.sequences[j].flags, file.sequences[j].flags) << j;
        EXPECT_EQ(store.sequences[j].frames, file.sequences[j].frames) << j;
    }
    ASSERT_EQ(store.rotoSprites.size(), file.rotoSprites.size());
    for (std::size_t j = 0; j < file.rotoSprites.size(); ++j) {
        EXPECT_EQ(store.rotoSprites[j].facings, file.rotoSprites[j].facings) << j;
    }

    // A file with the same sprites and no tables ends with its two 2-byte markers, so its size
    // less 4 is where the sequences marker starts.
    const std::size_t tablesStart = test::SprBytes(SprFixture{.sprites = file.sprites, .sequences = {}, .rotoSprites = {}}).size() - 4;
    std::vector<std::size_t> cuts;
    // Trying each length would be slow at this size, so the cuts are spread out. 4099 is 3 more
    // than 4096, which moves each cut 3 bytes further against blocks of 4 KB.
    for (std::size_t size = tablesStart; size < valid.size(); size += 4099) cuts.push_back(size);
    // The last 16 bytes are the two final roto sprites, 6 + 4 bytes for the one with two facings
    // and 6 for the empty one. Each cut inside them is tried.
    for (std::size_t size = valid.size() - 16; size < valid.size(); ++size) cuts.push_back(size);
    for (const std::size_t size : cuts) {
        EXPECT_FALSE(Load("cut.spr", Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size))))
            << "cut to " << size << " bytes";
    }
}

TEST_F(SpriteFileTest, TheNameDecidesTheLayout) {
    // An STM file that starts with "IRPS" is still read as STM: 0x53505249 is its magic.
    const Bytes stm = test::StmBytes(0x53505249, 2, {{1, 2, 1, 1, {0, 0, 0, 0}}});
    ASSERT_TRUE(Load("a.STM", stm));
    EXPECT_EQ(TheSpriteStore().header.NumSprites, 1);
    // For an STM file the version is its second header word, here 2 because the test wrote 2.
    EXPECT_EQ(TheSpriteStore().header.Version, 2u);
    EXPECT_FALSE(Load("a.spr", stm)) << "the same bytes are no SPR file";
    ASSERT_TRUE(Load("Soldier", test::SprBytes(SampleSpr()))) << "a name without extension is an SPR file";
}

TEST_F(SpriteFileTest, ASecondLoadReleasesTheFirstFile) {
    ASSERT_TRUE(Load("a.spr", test::SprBytes(SampleSpr())));
    SprFixture one;
    one.sprites = {{1, 1, 0, 0, Bgra({7})}};
    ASSERT_TRUE(Load("b.spr", test::SprBytes(one)));
    // The reference stays good across loads, because each load refills the same store object.
    const SpriteStore& store = TheSpriteStore();
    EXPECT_EQ(store.sprites.size(), 1u);
    EXPECT_TRUE(store.sequences.empty());
    EXPECT_TRUE(store.rotoSprites.empty());
    EXPECT_EQ(store.header.NumRotoFacings, 0);
    // A failed load is not undone: the contents of b.spr are gone, yet its name stays in the
    // store. After a failure the name therefore says nothing about what is loaded.
    EXPECT_FALSE(Load("c.spr", {}));
    EXPECT_TRUE(store.sprites.empty()) << "a failed load drops what was held";
    EXPECT_EQ(store.spriteFileName, folder_.File("b.spr")) << "only a successful load names the file";
}

TEST_F(SpriteFileTest, StmFilesBecomeOneSingleFrameSequencePerSprite) {
    const std::vector<StmSpriteFixture> sprites = {
        {-2, 3, 2, 1, {31, 0, 16, 0, /**/ 40, 0, 0, 0}},
        {0, 0, 1, 1, {0, 0, 0, 33}},
        {5, -5, 1, 1, {0, 0, 0, 32}},
    };
    Bytes bytes = test::StmBytes(0xAABBCCDD, 7, sprites);
    // The count is the 32-bit word at offset 8. Setting byte 10 to 1 adds 65536, so the file
    // claims 65539 sprites and 3 are read.
    bytes[10] = 1;  // only the low 16 bits of the count count
    ASSERT_TRUE(Load("t.stm", bytes));
    const SpriteStore& store = TheSpriteStore();
    EXPECT_EQ(store.header.Header, 0xAABBCCDDu);
    EXPECT_EQ(store.header.Version, 7u);
    EXPECT_EQ(store.header.NumSprites, 3);
    EXPECT_EQ(store.header.NumSequences, 3);
    EXPECT_EQ(store.header.NumRotoSprites, 0);
    ASSERT_TRUE(store.stmWords);
    EXPECT_EQ(store.stmWords->magic, 0xAABBCCDDu);
    ASSERT_EQ(store.sequences.size(), 3u);
    // The STM file has no sequences of its own. Sequence i is made up for sprite i and shows it as
    // its one frame, with no flags.
    for (std::uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(store.sequences[i].frames, std::vector<std::uint16_t>{i});
        EXPECT_EQ(store.sequences[i].flags, 0);
        EXPECT_EQ(store.sequences[i].currentFrame, -1);
    }
    Sprite& first = TheSpriteStore().sprites[0];
    EXPECT_EQ(first.originX, -2);
    EXPECT_EQ(first.originY, 3);
    EXPECT_EQ(first.dataSize, 8u);
    EXPECT_EQ(first.bitsPerPixel, 32);
    // STM pixels come as red, green, blue and transparency levels. 31, 0, 16, 0 becomes red 255,
    // green 0, blue 128 and alpha 255; a colour level of 40 is out of range and counts as 0.
    EXPECT_EQ(PixelsOf(*SpriteImage(first)), (std::vector<std::uint32_t>{0xFFFF0080, 0xFF000000}));
    // Transparency 33 is out of range and reads as opaque, while 32 is the one level that gives
    // alpha 0.
    EXPECT_EQ(PixelsOf(*SpriteImage(TheSpriteStore().sprites[1])), std::vector<std::uint32_t>{0xFF000000});
    EXPECT_EQ(PixelsOf(*SpriteImage(TheSpriteStore().sprites[2])), std::vector<std::uint32_t>{0x00000000});
    EXPECT_EQ(store.sprites[2].originY, -5);
}

TEST_F(SpriteFileTest, StmSpritesWhosePixelsLieOutsideTheFileFail) {
    Bytes bytes = test::StmBytes(0, 0, {{0, 0, 2, 2, Bytes(16, 0)}});
    // One byte short leaves 15 of the 16 bytes that 2 × 2 pixels take.
    EXPECT_FALSE(Load("short.stm", Bytes(bytes.begin(), bytes.end() - 1)));
    // The header takes 12 bytes and the record's pixel offset lies 16 bytes into the record.
    bytes[12 + 16] = 0xF0;  // the pixel offset now points far past the end
    EXPECT_FALSE(Load("far.stm", bytes));
    Bytes many = test::StmBytes(0, 0, {});
    many[8] = many[9] = 0xFF;  // 65535 records in a 12-byte file
    EXPECT_FALSE(Load("many.stm", many));
}

TEST(StmLevelsTest, ExpandAndReduceAreInverse) {
    // Colour levels are multiplied by 8, except that 31 gives the full 255: 1, 2, 30 become 0x08,
    // 0x10, 0xF0. Alpha is 255 less 8 times the transparency, so level 1 gives 247 (0xF7), level
    // 16 gives 127 (0x7F) and level 32 ends at 0.
    const struct {
        std::uint8_t levels[4];
        std::uint32_t pixel;
    } cases[] = {
        {{31, 0, 16, 0}, 0xFFFF0080}, {{40, 0, 0, 0}, 0xFF000000}, {{0, 0, 0, 33}, 0xFF000000},
        {{0, 0, 0, 32}, 0x00000000},  {{1, 2, 30, 16}, 0x7F0810F0}, {{0, 0, 0, 1}, 0xF7000000},
    };
    for (const auto& c : cases) {
        // Converted in place, so each case works on a copy of its levels.
        std::uint8_t pixel[4];
        std::memcpy(pixel, c.levels, 4);
        ExpandStmPixels(pixel, 1);
        std::uint32_t value;
        std::memcpy(&value, pixel, 4);
        EXPECT_EQ(value, c.pixel) << int{c.levels[0]} << "," << int{c.levels[3]};
    }
    // Every level the reader takes comes back exactly from what it makes of it.
    for (int colour = 0; colour < 32; ++colour) {
        // Runs up to and including 32, which is the clear level and not one past the end. Colours
        // must survive even there, or saving an STM file would lose the colour of its clear
        // pixels.
        for (int transparency = 0; transparency <= 32; ++transparency) {
            const std::uint8_t original[4] = {static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(31 - colour),
                                              static_cast<std::uint8_t>(colour / 2),
                                              static_cast<std::uint8_t>(transparency)};
            std::uint8_t pixel[4];
            std::memcpy(pixel, original, 4);
            ExpandStmPixels(pixel, 1);
            ReduceToStmLevels(pixel, 1);
            ASSERT_EQ(Bytes(pixel, pixel + 4), Bytes(original, original + 4)) << colour << " " << transparency;
        }
    }
    // Other values go to the nearest level.
    std::uint8_t edited[4] = {250, 244, 100, 200};  // blue, green, red, alpha
    // Levels come back in red, green, blue order. Blue 250 is nearer to 255 than to 240 and gives
    // 31, green 244 is nearer to 240 and gives 30. Red 100 lies midway between 96 and 104 and
    // takes the lower level, 12. Alpha 200 is nearest to 255 − 7 × 8 = 199.
    ReduceToStmLevels(edited, 1);
    EXPECT_EQ(Bytes(edited, edited + 4), (Bytes{12, 30, 31, 7}));
}

// One input of the run-length decoder. The data includes the row table, and pixels must list width
// × height values as 0xAARRGGBB, row by row from the top.
struct LegacyCase {
    const char* what;
    std::uint16_t width;
    std::uint16_t height;
    Bytes data;
    std::vector<std::uint32_t> pixels;
};

// The row table, then the runs; offsets count from the end of the table.
Bytes Legacy(std::initializer_list<std::uint16_t> rows, Bytes runs) {
    ByteWriter w;
    for (const std::uint16_t row : rows) w.U16(row);
    w.Append(runs);
    return w.Data();
}

TEST(RunLengthSpriteTest, DecodesEveryKindOfRun) {
    // Colour words: 0x7C00 red, 0x03E0 green, 0x001F blue, 0x8421 one step of each with bit 15.
    const LegacyCase cases[] = {
        {"empty rows are transparent black", 3, 2, Legacy({0xFFFF, 0xFFFF}, {}), {0, 0, 0, 0, 0, 0}},
        {"opaque colour words", 3, 1, Legacy({0}, {0xFF, 3, 0x00, 0x7C, 0xE0, 0x03, 0x21, 0x84, 0xED}),
         {0xFFF80000, 0xFF00F800, 0xFF080808}},
        {"fills", 4, 1, Legacy({0}, {0x00, 1, 0xF5, 1, 0xF7, 1, 0xF9, 1, 0xED}),
         {0x00FFFFFF, 0x60000000, 0x6000FFFF, 0x60FFFF00}},
        {"other control bytes repeat the current value", 4, 1,
         Legacy({0}, {0xFF, 1, 0x1F, 0x00, 0x42, 2, 0xF5, 0, 0x10, 1, 0xED}),
         {0xFF0000F8, 0xFF0000F8, 0xFF0000F8, 0x60000000}},
        {"the current value starts at 0", 2, 1, Legacy({0}, {0x42, 2}), {0, 0}},
        {"translucent runs carry their level as alpha", 3, 1,
         Legacy({0}, {0xC0, 1, 0x1F, 0, 0xC8, 1, 0x1F, 0, 0xCF, 1, 0x1F, 0}), {0xFF0000F8, 0x7F0000F8, 0x0F0000F8}},
        {"a count of 0 still sets a fill as the current value", 2, 1, Legacy({0}, {0x00, 0, 0x30, 2}),
         {0x00FFFFFF, 0x00FFFFFF}},
        {"rows start at their offsets", 2, 2, Legacy({4, 0}, {0xF5, 2, 0xED, 0, 0xF9, 1}),
         {0x60FFFF00, 0, 0x60000000, 0x60000000}},
        {"a run past its row goes on into the next", 2, 2, Legacy({0, 0xFFFF}, {0xF7, 3}),
         {0x6000FFFF, 0x6000FFFF, 0x6000FFFF, 0}},
        {"nothing is written past the image", 2, 1, Legacy({0}, {0xF7, 255, 0xFF, 9, 1, 0}), {0x6000FFFF, 0x6000FFFF}},
        {"a row offset outside the block leaves the row transparent", 1, 2, Legacy({0, 50}, {0xF5, 1}),
         {0x60000000, 0}},
        {"colour words cut off by the end of the block", 3, 1, Legacy({0}, {0xFF, 3, 0x1F, 0x00, 0x1F}),
         {0xFF0000F8, 0, 0}},
        {"a row table cut short", 1, 3, {0, 0, 0xF5}, {0, 0, 0}},
    };
    // With the offsets {4, 0} the rows are stored in reverse: row 0 starts at 0xF9, 1, draws one
    // pixel and meets the end of the block, and row 1 draws its two from 0xF5, 2. A run may spill
    // into the next row, and that row being empty must not wipe the pixel again.
    for (const LegacyCase& c : cases) {
        // Filled with a value that no case expects, so a pixel the decoder leaves untouched shows
        // up. Transparent pixels have to be written as well.
        std::vector<std::uint32_t> pixels(std::size_t{c.width} * c.height, 0xCDCDCDCD);
        DecodeRunLengthSprite(c.data, c.width, c.height, reinterpret_cast<std::uint8_t*>(pixels.data()));
        EXPECT_EQ(pixels, c.pixels) << c.what;
    }
}

TEST(RunLengthSpriteTest, TranslucentLevelsNeverGiveAlphaZero) {
    // Alpha is 255 less 16 times the level, so the highest level, 15, still leaves 15 and a
    // translucent pixel never turns fully transparent.
    EXPECT_EQ(TranslucentRunAlpha(0), 255);
    EXPECT_EQ(TranslucentRunAlpha(1), 239);
    EXPECT_EQ(TranslucentRunAlpha(8), 127);
    EXPECT_EQ(TranslucentRunAlpha(15), 15);
}

TEST_F(SpriteFileTest, LegacyFilesDecodeTheirSprites) {
    SprFixture file;
    file.version = 1;
    file.sprites = {{2, 2, 1, -1, Legacy({0xFFFF, 0}, {0xFF, 2, 0x00, 0x7C, 0x1F, 0x00, 0xED})}};
    file.sequences = {{0, {0}}};
    ASSERT_TRUE(Load("old.spr", test::SprBytes(file)));
    Sprite& sprite = TheSpriteStore().sprites[0];
    // The record describes the data in the file: 16-bit colour words, and 11 bytes made of two row
    // offsets (4) and the runs (7). The decoded image has 4 bytes per pixel all the same.
    EXPECT_EQ(sprite.bitsPerPixel, 16);
    EXPECT_EQ(sprite.dataSize, 11u);
    EXPECT_EQ(sprite.originY, -1);
    EXPECT_EQ(PixelsOf(*SpriteImage(sprite)), (std::vector<std::uint32_t>{0, 0, 0xFFF80000, 0xFF0000F8}));
}

// The pixels stay in the file after a load: a file cut short afterwards shows nothing of what
// it lost, and is not written back from what is left of it.
TEST_F(SpriteFileTest, PixelsTheFileNoLongerHoldsAreNeitherShownNorWritten) {
    SprFixture legacy;
    legacy.version = 1;
    legacy.sprites = {{2, 2, 1, -1, Legacy({0xFFFF, 0}, {0xFF, 2, 0x00, 0x7C, 0x1F, 0x00, 0xED})}};
    legacy.sequences = {{0, {0}}};
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {{"new.spr", test::SprBytes(SampleSpr())},
                 {"old.spr", test::SprBytes(legacy)},
                 {"cut.stm", test::StmBytes(0, 0, {{0, 0, 2, 2, Bytes(16, 9)}})}};
    for (const auto& c : cases) {
        ResetSpriteStore();
        ASSERT_TRUE(Load(c.name, c.bytes)) << c.name;
        // Cut after the load has succeeded: 24 bytes leave the file in place but without the
        // pixels the store still counts on.
        std::filesystem::resize_file(c.name, 24);
        Sprite& sprite = TheSpriteStore().sprites[0];
        // HasPixels goes by the loaded record, so it still says yes; only an attempt to fetch the
        // pixels finds them gone.
        EXPECT_TRUE(HasPixels(sprite)) << c.name;
        EXPECT_FALSE(SpriteImage(sprite)) << c.name;
        const StepResult unread = WriteSpriteFile();
        EXPECT_FALSE(unread) << c.name;
        ASSERT_EQ(unread.problems.size(), 1u) << c.name;
        EXPECT_EQ(unread.problems[0].text, L"The pixels of " + std::filesystem::path(c.name).wstring() +
                                               L" could not be read again from the file they came from, so it was "
                                               L"not written.")
            << c.name;
        // A refused write must leave the target as it was, even though here it is the damaged
        // source itself.
        EXPECT_EQ(std::filesystem::file_size(c.name), 24u) << c.name;
        // An extract says which frame file it could not write and why, and begins none.
        ui_.Clear();
        EXPECT_FALSE(Shown(WriteSpriteDescription())) << c.name;
        const std::vector<std::wstring> texts = ui_.MessageTexts();
        ASSERT_FALSE(texts.empty()) << c.name;
        EXPECT_NE(texts[0].find(L"no longer holds the pixels of the frame file '"), std::wstring::npos) << c.name;
        for (const std::string& entry : test::FolderListing(folder_.Path())) {
            EXPECT_EQ(entry.find(".tga"), std::string::npos) << c.name << ": " << entry;
        }
    }
}

TEST_F(SpriteFileTest, SavingWritesVersionTwoWithZeroedSpareBytes) {
    SprFixture file = SampleSpr();
    const Bytes canonical = test::SprBytes(file);
    // The spare bytes are set only in the file that is loaded. The expected bytes were made before
    // this, with the fixture's own values.
    file.sequences[1].unused = 0x12345678;
    file.rotoSprites[0].unused = 0xFFFFFFFF;
    ASSERT_TRUE(Load("a.spr", test::SprBytes(file)));
    // The version in the store has no say in what is written: the file still comes out as version
    // 2.
    TheSpriteStore().header.Version = 5;
    ASSERT_TRUE(SaveSpriteFile());
    EXPECT_EQ(test::ReadFileBytes("a.spr"), canonical);
}

TEST_F(SpriteFileTest, SavingSettlesTheNameFromTheDescription) {
    // Only the description is named here. The save gets the sprite file name by taking off the
    // .txt ending, in any case.
    TheSpriteStore().descriptionFileName = folder_.File("from.spr.TXT");
    ASSERT_TRUE(SaveSpriteFile());
    EXPECT_EQ(TheSpriteStore().spriteFileName, folder_.File("from.spr"));
    EXPECT_EQ(test::ReadFileBytes("from.spr"), test::SprBytes({}));
    ResetSpriteStore();
    // With neither name set there is nowhere to write to: the step fails but reports no problem.
    const StepResult unnamed = WriteSpriteFile();
    EXPECT_FALSE(unnamed);
    EXPECT_TRUE(unnamed.problems.empty()) << "nothing to say";
}

TEST_F(SpriteFileTest, AnStmFileIsWrittenBackByteForByte) {
    // The second pixel, 1, 2, 3, 32, is fully clear and forms the right-hand column. Saving from
    // the store does not crop as reading frame files does, so both the column and the hidden
    // colour must come back.
    const Bytes original = test::StmBytes(0x1234, 0xFFFFFFFF,
                                          {{-2, 3, 2, 1, {31, 0, 16, 0, /**/ 1, 2, 3, 32}}, {0, -9, 1, 2, Bytes(8, 5)}});
    ASSERT_TRUE(Load("t.stm", original));
    // Written under another name: the pixels are read from the file loaded as they are written.
    SetSpriteFileName(folder_.File("copy.stm"));
    ASSERT_TRUE(SaveSpriteFile());
    EXPECT_EQ(test::ReadFileBytes("copy.stm"), original);
}

TEST_F(SpriteFileTest, AnStmFileHoldsOnlyItsOwnKindOfSequences) {
    ASSERT_TRUE(Load("t.stm", test::StmBytes(1, 2, {{0, 0, 1, 1, Bytes(4, 0)}, {0, 0, 1, 1, Bytes(4, 0)}})));
    SpriteStore& store = TheSpriteStore();
    EXPECT_TRUE(StmCanHold(store));
    const Bytes before = test::ReadFileBytes("t.stm");
    // Each edit breaks one rule: sequence 1 shows sprite 0, a flag is set, a sequence has two
    // frames, a sprite has no sequence, there is a roto sprite, or the header counts roto facings.
    const std::vector<std::function<void()>> edits = {
        [&] { store.sequences[1].frames[0] = 0; },
        [&] { store.sequences[0].flags = 0x10; },
        [&] { store.sequences[0].frames.push_back(0); },
        [&] { store.sequences.pop_back(); },
        [&] { store.rotoSprites.push_back({1, {0}}); },
        [&] { store.header.NumRotoFacings = 1; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // Loaded afresh, so that no earlier edit adds to the one being tried. The edits reach the
        // new contents because the store object stays the same.
        ASSERT_TRUE(Load("t.stm", before));
        edits[i]();
        EXPECT_FALSE(StmCanHold(store)) << "edit " << i;
        const StepResult refused = WriteSpriteFile();
        EXPECT_FALSE(refused) << "edit " << i;
        ASSERT_EQ(refused.problems.size(), 1u) << "edit " << i;
        // rfind from position 0 returns 0 only if the text starts with these words.
        EXPECT_EQ(refused.problems[0].text.rfind(L"t.stm is an STM file, which holds one sequence", 0), 0u)
            << "edit " << i;
        EXPECT_EQ(test::ReadFileBytes("t.stm"), before);
    }
}

TEST_F(SpriteFileTest, AFailedSaveLeavesTheOldFile) {
    const Bytes original = test::SprBytes(SampleSpr());
    ASSERT_TRUE(Load("a.spr", original));
    // With read access alone the file can still be compared afterwards but not replaced.
    std::filesystem::permissions("a.spr", std::filesystem::perms::owner_read);
    const StepResult refused = WriteSpriteFile();
    EXPECT_FALSE(refused);
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_EQ(refused.problems[0].text, L"Could not create new SPR file a.spr. Is the original open or read-only?");
    // Write access is given back at once, since a read-only file could not be deleted later on
    // Windows.
    std::filesystem::permissions("a.spr", std::filesystem::perms::owner_all);
    EXPECT_EQ(test::ReadFileBytes("a.spr"), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1) << "no file left behind";
}

}  // namespace
}  // namespace tarnwick
