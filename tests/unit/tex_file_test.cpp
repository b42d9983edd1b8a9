/*
 * Tests the code that turns a TEX file into TGA images plus a block in TEXDATA.TXT, and back.
 * Extract loads and checks the file, writes the images, then appends the block; rebuild finds the
 * block, reads the images it counts and writes the TEX file under the manifest's spelling of the
 * name. Problems are returned in a StepResult, not shown, and several tests check both the
 * returned and the displayed form. The module keeps its current file in shared state, which is why
 * the fixture resets it around each test.
 */
#include "vehicles/tex_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formats/checked_reader.h"
#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/text.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"
#include "tests/support/vehicle_fixtures.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::ErrorMessage;
using test::FolderListing;
using test::Bytes;
using test::ByteWriter;
using test::ReadFileBytes;
using test::ReadFileText;
using test::TexFixture;
using test::TexImageFixture;
using test::WriteFileBytes;
using test::WriteFileText;
using Texts = std::vector<std::wstring>;

TexFixture OneImageTexture() {
    TexFixture tex;
    tex.leadValue = 7;
    TexImageFixture image = test::PatternImage(5, 3, 4, 0x40);
    image.ax = 1;
    image.ay = 2;
    image.bx = -3;
    image.by = 4;
    tex.images = {image};
    return tex;
}

// Builds the expected name without calling TexImageFileName, so a fault in that function can't
// hide here. Index 5 of "tank" gives "tank_005.tga".
std::string ImageName(const std::string& base, int index) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%03d.tga", index);
    return base + suffix;
}

class TexFileTest : public testing::Test {
protected:
    void SetUp() override { ResetTexFile(); }
    void TearDown() override { ResetTexFile(); }
    // Whether a step of the module succeeded, once what it reports is shown as the family
    // operation that runs it shows it.
    static bool Shown(const StepResult& result) {
        ShowProblems(result);
        return result.succeeded;
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST(TexNamesTest, MemberKindsAndImageFileNames) {
    // A name counts when it has no dot or holds ".tex" in any letter case, even with more letters
    // behind it, as in "hull.texx". Names as short as "ab" must pass too.
    for (const wchar_t* name :
         {L"tank.tex", L"TANK.TEX", L"gun.Tex", L"hull", L"abc", L"ab", L"my.texture", L"hull.texx"}) {
        EXPECT_TRUE(IsTexMemberName(name)) << WideToUtf8(name);
    }
    for (const wchar_t* name : {L"turret.spr", L"a.b", L"notes.txt", L".te", L"x.tga"}) {
        EXPECT_FALSE(IsTexMemberName(name)) << WideToUtf8(name);
    }
    // The base is cut if the name ends in ".tex", and at the first such piece, so "camo.TEX.tex"
    // loses both. "my.texture" holds the letters but doesn't end in them and stays whole.
    EXPECT_EQ(TexImageFileName(L"tank.tex", 0), L"tank_000.tga");
    EXPECT_EQ(TexImageFileName(L"TANK.TEX", 16), L"TANK_016.tga");
    EXPECT_EQ(TexImageFileName(L"shadow", 0), L"shadow_000.tga");
    EXPECT_EQ(TexImageFileName(L"my.texture", 3), L"my.texture_003.tga") << "no .tex at the end: the whole name";
    EXPECT_EQ(TexImageFileName(L"camo.TEX.tex", 1), L"camo_001.tga") << "up to the first .tex";
}

TEST_F(TexFileTest, SeventeenImagesExtractAndRebuildByteForByte) {
    const TexFixture tex = test::SeventeenImageTexture();
    const Bytes original = test::TexBytes(tex);
    WriteFileBytes("tank.tex", original);
    ASSERT_TRUE(ExtractTexFile(L"tank.tex"));
    EXPECT_EQ(ReadFileText("TEXDATA.TXT"), test::TexManifestBlock("tank.tex", tex));
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const TexImageFixture& image = tex.images[static_cast<std::size_t>(i)];
        // The depth is worked out from the byte count: four bytes a pixel mean 32 bits, anything
        // else 16. A 5 by 3 image with 60 bytes is a 32-bit one, with 30 bytes a 16-bit one.
        const std::uint8_t depth = image.pixels.size() == image.width * image.height * 4 ? 32 : 16;
        EXPECT_EQ(ReadFileBytes(ImageName("tank", i)),
                  test::TgaBytes(static_cast<std::uint16_t>(image.width), static_cast<std::uint16_t>(image.height),
                                 depth, 0x20, image.pixels));
    }
    EXPECT_FALSE(fs::exists("tank_017.tga"));
    EXPECT_EQ(TheTexFile().currentTexName, L"tank.tex");

    fs::remove("tank.tex");
    ASSERT_TRUE(RebuildTexFile(L"tank.tex"));
    EXPECT_EQ(ReadFileBytes("tank.tex"), original);
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(TexFileTest, OneImageExtractsToOneTgaAndComesBackWithItsSlotsRepeated) {
    const TexFixture tex = OneImageTexture();
    const Bytes original = test::TexBytes(tex);
    WriteFileBytes("shadow", original);
    ASSERT_TRUE(ExtractTexFile(L"shadow"));
    EXPECT_EQ(ReadFileText("TEXDATA.TXT"), "shadow\r\n7\r\n1\r\n1, 2, -3, 4\r\n");
    EXPECT_EQ(FolderListing("."), (std::vector<std::string>{"TEXDATA.TXT", "shadow", "shadow_000.tga"}));

    fs::remove("shadow");
    ASSERT_TRUE(RebuildTexFile(L"shadow"));
    const Bytes rebuilt = ReadFileBytes("shadow");
    EXPECT_EQ(rebuilt, original);
    // Spelled out: every offset 0, and the file size 484 plus the one image's bytes.
    ASSERT_EQ(rebuilt.size(), 484u + 5 * 3 * 4);
    // The offset table starts at byte 416 and has 17 entries of 4 bytes: 17 × 4 = 68, which takes
    // it to 484, the end of the header. Zero in all 68 bytes means that every image slot points at
    // the same data.
    EXPECT_EQ(std::count(rebuilt.begin() + 416, rebuilt.begin() + 484, 0), 68);
    // The file size is stored low byte first from byte 4. 484 + 60 = 544 is 0x0220, so byte 4 is
    // 0x20 and byte 5 is 0x02.
    EXPECT_EQ(rebuilt[4] | rebuilt[5] << 8, 484 + 60);
}

TEST_F(TexFileTest, BlocksAreAppendedOnePerFile) {
    WriteFileBytes("TANK.TEX", test::TexBytes(test::SeventeenImageTexture()));
    WriteFileBytes("hull", test::TexBytes(OneImageTexture()));
    // Extract appends and doesn't clear what is there, so the manifest follows the order of the
    // calls. A caller that wants a fresh manifest has to delete the old one first.
    ASSERT_TRUE(ExtractTexFile(L"TANK.TEX"));
    ASSERT_TRUE(ExtractTexFile(L"hull"));
    EXPECT_EQ(ReadFileText("TEXDATA.TXT"), test::TexManifestBlock("TANK.TEX", test::SeventeenImageTexture()) +
                                               test::TexManifestBlock("hull", OneImageTexture()));
    EXPECT_TRUE(fs::exists("TANK_016.tga"));
    EXPECT_TRUE(fs::exists("hull_000.tga"));
    EXPECT_FALSE(fs::exists("hull_001.tga"));
}

TEST_F(TexFileTest, SixteenBitImagesStayAtTwoBytesAndThirtyTwoBitOnesAreCropped) {
    // A 6 × 7 image whose 3 left columns and 5 top rows are clear, and a 16-bit one of the same
    // size, which is never cropped.
    Bytes clearMargins;
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Opaque pixels are those with x from 3 to 5 and y 5 or 6, a block of 3 by 2 in the
            // bottom right corner. Each pixel stores its own x and y as colour, so the result
            // shows which ones were kept.
            const bool opaque = x >= 3 && y >= 5;
            clearMargins.insert(clearMargins.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9,
                                                     static_cast<std::uint8_t>(opaque ? 0xFF : 0)});
        }
    }
    TexFixture tex;
    tex.leadValue = -1;
    tex.images.assign(17, test::PatternImage(6, 7, 2, 3));
    for (TexImageFixture& image : tex.images) {
        image.ax = 10;
        image.ay = 20;
        image.bx = 30;
        image.by = 40;
    }
    WriteFileText("TEXDATA.TXT", test::TexManifestBlock("tank.tex", tex));
    WriteFileBytes("tank_000.tga", test::TgaBytes(6, 7, 32, 0x20, clearMargins));
    for (int i = 1; i < 17; ++i) {
        WriteFileBytes(ImageName("tank", i), test::TgaBytes(6, 7, 16, 0x20, tex.images[1].pixels));
    }
    ASSERT_TRUE(RebuildTexFile(L"tank.tex"));

    TexFixture expected = tex;
    expected.images[0].width = 3;
    expected.images[0].height = 2;
    expected.images[0].pixels.clear();
    for (int y = 5; y < 7; ++y) {
        for (int x = 3; x < 6; ++x) {
            expected.images[0].pixels.insert(expected.images[0].pixels.end(),
                                             {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9, 0xFF});
        }
    }
    // Cutting 3 columns on the left and 5 rows at the top moves the image's corner, so both points
    // shift by the same amount: 10 - 3 = 7, 20 - 5 = 15, 30 - 3 = 27, 40 - 5 = 35.
    expected.images[0].ax = 7;
    expected.images[0].ay = 15;
    expected.images[0].bx = 27;
    expected.images[0].by = 35;
    EXPECT_EQ(ReadFileBytes("tank.tex"), test::TexBytes(expected));
}

TEST_F(TexFileTest, TheBlockIsFoundIgnoringCaseAndOneEmptyLineBeforeEachNumberIsSkipped) {
    const TexFixture tex = OneImageTexture();
    // The image name is formed from the manifest's spelling "Hull.TEX", not from the "hull.tex"
    // asked for; on a file system that tells letter case apart, a file called "hull_000.tga" would
    // not be found.
    WriteFileBytes("Hull_000.tga", test::TgaBytes(5, 3, 32, 0x20, tex.images[0].pixels));
    WriteFileText("TEXDATA.TXT", test::TexManifestBlock("other.tex", test::SeventeenImageTexture()) +
                                     "Hull.TEX\r\n\r\n7\r\n\r\n1\r\n1, 2, -3, 4\r\n");
    ASSERT_TRUE(RebuildTexFile(L"hull.tex"));
    EXPECT_EQ(TheTexFile().currentTexName, L"Hull.TEX");
    const std::vector<std::string> names = FolderListing(".");
    EXPECT_NE(std::find(names.begin(), names.end(), "Hull.TEX"), names.end()) << "written as the manifest spells it";
    EXPECT_EQ(ReadFileBytes("Hull.TEX"), test::TexBytes(tex));
}

TEST_F(TexFileTest, PointsLinesReadTheWayEveryManifestLineIsSplit) {
    TexFixture tex = OneImageTexture();
    WriteFileBytes("t_000.tga", test::TgaBytes(5, 3, 32, 0x20, tex.images[0].pixels));
    WriteFileText("TEXDATA.TXT", "t.tex\r\n7\r\n1\r\n  1,2 , -3\r\n");
    ASSERT_TRUE(RebuildTexFile(L"t.tex"));
    tex.images[0].by = 0;  // a missing fourth number reads as 0
    EXPECT_EQ(ReadFileBytes("t.tex"), test::TexBytes(tex));

    // Fewer than three numbers abandon the command, as a manifest line that ends too early
    // does everywhere; the TEX file stays.
    WriteFileText("TEXDATA.TXT", "t.tex\r\n7\r\n1\r\n1, 2\r\n");
    // This fault comes out as an exception and not as a failed StepResult, so checking the result
    // alone doesn't catch it.
    EXPECT_THROW(RebuildTexFile(L"t.tex"), InvalidArgumentError);
    EXPECT_EQ(ReadFileBytes("t.tex"), test::TexBytes(tex));
}

TEST_F(TexFileTest, AFailedRebuildLeavesTheTexFileAsItWas) {
    const TexFixture tex = OneImageTexture();
    const std::string block = test::TexManifestBlock("tank.tex", tex);
    struct Case {
        const char* what;
        std::string manifest;
        bool withTga;
        Texts messages;
    };
    // Two cases expect no message: a manifest that ends inside the block fails without a word.
    // Counts other than 1 and 17 are refused before the points lines matter, so the count of 18
    // needs none in its text. The last message says "TANK.tex" because it takes the manifest's
    // spelling, not the caller's.
    const Case cases[] = {
        {"no block for the name", test::TexManifestBlock("other.tex", tex), true,
         {L"TEXDATA.TXT has no block for tank.tex."}},
        {"the manifest ends in the block", "tank.tex\r\n7\r\n", true, {}},
        {"a missing points line", "tank.tex\r\n7\r\n1\r\n", true, {}},
        {"a missing TGA file", block, false, {ErrorMessage(2, L"opening file 'tank_000.tga'")}},
        {"a count of 0",
         "tank.tex\r\n7\r\n0\r\n",
         true,
         {L"TEXDATA.TXT gives tank.tex 0 images, but a TEX file holds 1 or 17."}},
        {"a count of 2",
         "tank.tex\r\n7\r\n2\r\n0,0,0,0\r\n0,0,0,0\r\n",
         true,
         {L"TEXDATA.TXT gives tank.tex 2 images, but a TEX file holds 1 or 17."}},
        {"a count of 18",
         "TANK.tex\r\n7\r\n18\r\n",
         true,
         {L"TEXDATA.TXT gives TANK.tex 18 images, but a TEX file holds 1 or 17."}},
    };
    const Bytes old = ByteWriter().Ascii("the old TEX file").Data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.Clear();
        fs::remove("tank_000.tga");
        if (c.withTga) WriteFileBytes("tank_000.tga", test::TgaBytes(5, 3, 32, 0x20, tex.images[0].pixels));
        WriteFileText("TEXDATA.TXT", c.manifest);
        WriteFileBytes("tank.tex", old);
        EXPECT_FALSE(Shown(RebuildTexFile(L"tank.tex")));
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
        EXPECT_EQ(ReadFileBytes("tank.tex"), old);
        const std::vector<std::string> expected =
            c.withTga ? std::vector<std::string>{"TEXDATA.TXT", "tank.tex", "tank_000.tga"}
                      : std::vector<std::string>{"TEXDATA.TXT", "tank.tex"};
        EXPECT_EQ(FolderListing("."), expected) << "no temporary file left";
    }

    ui_.Clear();
    fs::remove("TEXDATA.TXT");
    EXPECT_FALSE(Shown(RebuildTexFile(L"tank.tex"))) << "no manifest";
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Could not open TEXDATA.TXT."});
    ui_.Clear();

    // A read-only TEX file is not replaced.
    WriteFileText("TEXDATA.TXT", block);
    WriteFileBytes("tank_000.tga", test::TgaBytes(5, 3, 32, 0x20, tex.images[0].pixels));
    fs::permissions("tank.tex", fs::perms::owner_read);
    EXPECT_FALSE(Shown(RebuildTexFile(L"tank.tex")));
    fs::permissions("tank.tex", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFileBytes("tank.tex"), old);
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Could not create new TEX file tank.tex. Is the original open or read-only?"});
}

// One pass over the manifest finds every block asked for, in whatever order they lie and are
// asked: the first line that is the name ignoring letter case, as a reading from the top finds.
TEST_F(TexFileTest, ARebuildSaysWhyItsImageCantBeReadBeforeAnythingElse) {
    const TexFixture tex = OneImageTexture();
    Bytes mapped = test::TgaBytes(5, 3, 32, 0x20, tex.images[0].pixels);
    mapped[2] = 1;  // a colour-mapped image type, with no colour map
    const std::wstring refusal = L"'tank_000.tga' is a colour-mapped TGA without a colour map, which Tarnwick can't "
                                 L"read: save it as a 24- or 32-bit TGA or as a PNG.";
    // With a read-only TEX file the rebuild has two reasons to fail. Both cases expect just the
    // refusal of the image, which shows that the images are read before the output file is
    // created.
    const struct {
        const char* what;
        bool readOnly;
        bool rebuilt;
        Texts messages;
    } cases[] = {
        {"the TEX file writable", false, false, {refusal}},
        {"the TEX file read-only", true, false, {refusal}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.Clear();
        WriteFileText("TEXDATA.TXT", test::TexManifestBlock("tank.tex", tex));
        WriteFileBytes("tank_000.tga", mapped);
        WriteFileBytes("tank.tex", ByteWriter().Ascii("the old TEX file").Data());
        if (c.readOnly) fs::permissions("tank.tex", fs::perms::owner_read);
        const StepResult rebuilt = RebuildTexFile(L"tank.tex");
        fs::permissions("tank.tex", fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(ui_.Events().empty()) << "the rebuild tells, and whoever ran it shows";
        EXPECT_EQ(Shown(rebuilt), c.rebuilt);
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
    }
}

TEST_F(TexFileTest, TheManifestFindsEachBlockWhereAReadingFromTheTopWould) {
    // Two lines match "a.tex" without regard to letter case, "A.TEX" and "a.tex"; the upper one
    // counts, which shows in the line after it reading 2, not 3. The file ends without a line
    // break, and its last line must still be read.
    WriteFileText("TEXDATA.TXT", "b.tex\r\n1\r\nA.TEX\r\n2\r\na.tex\r\n3\r\nlast\r\n4");
    // The manifest is told beforehand which names will be sought. "d.tex" is among them but isn't
    // in the file, while "c.tex" in the cases below is in neither; both must come back as not
    // found.
    TexManifest manifest({L"a.tex", L"b.tex", L"LAST", L"d.tex"});
    ASSERT_TRUE(manifest.Open());
    struct Case {
        const wchar_t* name;
        const char* nameLine;  // null: no block
        const char* next;
    };
    // The order is not the file's: a.tex comes first although b.tex lies above it, so a seek must
    // be able to go backwards, and a name can be sought twice.
    const Case cases[] = {
        {L"a.tex", "A.TEX", "2"}, {L"B.TEX", "b.tex", "1"}, {L"last", "last", "4"},
        {L"a.TEX", "A.TEX", "2"}, {L"d.tex", nullptr, ""},  {L"c.tex", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        std::string line;
        EXPECT_EQ(manifest.SeekToBlock(c.name, line), c.nameLine != nullptr);
        if (c.nameLine == nullptr) continue;
        EXPECT_EQ(line, c.nameLine);
        // After a seek the file stands on the line below the name, where a caller goes on reading
        // the block.
        ASSERT_TRUE(manifest.File().ReadLine(line));
        EXPECT_EQ(line, c.next);
    }
    EXPECT_TRUE(ui_.Events().empty());
}

// A header whose values don't fit the file, with one fault each.
TEST_F(TexFileTest, ALoadRefusesWhatTheHeaderCannotDescribe) {
    const Bytes valid = test::TexBytes(test::SeventeenImageTexture());
    // Copies the valid file and overwrites four bytes at the given position, low byte first, so
    // that a case gets a single wrong field. 300 becomes 0x2C, 0x01, 0x00, 0x00.
    const auto withWord = [&](std::size_t at, std::uint32_t value) {
        Bytes bytes = valid;
        for (int b = 0; b < 4; ++b)
            bytes[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
        return bytes;
    };
    // Each image has a width and a height of 4 bytes, so image 3's width is at 280 + 8 × 3 = 304
    // and image 2's height at 280 + 8 × 2 + 4 = 300. The 17 pairs take 136 bytes and end at 416,
    // where the offsets begin.
    const std::size_t sizes = 280;
    const std::size_t offsets = 416;
    Bytes hugeOneImage = test::TexBytes(OneImageTexture());
    // One image of 40000 × 26000 at 32 bits: four gigabytes claimed by a file of a few bytes.
    for (const auto& [at, value] :
         {std::pair<std::size_t, std::uint32_t>{4, 484 + 4160000000u}, {280, 40000}, {284, 26000}}) {
        // 40000 × 26000 × 4 = 4,160,000,000 bytes, and with the 484 of the header the size still
        // fits an unsigned 32-bit field. The header thus agrees with itself, and the load has to
        // compare it with the real length of the file.
        for (int b = 0; b < 4; ++b)
            hugeOneImage[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    struct Case {
        const char* what;
        Bytes file;
        std::wstring message;
    };
    // The text file is 600 bytes long to get past the length check; four letters "a" read as
    // 0x61616161 = 1633771873. A TGA file stores width and height in 16 bits, so 65536 is the
    // first value too large. With a file size of 484 + 10, the last image would start behind the
    // end of the file.
    const Case cases[] = {
        {"shorter than the header", Bytes(valid.begin(), valid.begin() + 483),
         L"shadow is not a TEX file: it is shorter than a TEX header."},
        {"a text file", Bytes(600, 'a'),
         L"shadow is not a TEX file: image 0 of 1633771873 by 1633771873 pixels is larger than a TGA file can hold."},
        {"offsets running backwards", withWord(offsets + 4 * 5, 1),
         L"shadow is not a TEX file: the image offsets and the file size in its header do not add up."},
        {"a file size below the last offset", withWord(4, 484 + 10),
         L"shadow is not a TEX file: the image offsets and the file size in its header do not add up."},
        {"a one-image file size below the header",
         [&] {
             Bytes one = test::TexBytes(OneImageTexture());
             one[4] = 100;
             one[5] = 0;
             return one;
         }(),
         L"shadow is not a TEX file: the image offsets and the file size in its header do not add up."},
        {"an image wider than a TGA file", withWord(sizes + 8 * 3, 65536),
         L"shadow is not a TEX file: image 3 of 65536 by 4 pixels is larger than a TGA file can hold."},
        {"an image with too few bytes", withWord(sizes + 8 * 2 + 4, 300),
         L"shadow is not a TEX file: image 2 holds fewer bytes than its 4 by 300 pixels need."},
        {"pixels ending early", Bytes(valid.begin(), valid.end() - 1),
         L"shadow is not a whole TEX file: it ends before the pixels of image 16."},
        {"four gigabytes claimed", hugeOneImage,
         L"shadow is not a whole TEX file: it ends before the pixels of image 0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.Clear();
        WriteFileBytes("shadow", c.file);
        const StepResult loaded = LoadTexFile(L"shadow");
        EXPECT_FALSE(loaded.succeeded);
        ASSERT_EQ(loaded.problems.size(), 1u);
        EXPECT_EQ(loaded.problems[0].text, c.message);
        EXPECT_TRUE(ui_.Events().empty()) << "the load reports, the family operation shows";
        EXPECT_FALSE(Shown(ExtractTexFile(L"shadow")));
        EXPECT_EQ(ui_.MessageTexts(), Texts{c.message});
        EXPECT_EQ(FolderListing("."), std::vector<std::string>{"shadow"}) << "neither a block nor an image written";
    }
}

// The preview reads one image of a member where it lies, with the load's checks, and leaves the
// module's state to the extract and rebuild.
TEST_F(TexFileTest, OneImageIsReadAsTheLoadReadsItWithoutTouchingTheModule) {
    const TexFixture tex = test::SeventeenImageTexture();
    // The TEX data starts at byte 37, so a read that counted its offsets from the start of the
    // archive instead of the member would get wrong bytes.
    const Bytes prefix(37, 0xEE);
    WriteFileBytes("Vehicles.azp", ByteWriter().Append(prefix).Append(test::TexBytes(tex)).Data());
    BinaryFile file;
    ASSERT_TRUE(file.OpenForReading(L"Vehicles.azp"));
    CheckedReader member(file, prefix.size(), test::TexBytes(tex).size());
    // One reader serves all 17 reads, so each has to find its position itself, without relying on
    // where the last one stopped.
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const TexImageFixture& expected = tex.images[static_cast<std::size_t>(i)];
        TgaImage image;
        ASSERT_TRUE(ReadTexImage(L"tank.tex", member, i, image));
        EXPECT_EQ(image.width, expected.width);
        EXPECT_EQ(image.height, expected.height);
        EXPECT_EQ(image.bitsPerPixel, expected.pixels.size() == std::size_t{expected.width} * expected.height * 4 ? 32 : 16);
        EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + expected.pixels.size()), expected.pixels);
    }
    EXPECT_TRUE(TheTexFile().currentTexName.empty());
    EXPECT_TRUE(std::none_of(TheTexFile().images.begin(), TheTexFile().images.end(), [](const auto& i) { return i != nullptr; }));

    // No such image: nothing to say. No TEX file: why, as a load says it.
    const Bytes seventeen = test::TexBytes(tex);
    struct Case {
        const char* what;
        Bytes file;
        int index;
        const wchar_t* problem;  // null: fails without a word
    };
    // Image 0 is whole in the file whose last byte is cut, yet it is refused: the check covers the
    // whole file, not just the image asked for.
    const Case cases[] = {
        {"image 1 of a one-image file", test::TexBytes(OneImageTexture()), 1, nullptr},
        {"image 17", seventeen, 17, nullptr},
        {"image -1", seventeen, -1, nullptr},
        {"a later image ending early", Bytes(seventeen.begin(), seventeen.end() - 1), 0,
         L"shadow is not a whole TEX file: it ends before the pixels of image 16."},
        {"text", Bytes(100, 'a'), 0, L"shadow is not a TEX file: it is shorter than a TEX header."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("shadow", c.file);
        BinaryFile opened;
        ASSERT_TRUE(opened.OpenForReading(L"shadow"));
        CheckedReader whole(opened);
        TgaImage image;
        const StepResult read = ReadTexImage(L"shadow", whole, c.index, image);
        EXPECT_FALSE(read);
        EXPECT_FALSE(image.pixels);
        if (c.problem == nullptr) {
            EXPECT_TRUE(read.problems.empty());
        } else {
            ASSERT_EQ(read.problems.size(), 1u);
            EXPECT_EQ(read.problems[0].text, c.problem);
        }
    }
    EXPECT_TRUE(ui_.Events().empty());
}

// Every prefix of a valid file is refused without reading outside it (the sanitizers watch).
TEST_F(TexFileTest, EveryTruncationIsRefused) {
    TexFixture small;
    // Images of one pixel keep the file small, as the loop below writes it once for every length.
    // Even indexes take 2 bytes and odd ones 4, so the pixels come to 9 × 2 + 8 × 4 = 50 bytes and
    // both depths get cut somewhere.
    for (int i = 0; i < 17; ++i) small.images.push_back(test::PatternImage(1, 1, i % 2 == 0 ? 2 : 4, 1));
    const Bytes valid = test::TexBytes(small);
    // Length 0 is included, so an empty file is refused too; the full length is left out and
    // tested after the loop, where loading must succeed.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        WriteFileBytes("cut.tex", Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)));
        const StepResult loaded = LoadTexFile(L"cut.tex");
        ASSERT_FALSE(loaded.succeeded) << length;
        EXPECT_EQ(loaded.problems.size(), 1u) << length << ": a cut file is no TEX file, and says so once";
    }
    WriteFileBytes("cut.tex", valid);
    EXPECT_TRUE(LoadTexFile(L"cut.tex").succeeded);
    const StepResult missing = LoadTexFile(L"missing.tex");
    EXPECT_FALSE(missing.succeeded);
    EXPECT_TRUE(missing.problems.empty()) << "a file that isn't there is no damaged TEX file";
}

TEST_F(TexFileTest, AnImageThatCannotBeWrittenFailsTheExtractBeforeItsBlock) {
    WriteFileBytes("tank.tex", test::TexBytes(test::SeventeenImageTexture()));
    // A folder of that name makes the sixth image impossible to create. The block is appended
    // after the images, so no TEXDATA.TXT exists yet at the failure.
    fs::create_directory("tank_005.tga");
    EXPECT_FALSE(Shown(ExtractTexFile(L"tank.tex")));
    EXPECT_FALSE(fs::exists("TEXDATA.TXT"));
    fs::remove("tank_005.tga");
    fs::create_directory("TEXDATA.TXT");
    EXPECT_FALSE(Shown(ExtractTexFile(L"tank.tex"))) << "no manifest to append to";
    EXPECT_EQ(ui_.MessageTexts(), (Texts{ErrorMessage(5, L"creating file 'tank_005.tga'"), L"Could not create TEXDATA.TXT."}));
}

}  // namespace
}  // namespace tarnwick
