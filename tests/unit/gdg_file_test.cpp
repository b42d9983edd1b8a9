/*
 * Runs gadget banks through load, extract and rebuild in a temporary folder, and compares the
 * files written with bytes built by the fixtures. A load fills the one shared directory behind
 * TheGadgetBank(). Extract turns that directory into GDGDATA.TXT and TGA files, and rebuild packs
 * those back into a bank and replaces the directory. Extract needs a load first, while rebuild
 * also works without one and then writes ScrnGadg.gdg. Messages go to a recorder, so a test that
 * expects a refusal can tell a silent one from one that explains itself.
 */
#include "gadgets/gdg_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_error.h"
#include "platform/text.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/gadget_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::FolderListing;
using test::ByteWriter;
using test::Bytes;
using test::GadgetFixture;
using test::GadgetImageFixture;
using test::GdgBankBytes;
using test::ReadFileBytes;
using test::ReadFileText;
using test::WriteFileBytes;
using test::WriteFileText;
using Texts = std::vector<std::wstring>;

// The three gadgets differ on purpose: one mixes 32-bit and 16-bit images, one has no images and a
// negative value, and one has a space in its name and a value that uses all four bytes.
const std::vector<GadgetFixture> kGadgets = {
    {"button", 7, {test::ThirtyTwoBitImage(3, 2, 1), test::ThirtyTwoBitImage(3, 2, 50), test::SixteenBitImage(4, 1, 9)}},
    {"empty", -1, {}},
    {"Slider Knob", 0x12345678, {test::SixteenBitImage(2, 3, 4)}},
};

// Names of the files in the current folder.
class GdgFileTest : public testing::Test {
protected:
    // The directory outlives a test, so it is emptied on both sides. A bank left over would let an
    // extract succeed with nothing loaded, and would send a rebuild to that bank's path instead of
    // ScrnGadg.gdg.
    void SetUp() override { ResetGadgetBank(); }
    void TearDown() override { ResetGadgetBank(); }

    // A failed ASSERT in a helper ends only the helper, so the test that called it runs on and may
    // report further failures that follow from the first.
    void LoadBank(const Bytes& bytes) {
        WriteFileBytes("bank.gdg", bytes);
        ASSERT_TRUE(LoadGdgFile(folder_.File("bank.gdg")));
    }

    // Loads a bank of `gadgets`, extracts it, and clears what the extract showed.
    void ExtractBank(const std::vector<GadgetFixture>& gadgets, std::int32_t bankValue = 0) {
        LoadBank(GdgBankBytes(gadgets, bankValue));
        ASSERT_TRUE(Shown(ExtractGdgFile()));
        // An extract that succeeds must have shown no message. This also leaves the recorder
        // empty, so what a test reads from it later comes from the steps after this one.
        ASSERT_TRUE(ui_.Events().empty());
    }

    // While this object lives its folder is the current one, which is why files written by bare
    // name are found again through folder_.File() and why "." lists them.
    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(GdgFileTest, LoadReadsHeaderAndDirectoryWhateverTheMagic) {
    LoadBank(GdgBankBytes(kGadgets, -5, "XYZW"));
    const GadgetBank& bank = TheGadgetBank();
    EXPECT_EQ(bank.bankValue, -5);
    ASSERT_EQ(bank.entries.size(), 3u);
    EXPECT_EQ(GadgetName(bank.entries[2]), "Slider Knob");
    EXPECT_EQ(bank.entries[2].gadgetValue, 0x12345678);
    EXPECT_EQ(bank.entries[0].numImages, 3u);
    // The header takes 12 bytes and each directory entry 44, so the first gadget's block starts at
    // 12 + 3 × 44 = 144.
    EXPECT_EQ(bank.entries[0].tableOffset, 12u + 3 * 44);
    // The button's block holds three 16-byte records and 24 + 24 + 8 bytes of pixels, 104 in all,
    // so both offsets are 144 + 104 = 248.
    EXPECT_EQ(bank.entries[1].tableOffset, bank.entries[2].tableOffset) << "a gadget without images has no block";
    EXPECT_EQ(bank.packedFilePath, folder_.File("bank.gdg"));
    // The manifest is looked for beside the bank that was loaded.
    EXPECT_EQ(bank.manifestPath, folder_.File("GDGDATA.TXT"));
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(GdgFileTest, LoadRefusesFilesWithoutADirectoryItHolds) {
    // A whole valid bank follows the two bad headers below, so they are refused for their count
    // and not because the file is short.
    const Bytes valid = GdgBankBytes(kGadgets);
    ByteWriter none;
    none.Ascii("GADG").U32(0).U32(0).Append(valid);
    ByteWriter huge;
    // Taken as a signed number this count would be -1 and would pass a plain upper limit.
    huge.Ascii("GADG").U32(0).U32(0xFFFFFFFF).Append(valid);
    // The cut directory is one byte short: 12 + 2 × 44 + 43 = 143 of the 144 bytes that three
    // entries need. The short header has 10 of its 12 bytes.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {{"no gadgets", none.Data()},
                 {"count larger than the file", huge.Data()},
                 {"short header", Bytes(valid.begin(), valid.begin() + 10)},
                 {"directory cut short", Bytes(valid.begin(), valid.begin() + 12 + 2 * 44 + 43)},
                 {"empty file", {}}};
    for (const auto& c : cases) {
        WriteFileBytes("bad.gdg", c.bytes);
        EXPECT_FALSE(LoadGdgFile(folder_.File("bad.gdg"))) << c.what;
    }
    EXPECT_FALSE(LoadGdgFile(L""));
    EXPECT_FALSE(LoadGdgFile(folder_.File("missing.gdg")));
    // A refused load reports only through its return value; showing a message is left to the
    // caller.
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_TRUE(TheGadgetBank().entries.empty());
}

TEST_F(GdgFileTest, ExtractWritesTheManifestAndATgaPerImage) {
    ExtractBank(kGadgets, -42);
    // The manifest holds the bank's value, the number of gadgets, then a value, a tab and a name
    // for each. Values are signed decimals, so 0x12345678 appears as 305419896.
    EXPECT_EQ(ReadFileText("GDGDATA.TXT"), "-42\r\n3\r\n7\tbutton\r\n-1\tempty\r\n305419896\tSlider Knob\r\n");
    // Checks the fixture against the same text, since another test feeds GdgManifestText to a
    // rebuild.
    EXPECT_EQ(ReadFileText("GDGDATA.TXT"), test::GdgManifestText(kGadgets, -42));
    EXPECT_EQ(ReadFileBytes("button_000.tga"), test::GadgetImageTgaBytes(kGadgets[0].images[0]));
    EXPECT_EQ(ReadFileBytes("button_001.tga"), test::GadgetImageTgaBytes(kGadgets[0].images[1]));
    // Byte 16 of a TGA header is the number of bits per pixel.
    EXPECT_EQ(ReadFileBytes("button_002.tga")[16], 16) << "width × height × 2 bytes: 16-bit";
    EXPECT_EQ(ReadFileBytes("button_002.tga"), test::GadgetImageTgaBytes(kGadgets[0].images[2]));
    EXPECT_EQ(ReadFileBytes("Slider Knob_000.tga"), test::GadgetImageTgaBytes(kGadgets[2].images[0]));
    // The full listing also shows that the gadget without images gets no file. Capitals come first
    // because the names are sorted by their bytes.
    EXPECT_EQ(FolderListing("."), (std::vector<std::string>{"GDGDATA.TXT", "Slider Knob_000.tga", "bank.gdg",
                                                        "button_000.tga", "button_001.tga", "button_002.tga"}));
}

TEST_F(GdgFileTest, ImagesNotOfTwoBytesAPixelAreThirtyTwoBit) {
    // 3 bytes a pixel: read as 32-bit, which needs more than there is.
    const GadgetFixture odd{"odd", 0, {{2, 2, test::RampBytes(2 * 2 * 4 + 3, 1)}}};
    LoadBank(GdgBankBytes({odd}));
    ASSERT_TRUE(Shown(ExtractGdgFile()));
    // The image has 19 bytes. That is not 2 × 2 × 2 = 8, so it counts as 32-bit, which needs 16;
    // the 3 bytes left over are not written.
    const Bytes pixels(odd.images[0].pixels.begin(), odd.images[0].pixels.end() - 3);
    EXPECT_EQ(ReadFileBytes("odd_000.tga"), test::TgaBytes(2, 2, 32, 0x20, pixels));
}

TEST_F(GdgFileTest, ExtractThenRebuildGivesBackTheBankWithItsMagic) {
    const Bytes original = GdgBankBytes(kGadgets, -42);
    LoadBank(GdgBankBytes(kGadgets, -42, "junk"));
    ASSERT_TRUE(Shown(ExtractGdgFile()));
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_EQ(ReadFileBytes("bank.gdg"), original) << "the bytes a load ignores are written as GADG";
    // A rebuild also replaces the directory in memory, so its offsets fit the file just written
    // without another load.
    EXPECT_EQ(TheGadgetBank().entries[2].tableOffset, test::GadgetTableOffset(kGadgets, 2));
}

TEST_F(GdgFileTest, RebuildRenumbersTheImagesLeft) {
    ExtractBank(kGadgets);
    fs::remove("button_001.tga");
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    std::vector<GadgetFixture> expected = kGadgets;
    expected[0].images.erase(expected[0].images.begin() + 1);
    EXPECT_EQ(ReadFileBytes("bank.gdg"), GdgBankBytes(expected));
    EXPECT_EQ(TheGadgetBank().entries[0].numImages, 2u);
}

TEST_F(GdgFileTest, RebuildTakesAGadgetsFilesInNameOrderIgnoringCase) {
    const std::vector<GadgetImageFixture> images = {test::SixteenBitImage(1, 1, 1), test::SixteenBitImage(1, 1, 2),
                                                    test::SixteenBitImage(1, 1, 3), test::SixteenBitImage(1, 1, 4)};
    // Sorted by their bytes these would be B, a, c; ignoring case a, B, c.
    WriteFileBytes("icon_00a.tga", test::GadgetImageTgaBytes(images[0]));
    WriteFileBytes("ICON_00B.tga", test::GadgetImageTgaBytes(images[1]));
    // Gadget name and extension are matched without regard to case as well, or this file and the
    // one before it would be left out.
    WriteFileBytes("Icon_00c.TGA", test::GadgetImageTgaBytes(images[2]));
    // Four characters after the underscore are accepted here because they are digits;
    // icon_abcd.tga below has four letters and is passed over. Three characters may include
    // letters.
    WriteFileBytes("icon_1000.tga", test::GadgetImageTgaBytes(images[3]));
    // Not the gadget's: another name, two or four characters, another extension.
    for (const char* other : {"icons_000.tga", "icon_00.tga", "icon_0000x.tga", "icon_000.tga.bak", "icon_abcd.tga"}) {
        // A stray file taken by mistake would add an image and change the bank compared below.
        WriteFileBytes(other, test::GadgetImageTgaBytes(images[0]));
    }
    WriteFileText("GDGDATA.TXT", "0\r\n1\r\n3\ticon\r\n");
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    EXPECT_EQ(ReadFileBytes("ScrnGadg.gdg"), GdgBankBytes({{"icon", 3, images}}));
}

TEST_F(GdgFileTest, RebuildStoresTgaFilesTopDownAnd24BitAs32) {
    // Descriptor 0x00 means that the bottom row comes first, so bytes 7 to 12 are the top row. The
    // stored image starts with them, and each pixel gains an alpha of 255.
    const Bytes bottomUp = {1, 2, 3, 4, 5, 6, /* top: */ 7, 8, 9, 10, 11, 12};
    WriteFileBytes("rgb_000.tga", test::TgaBytes(2, 2, 24, 0x00, bottomUp));
    WriteFileText("GDGDATA.TXT", "0\r\n1\r\n0\trgb\r\n");
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    const GadgetImageFixture stored{2, 2, {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}};
    EXPECT_EQ(ReadFileBytes("ScrnGadg.gdg"), GdgBankBytes({{"rgb", 0, {stored}}}));
}

TEST_F(GdgFileTest, RebuildReadsValueAndNameFromEachLine) {
    // Spaces before the number are skipped, and text that is no number counts as 0. A run of tabs
    // separates like a single one, and a tab after the name ends it. Spaces inside and after the
    // name are kept, and so is a byte that is not valid UTF-8.
    const struct {
        const char* line;
        std::int32_t value;
        std::string name;
    } cases[] = {
        {"7\tbutton", 7, "button"},
        {"  -12\tname with  spaces ", -12, "name with  spaces "},
        {"x\tnot a number", 0, "not a number"},
        {"5\t\tafter two tabs\tand more", 5, "after two tabs"},
        {"3\tCaf\xE9", 3, "Caf\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFileText("GDGDATA.TXT", std::string("0\r\n1\r\n") + c.line + "\r\n");
        ASSERT_TRUE(Shown(RebuildGdgFile()));
        // A gadget with no image files is no error: it is written with an empty image list.
        EXPECT_EQ(ReadFileBytes("ScrnGadg.gdg"), GdgBankBytes({{c.name, c.value, {}}}));
    }
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(GdgFileTest, AnEmptyGadgetLineIsAnInvalidArgument) {
    const Bytes original = GdgBankBytes(kGadgets);
    ExtractBank(kGadgets);
    const std::vector<std::string> extracted = FolderListing(".");
    WriteFileText("GDGDATA.TXT", "0\r\n2\r\n7\tbutton\r\n\r\n");
    // A line with neither value nor name throws instead of returning false, so a caller that only
    // tests the result doesn't handle this case. The checks below show that it throws without
    // touching the old bank or leaving a file behind.
    EXPECT_THROW(Shown(RebuildGdgFile()), InvalidArgumentError);
    EXPECT_EQ(ReadFileBytes("bank.gdg"), original);
    EXPECT_EQ(FolderListing("."), extracted);
}

TEST_F(GdgFileTest, GadgetCountsOutsideOneTo32766FailWithoutAMessage) {
    const Bytes original = GdgBankBytes(kGadgets);
    LoadBank(original);
    // Text that is no number, and an empty line, are refused just like a count of 0.
    for (const char* count : {"0", "32767", "-1", "abc", ""}) {
        WriteFileText("GDGDATA.TXT", std::string("0\r\n") + count + "\r\n0\tbutton\r\n");
        EXPECT_FALSE(Shown(RebuildGdgFile())) << count;
    }
    WriteFileText("GDGDATA.TXT", "5\r\n");
    EXPECT_FALSE(Shown(RebuildGdgFile())) << "no count line";
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_EQ(ReadFileBytes("bank.gdg"), original);
    // The bank file is unchanged but its directory is gone from memory, so images can't be read
    // again until a load or a rebuild succeeds.
    EXPECT_TRUE(TheGadgetBank().entries.empty()) << "a failed rebuild holds no directory";

    std::string manifest = "0\r\n32766\r\n";
    for (int i = 0; i < 32766; ++i) manifest += "0\tg" + std::to_string(i) + "\r\n";
    WriteFileText("GDGDATA.TXT", manifest);
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    EXPECT_EQ(TheGadgetBank().entries.size(), 32766u);
    // The path survives the failed rebuilds above, so this one still writes bank.gdg. Without
    // images the file is header and directory alone: 12 + 44 × 32766 = 1441716 bytes.
    EXPECT_EQ(fs::file_size("bank.gdg"), 12u + 44u * 32766);
    // Without any image blocks, even the last gadget's offset is the end of the file.
    EXPECT_EQ(TheGadgetBank().entries[32765].tableOffset, 12u + 44u * 32766);
}

TEST_F(GdgFileTest, NamesFillingTheFieldRoundTripAndLongerOnesFail) {
    const std::string full(31, 'n');
    const GadgetImageFixture image = test::SixteenBitImage(1, 1, 1);
    ExtractBank({{full, 1, {image}}});
    EXPECT_TRUE(fs::exists(full + "_000.tga"));
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    EXPECT_EQ(ReadFileBytes("bank.gdg"), GdgBankBytes({{full, 1, {image}}}));

    const Bytes before = ReadFileBytes("bank.gdg");
    // The image exists under the long name, so the name's length is the only thing wrong.
    WriteFileBytes(full + "x_000.tga", test::GadgetImageTgaBytes(image));
    WriteFileText("GDGDATA.TXT", "0\r\n1\r\n1\t" + full + "x\r\n");
    EXPECT_FALSE(Shown(RebuildGdgFile()));
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"The gadget name '" + std::wstring(31, L'n') +
                                         L"x' in GDGDATA.TXT is longer than 31 characters."}));
    EXPECT_EQ(ReadFileBytes("bank.gdg"), before);
}

TEST_F(GdgFileTest, NamesThatAreNoPlainFileNamesAreRefused) {
    const Bytes original = GdgBankBytes(kGadgets);
    for (const std::string name : {"../up", "sub/dir", "back\\slash", "C:drive", "control\x01", "", "..", "a*", "a?"}) {
        SCOPED_TRACE(name);
        // The recorder gathers messages over the whole test, so it is emptied before each half of
        // each case.
        ui_.Clear();
        // From a bank: none of the gadget's images is written.
        LoadBank(GdgBankBytes({kGadgets[1], {name, 0, {test::SixteenBitImage(1, 1, 1)}}}));
        EXPECT_FALSE(Shown(ExtractGdgFile()));
        EXPECT_EQ(ui_.MessageTexts(),
                  (Texts{L"The gadget name '" + ShownName(name) + L"' is not a plain file name, so it was not extracted.",
                         L"Error creating output files."}));
        // A gadget's line is written before its name is checked, so the refused name still stands
        // in the manifest.
        EXPECT_EQ(ReadFileText("GDGDATA.TXT"), "0\r\n2\r\n-1\tempty\r\n0\t" + name + "\r\n");

        // From a manifest: the bank stays as it was.
        ui_.Clear();
        // Loading the good bank again makes bank.gdg the rebuild's target, and the comparison
        // below then shows that it was not overwritten.
        LoadBank(original);
        WriteFileText("GDGDATA.TXT", "0\r\n1\r\n0\t" + name + "\r\n");
        EXPECT_FALSE(Shown(RebuildGdgFile()));
        EXPECT_EQ(ui_.MessageTexts(),
                  (Texts{L"The gadget name '" + ShownName(name) + L"' in GDGDATA.TXT is not a plain file name."}));
        EXPECT_EQ(ReadFileBytes("bank.gdg"), original);
    }
    // These are the places that "../up" and "sub/dir" would have reached had the names been used
    // as paths.
    EXPECT_FALSE(fs::exists(folder_.Path().parent_path() / "up_000.tga"));
    EXPECT_FALSE(fs::exists("sub"));
}

// Numbers have at least three digits and grow to four from 1000 on. Sorted as plain text,
// many_1000 would come before many_101, so the shorter numbers have to be taken first for the bank
// to come back unchanged.
TEST_F(GdgFileTest, MoreThanAThousandImagesKeepTheirOrder) {
    GadgetFixture many{"many", 0, {}};
    for (int i = 0; i < 1003; ++i) many.images.push_back(test::SixteenBitImage(1, 1, static_cast<std::uint8_t>(i)));
    const Bytes original = GdgBankBytes({many});
    LoadBank(original);
    ASSERT_TRUE(Shown(ExtractGdgFile()));
    EXPECT_TRUE(fs::exists("many_999.tga"));
    EXPECT_TRUE(fs::exists("many_1002.tga"));
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    EXPECT_EQ(ReadFileBytes("bank.gdg"), original);
}

TEST_F(GdgFileTest, ExtractStopsAtTheFirstImageItCannotRead) {
    const std::vector<GadgetFixture> gadgets = {{"a", 0, {test::SixteenBitImage(2, 2, 1)}},
                                                {"b", 0, {test::SixteenBitImage(2, 2, 2), test::SixteenBitImage(2, 2, 3)}},
                                                {"c", 0, {test::SixteenBitImage(2, 2, 4)}}};
    // The directory ends at byte 144 and gadget a's block takes 16 + 8 bytes, so b's records start
    // at 168. Its two records and two images of 8 bytes end at 216, and c's block ends the file at
    // 240.
    const std::uint32_t bRecords = test::GadgetTableOffset(gadgets, 1);
    // Each damage is done to gadget b's second record.
    const struct {
        const char* what;
        // In a record, the width is at 0, the number of bytes at 8 and the data's position at 12.
        // Image 1 of b has its data at 208, so a size of 0x10000 reaches to 208 + 65536 = 65744.
        std::uint32_t field;  // byte offset in the record
        std::uint32_t value;
        const wchar_t* cutShort;  // where the bank is said to be cut short, if it is
    } cases[] = {
        {"data beyond the end of the file", 12, 0xFFFFFF00,
         L"bank.gdg is cut short at byte 240: image 1 of gadget 'b' reaches to byte 4294967048, so it was not "
         L"extracted."},
        {"data running past the end", 8, 0x10000,
         L"bank.gdg is cut short at byte 240: image 1 of gadget 'b' reaches to byte 65744, so it was not extracted."},
        {"fewer bytes than the size needs", 8, 7, nullptr},
        {"wider than a TGA file holds", 0, 0x10000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.Clear();
        // The pass before leaves the images written ahead of the damaged one. Removing a file that
        // isn't there only returns false, so the first pass is fine too.
        for (const char* file : {"a_000.tga", "b_000.tga", "b_001.tga", "c_000.tga"}) fs::remove(file);
        Bytes bank = GdgBankBytes(gadgets);
        // Records are 16 bytes long, so adding 16 skips b's first one.
        const std::size_t at = bRecords + 16 + c.field;
        // Numbers in the bank are stored with the low byte first.
        for (int i = 0; i < 4; ++i) bank[at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
        LoadBank(bank);
        EXPECT_FALSE(Shown(ExtractGdgFile()));
        Texts expected{L"Error creating output files."};
        // The message about the cut comes before the general one. Where cutShort is null, the
        // image is refused with the general message alone.
        if (c.cutShort != nullptr) expected.insert(expected.begin(), c.cutShort);
        EXPECT_EQ(ui_.MessageTexts(), expected);
        EXPECT_TRUE(fs::exists("a_000.tga"));
        EXPECT_TRUE(fs::exists("b_000.tga"));
        EXPECT_FALSE(fs::exists("b_001.tga"));
        EXPECT_FALSE(fs::exists("c_000.tga"));
        // Manifest and images are written gadget by gadget. The extract stops inside b, so the
        // count says 3 but c has no line.
        EXPECT_EQ(ReadFileText("GDGDATA.TXT"), "0\r\n3\r\n0\ta\r\n0\tb\r\n");
    }

    // A count of records running past the end of the file.
    ui_.Clear();
    Bytes bank = GdgBankBytes(gadgets);
    // Raises the low byte of gadget c's image count from 1 to 255. Its first record is sound, but
    // the second would lie at 232 to 248 in a file of 240 bytes, so here it is the record and not
    // the pixels that is cut off.
    bank[12 + 2 * 44 + 36] = 0xFF;
    LoadBank(bank);
    EXPECT_FALSE(Shown(ExtractGdgFile()));
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"bank.gdg is cut short at byte 240: image 1 of gadget 'c' reaches to byte "
                                         L"248, so it was not extracted.",
                                         L"Error creating output files."}));
}

TEST_F(GdgFileTest, ExtractMessages) {
    EXPECT_FALSE(Shown(ExtractGdgFile()));  // nothing loaded: no message
    EXPECT_TRUE(ui_.Events().empty());

    LoadBank(GdgBankBytes(kGadgets));
    // A folder of the same name keeps the file from being created, whatever rights the user has.
    fs::create_directory("GDGDATA.TXT");
    EXPECT_FALSE(Shown(ExtractGdgFile()));
    // Has to go before the next case, or the extract would stop at the manifest again.
    fs::remove("GDGDATA.TXT");
    fs::create_directory("button_001.tga");
    EXPECT_FALSE(Shown(ExtractGdgFile()));
    // A load keeps the directory but not the file, so extract opens the bank again by its path.
    // That happens before any image is written: the folder still named button_001.tga doesn't
    // matter here.
    fs::remove("bank.gdg");
    EXPECT_FALSE(Shown(ExtractGdgFile()));
    EXPECT_EQ(ui_.MessageTexts(),
              (Texts{L"Could not create GDGDATA.TXT.", L"Error creating output files.", L"Could not open GDG file."}));
    for (const RecordingUi::Message& m : ui_.Messages()) {
        EXPECT_EQ(m.title, L"Tarnwick");
        EXPECT_EQ(m.owner, MessageOwner::None);
    }
}

TEST_F(GdgFileTest, FailedRebuildsKeepTheOldBankAndLeaveNoTemporaryFile) {
    const Bytes original = GdgBankBytes(kGadgets);
    ExtractBank(kGadgets);
    const std::vector<std::string> filesBefore = FolderListing(".");
    const struct {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers, and they reach
        // the files through the current folder.
        void (*damage)();
        Texts messages;
    } cases[] = {
        {"no manifest", [] { fs::remove("GDGDATA.TXT"); }, {L"Could not open GDGDATA.TXT."}},
        {"manifest ends early",
         [] { WriteFileText("GDGDATA.TXT", "0\r\n3\r\n7\tbutton\r\n-1\tempty\r\n"); },
         {L"GDGDATA.TXT lists 3 gadgets but names only 2."}},
        // An image a rebuild can't read says why, as in every family.
        {"an image that is no TGA",
         [] { WriteFileText("button_001.tga", "not an image"); },
         {L"'button_001.tga' is not a TGA image: it is shorter than a TGA header. Please save it as a 24- or 32-bit "
          L"TGA or as a PNG."}},
        {"an image without its pixels",
         [] { WriteFileBytes("empty_000.tga", test::TgaBytes(2, 2, 32, 0x20, {})); },
         {L"'empty_000.tga' is cut short: it holds 0 of the 16 bytes of pixels its header gives."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui_.Clear();
        ExtractBank(kGadgets);
        c.damage();
        EXPECT_FALSE(Shown(RebuildGdgFile()));
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
        EXPECT_EQ(ReadFileBytes("bank.gdg"), original);
        // The gadget "empty" has no images, so a new extract would not overwrite this file, and it
        // would show up in the listing below.
        fs::remove("empty_000.tga");
        ui_.Clear();
        ExtractBank(kGadgets);
        // The fresh extract puts back what the case damaged or removed, so a difference in the
        // names can only be a file that the failed rebuild left.
        EXPECT_EQ(FolderListing("."), filesBefore);
    }
}

TEST_F(GdgFileTest, RebuildWithoutALoadWritesScrnGadg) {
    WriteFileText("GDGDATA.TXT", test::GdgManifestText(kGadgets, 3));
    for (std::size_t j = 0; j < kGadgets[0].images.size(); ++j) {
        WriteFileBytes("button_00" + std::to_string(j) + ".tga", test::GadgetImageTgaBytes(kGadgets[0].images[j]));
    }
    WriteFileBytes("Slider Knob_000.tga", test::GadgetImageTgaBytes(kGadgets[2].images[0]));
    ASSERT_TRUE(Shown(RebuildGdgFile()));
    EXPECT_EQ(ReadFileBytes("ScrnGadg.gdg"), GdgBankBytes(kGadgets, 3));
    // With no bank loaded, the path held is the bare file name, relative to the current folder,
    // unlike the full path after a load.
    EXPECT_EQ(TheGadgetBank().packedFilePath, L"ScrnGadg.gdg");
}

TEST_F(GdgFileTest, ReadGadgetImageChecksItsNumbers) {
    TgaImage image;
    test::WriteFileBytes("bank.gdg", GdgBankBytes(kGadgets));
    BinaryFile file;
    // The file is opened before anything is loaded, so the first read has a good file and lacks
    // only the directory. The same open file serves the reads after the load.
    ASSERT_TRUE(file.OpenForReading(folder_.File("bank.gdg")));
    EXPECT_FALSE(ReadGadgetImage(0, 0, file, image)) << "no directory held";
    ASSERT_TRUE(LoadGdgFile(folder_.File("bank.gdg")));
    // Both numbers count from 0, so gadget 3 of three and image 3 of three are each one too far.
    // Gadget 1 exists but has no images, so even its image 0 is out of range.
    const std::pair<int, int> outOfRange[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 3}, {1, 0}};
    for (const auto& [gadget, number] : outOfRange) {
        EXPECT_FALSE(ReadGadgetImage(gadget, number, file, image)) << gadget << " " << number;
    }
    // The refused reads have left the caller's image untouched.
    EXPECT_EQ(image.pixels, nullptr);
    ASSERT_TRUE(ReadGadgetImage(0, 2, file, image));
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.bitsPerPixel, 16);
    EXPECT_EQ(image.descriptor, 0x20);
    // Four pixels of two bytes each make the 8 bytes compared.
    EXPECT_EQ(Bytes(image.pixels.get(), image.pixels.get() + 8), kGadgets[0].images[2].pixels);
}

}  // namespace
}  // namespace tarnwick
