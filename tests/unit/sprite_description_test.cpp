/*
 * Checks the text description of a sprite file in both directions, along with the frame files it
 * names. Writing goes from a loaded store to a .txt file and .tga files; reading goes from those
 * files back to a store, with counts cut to 16 bits, missing keys filled in and frames cropped.
 * The names in the store decide which description is read or written, so one must be set before
 * either step. Further tests cover how a frame file name carries the sprite's origin, and which
 * broken descriptions fail quietly and which with a message.
 */
#include "sprites/sprite_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "sprites/sprite_file.h"
#include "sprites/sprite_store.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/sprite_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bgra;
using test::Bytes;
using test::SprFixture;
using Texts = std::vector<std::wstring>;

// Copies 4 bytes per pixel, so the image must be a 32-bit one. Stored as blue, green, red, alpha,
// each pixel reads as 0xAARRGGBB on a little-endian machine.
std::vector<std::uint32_t> PixelsOf(const TgaImage& image) {
    std::vector<std::uint32_t> values(std::size_t{image.width} * image.height);
    std::memcpy(values.data(), image.pixels.get(), values.size() * 4);
    return values;
}

class SpriteDescriptionTest : public testing::Test {
protected:
    void SetUp() override { ResetSpriteStore(); }
    void TearDown() override { ResetSpriteStore(); }

    void Load(const std::string& name, const Bytes& bytes) {
        test::WriteFileBytes(name, bytes);
        // A failed ASSERT in a helper leaves only the helper: the test that called Load still goes
        // on.
        ASSERT_TRUE(LoadSpriteFile(folder_.File(name)));
    }

    // Reads `text` as the description of `name`, into an emptied store.
    bool Read(const std::string& name, std::string_view text) {
        test::WriteFileText(name + ".txt", text);
        // The store is emptied but not reset, so what a test then finds in it was read from the
        // text. The name is set afterwards because ReadSpriteDescription takes no argument and
        // finds the .txt file through the store.
        FreeSpriteStore();
        SetSpriteFileName(folder_.File(name));
        return Shown(ReadSpriteDescription());
    }

    // A 32-bit top-down frame file.
    void WriteFrame(const std::string& name, std::uint16_t width, std::uint16_t height,
                    const std::vector<std::uint32_t>& pixels) {
        test::WriteFileBytes(name, test::TgaBytes(width, height, 32, 0x20, Bgra(pixels)));
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(SpriteDescriptionTest, TheDescriptionTextLineForLine) {
    SprFixture file;
    file.version = 1;  // legacy: still written as version 2
    // The first sprite's two bytes are a row table with one empty row, and the second sprite has
    // neither size nor data. Both still get a line under [Sprites] and a frame file.
    file.sprites = {{1, 1, -3, 40, {0xFF, 0xFF}}, {0, 0, 0, 0, {}}};
    // The flags word is written as separate fields, lowest four bits first: 0x0B52 gives Type 2,
    // Mode 5 and Orient 11.
    file.sequences = {{0x0B52, {1, 0}}, {0, {}}};
    file.rotoSprites = {{{1, 0, 1}}};
    // NumRotoFacings is a header value of its own: it stays 8 although the one roto sprite lists 3
    // facings.
    file.numRotoFacings = 8;
    Load("tank.spr", test::SprBytes(file));
    ASSERT_TRUE(WriteSpriteDescription());
    EXPECT_EQ(test::ReadFileText("tank.spr.txt"),
              "[SpriteFileHeader]\r\n"
              "Header=IRPS\r\n"
              "Version=2\r\n"
              "\r\n"
              "[SpriteSet]\r\n"
              "NumSprites=2\r\n"
              "NumSequences=2\r\n"
              "NumRotoSprites=1\r\n"
              "NumRotoFacings=8\r\n"
              "\r\n"
              "[Sprites]\r\n"
              "Sprite0=tank.spr.000.-3.40.tga\r\n"
              "Sprite1=tank.spr.001.0.0.tga\r\n"
              "\r\n"
              "[Sequence0]\r\n"
              "Type=2\r\n"
              "Mode=5\r\n"
              "Orient=11\r\n"
              "NumFrames=2\r\n"
              "Frame0=1\r\n"
              "Frame1=0\r\n"
              "\r\n"
              "[Sequence1]\r\n"
              "Type=0\r\n"
              "Mode=0\r\n"
              "Orient=0\r\n"
              "NumFrames=0\r\n"
              "\r\n"
              "[RotoSprite0]\r\n"
              "NumFacings=3\r\n"
              "Facing0=1\r\n"
              "Facing1=0\r\n"
              "Facing2=1\r\n");
    EXPECT_TRUE(std::filesystem::exists("tank.spr.000.-3.40.tga"));
    // A sprite without pixels has a frame file without pixels, which a rebuild reads back.
    EXPECT_EQ(test::ReadFileBytes("tank.spr.001.0.0.tga").size(), 18u);
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(SpriteDescriptionTest, AFileWithoutSequencesEndsWithItsSprites) {
    SprFixture file;
    file.sprites = {{1, 1, 0, 0, Bgra({0xFF000000})}};
    Load("a.spr", test::SprBytes(file));
    ASSERT_TRUE(WriteSpriteDescription());
    const std::string text = test::ReadFileText("a.spr.txt");
    // Blank lines stand between sections and not after them, so the text stops right after the
    // last sprite's line.
    EXPECT_TRUE(text.ends_with("[Sprites]\r\nSprite0=a.spr.000.0.0.tga\r\n")) << text;
}

TEST_F(SpriteDescriptionTest, StmFilesCarryTheirHeaderWords) {
    // Both header words have their top bit set, which shows that they are written as signed
    // numbers: 0xFFFFFFFE becomes -2 and 0x80000000 becomes -2147483648. Reading has to turn them
    // back into the same 32 bits.
    Load("TerrainA.stm", test::StmBytes(0xFFFFFFFE, 0x80000000, {{1, 2, 1, 1, {0, 0, 0, 0}}}));
    ASSERT_TRUE(WriteSpriteDescription());
    const std::string text = test::ReadFileText("TerrainA.stm.txt");
    EXPECT_TRUE(text.starts_with("[SpriteFileHeader]\r\nHeader=IRPS\r\nVersion=2\r\nStmHeader=-2\r\n"
                                 "StmVersion=-2147483648\r\n\r\n[SpriteSet]\r\nNumSprites=1\r\nNumSequences=1\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with("[Sequence0]\r\nType=0\r\nMode=0\r\nOrient=0\r\nNumFrames=1\r\nFrame0=0\r\n")) << text;

    // Freeing the store keeps its file names, so the description just written can be read back
    // without naming it again.
    FreeSpriteStore();
    ASSERT_TRUE(ReadSpriteDescription());
    ASSERT_TRUE(TheSpriteStore().stmWords);
    EXPECT_EQ(TheSpriteStore().stmWords->magic, 0xFFFFFFFEu);
    EXPECT_EQ(TheSpriteStore().stmWords->version, 0x80000000u);
}

TEST(FrameFileNameTest, IndexInAtLeastThreeDigitsAndSignedOrigins) {
    EXPECT_EQ(FrameFileName(L"tank.spr", 7, -3, 40), L"tank.spr.007.-3.40.tga");
    EXPECT_EQ(FrameFileName(L"tank.spr", 5, 0, 0), L"tank.spr.005.0.0.tga");
    EXPECT_EQ(FrameFileName(L"x", 1234, 32767, -32768), L"x.1234.32767.-32768.tga");
}

TEST(FrameFileNameTest, OriginsAreTakenApartFromTheRight) {
    // The last extension goes first; of what is left, the last field is y and the one before it is
    // x. A field that is missing or not a number counts as 0. So "a.b.+7.x9.tga" gives y = 0 from
    // "x9" and x = 7 from "+7", and "1.2.3" loses ".3" as its extension and gives (1, 2).
    const struct {
        const wchar_t* name;
        FrameOrigin origin;
    } cases[] = {
        {L"tank.spr.007.-3.40.tga", {-3, 40}}, {L"12.5.tga", {12, 5}},       {L"pic.tga", {0, 0}},
        {L"tank.spr.000.5.tga", {0, 5}},       {L"pic", {0, 0}},             {L"a.b.+7.x9.tga", {7, 0}},
        {L"my sprite.3.-1.2.TGA", {-1, 2}},    {L".tga", {0, 0}},            {L"1.2.3", {1, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(OriginFromFrameFileName(c.name), c.origin) << c.name;
}

TEST_F(SpriteDescriptionTest, ReadingBuildsTheStore) {
    WriteFrame("f.tga", 1, 1, {0xFF010203});
    // Section and key names match in any case, and blanks around keys and values are dropped. The
    // counts are above 16 bits on purpose: 65537 sprites become 1, so the single Sprite0 line is
    // enough.
    ASSERT_TRUE(Read("x.spr",
                     "[spritefileheader]\r\nheader = IRPS \r\n"
                     "[SPRITESET]\r\nNumSprites=65537\r\nNumSequences=1\r\nNumRotoSprites=1\r\nNumRotoFacings=70000\r\n"
                     "[sprites]\r\nsprite0=f.tga\r\n"
                     "[Sequence0]\r\nNumFrames=3\r\nFrame0=65536\r\nType=18\r\nMode=-1\r\nOrient=3\r\nFrame7=9\r\n"
                     "[RotoSprite0]\r\nNumFacings=2\r\nFacing1=4\r\n"
                     "[RotoSprite1]\r\nNumFacings=5\r\n"));
    const SpriteStore& store = TheSpriteStore();
    EXPECT_EQ(store.header.Header, kSprMagic);
    EXPECT_EQ(store.header.headerMarker, 1000);
    EXPECT_EQ(store.header.Version, 1u) << "a missing Version reads as 1";
    EXPECT_EQ(store.header.NumSprites, 1) << "65537 in 16 bits";
    EXPECT_EQ(store.header.NumRotoFacings, 70000 & 0xFFFF);
    ASSERT_EQ(store.sprites.size(), 1u);
    ASSERT_EQ(store.sequences.size(), 1u);
    const Sequence& sequence = store.sequences[0];
    EXPECT_EQ(sequence.frames, (std::vector<std::uint16_t>{0, 0, 0})) << "65536 in 16 bits, then missing keys";
    // Each field is cut to four bits before the flags are put together: Type 18 gives 2, Mode -1
    // gives 15 and Orient 3 stays, which makes 0x3F2. Frame7 lies past the 3 frames asked for and
    // leaves no trace.
    EXPECT_EQ(sequence.flags, 0x3F2);
    EXPECT_EQ(sequence.currentFrame, -1);
    ASSERT_EQ(store.rotoSprites.size(), 1u) << "sections past the counts are not read";
    EXPECT_EQ(store.rotoSprites[0].facings, (std::vector<std::uint16_t>{0, 4}));
    // Without the StmHeader and StmVersion keys the store holds no STM words.
    EXPECT_FALSE(store.stmWords);
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(SpriteDescriptionTest, DescriptionsThatAreNotSpriteDescriptionsFailQuietly) {
    WriteFrame("f.tga", 1, 1, {0xFF010203});
    // In turn: a header value in the wrong case, an empty one, none at all, a second sprite
    // without a line, and a sprite with an empty name. Unlike the header's key, its value must
    // match in case.
    const char* cases[] = {
        "[SpriteFileHeader]\r\nHeader=irps\r\n",
        "[SpriteFileHeader]\r\nHeader=\r\n",
        "[SpriteSet]\r\nNumSprites=0\r\n",
        "[SpriteFileHeader]\r\nHeader=IRPS\r\n[SpriteSet]\r\nNumSprites=2\r\n[Sprites]\r\nSprite0=f.tga\r\n",
        "[SpriteFileHeader]\r\nHeader=IRPS\r\n[SpriteSet]\r\nNumSprites=1\r\n[Sprites]\r\nSprite0=\r\n",
    };
    for (const char* text : cases) EXPECT_FALSE(Read("x.spr", text)) << text;
    FreeSpriteStore();
    // Set by hand because Read would create the description that has to be missing here.
    SetSpriteFileName(folder_.File("none.spr"));
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_FALSE(Shown(ReadSpriteDescription())) << "no description";
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Could not open none.spr.txt."}) << "a missing description is named";
}

TEST_F(SpriteDescriptionTest, FrameFilesThatCannotBeUsedAreNamed) {
    test::WriteFileBytes("eight.tga", test::TgaBytes(1, 1, 8, 0x20, {1}));
    const struct {
        const char* frame;
        std::wstring message;
    } cases[] = {
        {"missing.0.0.tga", L"Error loading file missing.0.0.tga."},
        // A frame file of a form Tarnwick can't read says so, as in every family.
        {"eight.tga", L"'eight.tga' is a true-colour TGA of 8 bits per pixel, which Tarnwick can't read: save it as a "
                      L"24- or 32-bit TGA or as a PNG."},
        {"../up.tga", L"The frame file name '../up.tga' in x.spr.txt is not a plain file name, so it was not read."},
        {"C:\\up.tga", L"The frame file name 'C:\\up.tga' in x.spr.txt is not a plain file name, so it was not read."},
    };
    for (const auto& c : cases) {
        // Messages pile up across the cases, so each one starts from an empty record.
        ui_.Clear();
        EXPECT_FALSE(Read("x.spr", std::string("[SpriteFileHeader]\r\nHeader=IRPS\r\n[SpriteSet]\r\nNumSprites=1\r\n"
                                               "[Sprites]\r\nSprite0=") +
                                       c.frame + "\r\n"));
        EXPECT_EQ(ui_.MessageTexts(), Texts{c.message});
        EXPECT_EQ(ui_.Messages().at(0).owner, MessageOwner::None);
    }
}

TEST_F(SpriteDescriptionTest, FramesAreCroppedWithTheirReferencePointKept) {
    constexpr std::uint32_t o = 0;
    constexpr std::uint32_t A = 0x01AABBCC;  // faint, but there
    constexpr std::uint32_t B = 0xFF112233;
    // Only A at column 1, row 1 and B at column 2, row 3 count, so the crop keeps columns 1-2 and
    // rows 1-3. That leaves 2 × 3 pixels, and the origin goes down by the one column and one row
    // cut off: (10, 20) becomes (9, 19).
    WriteFrame("margins.10.20.tga", 4, 4, {o, o, o, o, /**/ o, A, o, o, /**/ o, o, o, o, /**/ o, o, B, o});
    WriteFrame("clear.-1.-2.tga", 2, 1, {o, o});
    // The words are 0x801F and 0x7C00, one with bit 15 and one without; both must come out opaque.
    // A full 5-bit level of 31 becomes 31 × 8 = 0xF8.
    test::WriteFileBytes("sixteen.3.4.tga", test::TgaBytes(2, 1, 16, 0x20, {0x1F, 0x80, 0x00, 0x7C}));
    ASSERT_TRUE(Read("x.spr",
                     "[SpriteFileHeader]\r\nHeader=IRPS\r\n[SpriteSet]\r\nNumSprites=3\r\n[Sprites]\r\n"
                     "Sprite0=margins.10.20.tga\r\nSprite1=clear.-1.-2.tga\r\nSprite2=sixteen.3.4.tga\r\n"));
    const SpriteStore& store = TheSpriteStore();
    const Sprite& margins = store.sprites[0];
    EXPECT_EQ(margins.width, 2);
    EXPECT_EQ(margins.height, 3);
    EXPECT_EQ(margins.originX, 10 - 1);
    EXPECT_EQ(margins.originY, 20 - 1);
    EXPECT_EQ(margins.dataSize, 2u * 3 * 4);
    EXPECT_EQ(margins.bitsPerPixel, 32);
    EXPECT_EQ(PixelsOf(*margins.image), (std::vector<std::uint32_t>{A, o, o, o, o, B}));
    const Sprite& clear = store.sprites[1];
    EXPECT_EQ(clear.width, 2) << "a frame without any pixel to keep stays whole";
    EXPECT_EQ(clear.originX, -1);
    EXPECT_EQ(clear.originY, -2);
    const Sprite& sixteen = store.sprites[2];
    EXPECT_EQ(sixteen.bitsPerPixel, 32) << "16-bit frames become 32-bit, opaque";
    // Counts the pixels as held, 2 × 1 × 4 bytes, and not the 4 bytes they take in the frame file.
    EXPECT_EQ(sixteen.dataSize, 8u);
    EXPECT_EQ(sixteen.originX, 3);
    EXPECT_EQ(PixelsOf(*sixteen.image), (std::vector<std::uint32_t>{0xFF0000F8, 0xFFF80000}));
}

TEST_F(SpriteDescriptionTest, ASmallDescriptionCannotAskForMillionsOfFrames) {
    std::string text = "[SpriteFileHeader]\r\nHeader=IRPS\r\n[SpriteSet]\r\nNumSequences=3000\r\n";
    // Missing frame keys read as 0, so without a limit these counts alone would fill 3000 × 65535
    // entries, close to 200 million, from a text of less than 100 KB.
    for (int j = 0; j < 3000; ++j) text += "[Sequence" + std::to_string(j) + "]\r\nNumFrames=65535\r\n";
    EXPECT_FALSE(Read("x.spr", text));
    EXPECT_EQ(ui_.MessageTexts(),
              Texts{L"x.spr.txt asks for more frames and facings than a description of its size can list."});
}

}  // namespace
}  // namespace tarnwick
