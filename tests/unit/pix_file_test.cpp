/*
 * Takes picture banks through load, extract and rebuild in a temporary folder and compares the
 * results byte for byte with banks and TGA files made by the test helpers. Loading fills the
 * shared picture bank with the header and directory, and extracting goes back to the PIX file for
 * the pixels, writing a TGA per picture and the list PIXDATA.TXT. Rebuilding reads that list and
 * the TGA files it names, then replaces the PIX file and the shared bank. It needs no load, but a
 * loaded bank supplies the path and the lead value.
 */
#include "pictures/pix_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/recording_ui.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using test::Bytes;
using test::ErrorMessage;
using test::PictureFixture;
using Texts = std::vector<std::wstring>;

// 32-bit pictures: blue, green, red, alpha; 16-bit pictures: one word per pixel.
const std::vector<PictureFixture> kPictures = {
    {"title", 3, 2, test::RampBytes(3 * 2 * 4, 1)},
    {"Map Key", 4, 3, test::RampBytes(4 * 3 * 2, 2)},
    {"x", 1, 1, test::RampBytes(4, 3)},
};

// The count comes first, then one name per line in bank order, without the .tga ending.
constexpr const char* kManifest = "3\r\ntitle\r\nMap Key\r\nx\r\n";

// The picture bank is shared by the whole process, so it is reset before and after each test to
// keep paths and entries from leaking into the next one.
class PixFileTest : public testing::Test {
protected:
    void SetUp() override { ResetPictureBank(); }
    void TearDown() override { ResetPictureBank(); }

    // The full path makes the manifest path a full one as well. A failed ASSERT leaves only this
    // helper, not the test that called it, so the test would go on with whatever the bank then
    // holds.
    void LoadBank(const Bytes& bytes) {
        test::WriteFileBytes("bank.pix", bytes);
        ASSERT_TRUE(LoadPixFile(folder_.File("bank.pix")));
    }

    // The depth follows from the byte count, by the rule the extract uses: exactly four bytes a
    // pixel means 32-bit, anything else 16-bit. Descriptor 0x20 marks the rows as top-down, the
    // order in which the bank stores them.
    static Bytes Tga(const PictureFixture& picture) {
        const bool is32 = picture.pixels.size() == picture.width * picture.height * 4;
        return test::TgaBytes(static_cast<std::uint16_t>(picture.width), static_cast<std::uint16_t>(picture.height),
                              is32 ? 32 : 16, 0x20, picture.pixels);
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(PixFileTest, LoadReadsHeaderAndDirectory) {
    LoadBank(test::PixBankBytes(kPictures, 0xC0FFEE, 7));
    const PictureBank& bank = ThePictureBank();
    EXPECT_EQ(bank.leadValue, 0xC0FFEEu);
    ASSERT_EQ(bank.entries.size(), 3u);
    EXPECT_EQ(PictureName(bank.entries[1]), "Map Key");
    // The 12-byte header and three 48-byte entries put the first picture at 156. It takes 3 * 2 *
    // 4 = 24 bytes, so the second starts at 180.
    EXPECT_EQ(bank.entries[1].dataOffset, 12u + 3 * 48 + 24);
    EXPECT_EQ(bank.packedFilePath, folder_.File("bank.pix"));
    EXPECT_EQ(bank.manifestPath, folder_.File("PIXDATA.TXT"));
}

TEST_F(PixFileTest, ExtractWritesOneTgaPerPictureAndTheManifest) {
    LoadBank(test::PixBankBytes(kPictures));
    ASSERT_TRUE(Shown(ExtractPixFile()));
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_EQ(test::ReadFileText("PIXDATA.TXT"), kManifest);
    EXPECT_EQ(test::ReadFileBytes("title.tga"), Tga(kPictures[0]));
    // "Map Key" holds 24 bytes for 12 pixels, where 32-bit would need 48.
    EXPECT_EQ(test::ReadFileBytes("Map Key.tga"), Tga(kPictures[1])) << "not 4 bytes a pixel, so 16-bit";
    EXPECT_EQ(test::ReadFileBytes("x.tga"), Tga(kPictures[2]));
}

TEST_F(PixFileTest, ExtractThenRebuildGivesTheSameBank) {
    // The format word must be 2 here, because a rebuild writes 2 whatever the loaded bank had, and
    // the files could not match otherwise.
    const Bytes original = test::PixBankBytes(kPictures, 0xDEADBEEF, 2);
    LoadBank(original);
    ASSERT_TRUE(Shown(ExtractPixFile()));
    ASSERT_TRUE(Shown(RebuildPixFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.pix"), original);
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(PixFileTest, RebuildWritesFormatWordTwoAndTheNewDirectory) {
    LoadBank(test::PixBankBytes(kPictures, 5, 9));
    ASSERT_TRUE(Shown(ExtractPixFile()));
    // Editing the list between the two steps reorders the pictures and drops "Map Key", although
    // its TGA file is still there. The lead value 5 survives from the load, while format word 9
    // becomes 2.
    test::WriteFileText("PIXDATA.TXT", "2\r\n  x \t\r\ntitle\r\n");
    ASSERT_TRUE(Shown(RebuildPixFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.pix"), test::PixBankBytes({kPictures[2], kPictures[0]}, 5, 2));
    const PictureBank& bank = ThePictureBank();
    EXPECT_EQ(bank.leadValue, 5u);
    ASSERT_EQ(bank.entries.size(), 2u);
    EXPECT_EQ(PictureName(bank.entries[0]), "x");
}

TEST_F(PixFileTest, NamesKeepTheirAnsiBytesThroughTheTgaFileName) {
    const PictureFixture cafe{"Caf\xE9", 1, 1, test::RampBytes(4, 8)};  // "Café" in Windows-1252
    const Bytes original = test::PixBankBytes({cafe});
    LoadBank(original);
    ASSERT_TRUE(Shown(ExtractPixFile()));
    // The name passes through three forms: the byte E9 in the bank, a Unicode file name on disk,
    // and the byte E9 again in the list. The rebuild has to map it back without loss.
    EXPECT_TRUE(std::filesystem::exists(u8"Café.tga"));
    EXPECT_EQ(test::ReadFileText("PIXDATA.TXT"), "1\r\nCaf\xE9\r\n");
    ASSERT_TRUE(Shown(RebuildPixFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.pix"), original);
}

TEST_F(PixFileTest, RebuildWithoutALoadWritesKRImages) {
    test::WriteFileText("PIXDATA.TXT", "1\r\ntitle\r\n");
    test::WriteFileBytes("title.tga", Tga(kPictures[0]));
    ASSERT_TRUE(Shown(RebuildPixFile()));
    // With no bank loaded the lead value is 0 and both paths are the defaults in the current
    // folder.
    EXPECT_EQ(test::ReadFileBytes("KRImages.pix"), test::PixBankBytes({kPictures[0]}, 0, 2));
    EXPECT_EQ(ThePictureBank().packedFilePath, L"KRImages.pix");
    EXPECT_EQ(ThePictureBank().manifestPath, L"PIXDATA.TXT");
}

TEST_F(PixFileTest, RebuildStoresLoadedTgaFilesTopDownAnd24BitAs32) {
    // 2 × 2, 24-bit, bottom-up: rows in the file are the bottom row first.
    const Bytes bottomUp = {1, 2, 3, 4, 5, 6, /* top: */ 7, 8, 9, 10, 11, 12};
    test::WriteFileBytes("rgb.tga", test::TgaBytes(2, 2, 24, 0x00, bottomUp));
    test::WriteFileText("PIXDATA.TXT", "1\r\nrgb\r\n");
    ASSERT_TRUE(Shown(RebuildPixFile()));
    // The rows change places, so the bank begins with 7, 8, 9, and each pixel gains an alpha of
    // 255, fully opaque.
    const PictureFixture stored{"rgb", 2, 2, {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}};
    EXPECT_EQ(test::ReadFileBytes("KRImages.pix"), test::PixBankBytes({stored}, 0, 2));
}

// Pixels that need no change are copied from the TGA file straight into the bank; the others
// pass through a load. Either way the bank holds what a load of the file gives.
TEST_F(PixFileTest, RebuildStoresEveryTgaFileAsALoadGivesIt) {
    struct Case {
        const char* what;
        std::uint8_t imageType;
        std::uint8_t bitsPerPixel;
        std::uint8_t descriptor;
        Bytes idAndColorMap;  // 3 id bytes and a map of two 24-bit entries when not empty
        Bytes pixels;         // as stored in the file, for 2 × 2 pixels
    };
    const Bytes pixels32 = test::RampBytes(16, 1);
    // The high bit of 0x83 marks a repeated pixel, and the low seven bits hold the count less one:
    // 3 + 1 = 4.
    const Bytes runLength = {0x83, 1, 2, 3, 4};  // one pixel repeated four times
    // In the descriptor, 0x20 means top-down and 0x10 right-to-left, while the low four bits give
    // the alpha depth. So 0x28 can be copied as stored, 0x08 needs its rows turned, and 0x18 needs
    // turning both ways.
    const Case cases[] = {
        {"32-bit top-down", 2, 32, 0x28, {}, pixels32},
        {"16-bit top-down", 2, 16, 0x20, {}, test::RampBytes(8, 2)},
        {"right-to-left rows are turned", 2, 32, 0x18, {}, pixels32},
        {"after an image id and a colour map", 2, 32, 0x28, test::RampBytes(9, 3), pixels32},
        {"bottom-up rows are turned", 2, 32, 0x08, {}, pixels32},
        {"24-bit becomes 32-bit", 2, 24, 0x20, {}, test::RampBytes(12, 4)},
        {"run-length encoded", 10, 32, 0x28, {}, runLength},
    };
    test::WriteFileText("PIXDATA.TXT", "1\r\npic\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool mapped = !c.idAndColorMap.empty();
        ByteWriter tga;
        // These two statements write the 18-byte TGA header field by field. With a map, the pixels
        // begin 3 + 2 * 3 = 9 bytes after it, which a straight copy has to skip.
        tga.U8(mapped ? 3 : 0).U8(mapped ? 1 : 0).U8(c.imageType).U16(0).U16(mapped ? 2 : 0).U8(mapped ? 24 : 0);
        tga.U16(0).U16(0).U16(2).U16(2).U8(c.bitsPerPixel).U8(c.descriptor).Append(c.idAndColorMap).Append(c.pixels);
        test::WriteFileBytes("pic.tga", tga.Data());
        TgaImage loaded;
        ASSERT_TRUE(loaded.Load(L"pic.tga"));
        // The depth is the one after loading, so a 24-bit file counts as 32-bit here and gives 16
        // bytes for its four pixels.
        const Bytes loadedPixels(loaded.pixels.get(), loaded.pixels.get() + 2 * 2 * loaded.bitsPerPixel / 8);
        // Going back to the defaults makes each case write KRImages.pix with a lead value of 0.
        ResetPictureBank();
        ASSERT_TRUE(Shown(RebuildPixFile()));
        EXPECT_EQ(test::ReadFileBytes("KRImages.pix"), test::PixBankBytes({{"pic", 2, 2, loadedPixels}}, 0, 2));
    }
}

TEST_F(PixFileTest, PicturesNotOfFourBytesAPixelAreSixteenBit) {
    // Three pixels at 32 bits need 12 bytes and at 16 bits 6. Seven is not 12, so the picture
    // counts as 16-bit, and the seventh byte is lost in the extract and in the bank rebuilt from
    // it.
    const PictureFixture odd{"odd", 3, 1, test::RampBytes(7, 6)};  // 2 bytes a pixel and one spare byte
    LoadBank(test::PixBankBytes({odd}));
    ASSERT_TRUE(Shown(ExtractPixFile()));
    const Bytes pixels(odd.pixels.begin(), odd.pixels.end() - 1);
    EXPECT_EQ(test::ReadFileBytes("odd.tga"), test::TgaBytes(3, 1, 16, 0x20, pixels));
    ASSERT_TRUE(Shown(RebuildPixFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.pix"), test::PixBankBytes({{"odd", 3, 1, pixels}}, 0, 2));
}

TEST_F(PixFileTest, ExtractStopsAtTheFirstPictureItCannotWrite) {
    Bytes bank = test::PixBankBytes(kPictures);
    // The data offset sits at byte 44 of an entry in little-endian order, so its third byte adds
    // 0x10 * 65536 = 1048576. The offset 204 becomes 1048780, and the picture's 4 bytes end at
    // 1048784, far beyond the bank's 208.
    bank[12 + 2 * 48 + 44 + 2] = 0x10;  // the third picture's pixels now lie beyond the end
    LoadBank(bank);
    EXPECT_FALSE(Shown(ExtractPixFile()));
    EXPECT_EQ(ui_.MessageTexts(),
              (Texts{L"bank.pix is cut short at byte 208: the picture 'x' reaches to byte 1048784, so it was not "
                                         L"extracted.",
                                         L"Error creating output files."}));
    EXPECT_TRUE(std::filesystem::exists("title.tga"));
    EXPECT_TRUE(std::filesystem::exists("Map Key.tga"));
    EXPECT_FALSE(std::filesystem::exists("x.tga"));
    // The list names all three pictures even though the last one was not written.
    EXPECT_EQ(test::ReadFileText("PIXDATA.TXT"), kManifest);
}

TEST_F(PixFileTest, ExtractRefusesDamagedEntries) {
    // "short" has 20 bytes where 16 pixels need 32 even at 16 bits. "huge" exceeds the 65535 that
    // a TGA header's 16-bit width can hold. It also has too few pixel bytes, so its message shows
    // that the size is checked first.
    const struct {
        PictureFixture picture;
        const wchar_t* message;
    } cases[] = {
        {{"short", 4, 4, test::RampBytes(20, 1)}, L"The picture 'short' holds fewer pixel bytes than its size needs."},
        {{"huge", 70000, 1, test::RampBytes(8, 1)}, L"The picture 'huge' is larger than a TGA file can hold."},
        {{"../up", 1, 1, test::RampBytes(4, 1)}, L"The picture name '../up' is not a plain file name, so it was not extracted."},
        {{"C:evil", 1, 1, test::RampBytes(4, 1)}, L"The picture name 'C:evil' is not a plain file name, so it was not extracted."},
        {{"", 1, 1, test::RampBytes(4, 1)}, L"The picture name '' is not a plain file name, so it was not extracted."},
    };
    for (const auto& c : cases) {
        ui_.Clear();
        LoadBank(test::PixBankBytes({c.picture}));
        EXPECT_FALSE(Shown(ExtractPixFile())) << c.picture.name;
        EXPECT_EQ(ui_.MessageTexts(), (Texts{c.message, L"Error creating output files."}));
    }
    // This is where "../up" would have landed had the name been followed.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path().parent_path() / "up.tga"));
}

TEST_F(PixFileTest, ExtractMessages) {
    EXPECT_FALSE(Shown(ExtractPixFile()));  // nothing loaded: no message
    EXPECT_TRUE(ui_.Events().empty());

    LoadBank(test::PixBankBytes(kPictures));
    // A folder in the list's place makes its creation fail. It is removed before the bank is, so
    // that each attempt has a single cause.
    std::filesystem::create_directory("PIXDATA.TXT");
    EXPECT_FALSE(Shown(ExtractPixFile()));
    std::filesystem::remove("PIXDATA.TXT");
    std::filesystem::remove("bank.pix");
    EXPECT_FALSE(Shown(ExtractPixFile()));
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"Could not create PIXDATA.TXT.", L"Could not open PIX file."}));
    for (const RecordingUi::Message& m : ui_.Messages()) {
        EXPECT_EQ(m.title, L"Tarnwick");
        EXPECT_EQ(m.owner, MessageOwner::None);
    }
}

TEST_F(PixFileTest, RebuildRefusesUnusableCountsSilently) {
    LoadBank(test::PixBankBytes(kPictures));
    const Bytes original = test::ReadFileBytes("bank.pix");
    // The counts are zero, negative, far too large, not a number and absent. Each one empties the
    // bank's entries and leaves the PIX file alone, without a message.
    for (const char* manifest : {"0\r\n", "-2\r\n", "2147483647\r\n", "pictures\r\n", ""}) {
        test::WriteFileText("PIXDATA.TXT", manifest);
        EXPECT_FALSE(Shown(RebuildPixFile())) << manifest;
        EXPECT_EQ(test::ReadFileBytes("bank.pix"), original) << manifest;
    }
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_TRUE(ThePictureBank().entries.empty());
}

TEST_F(PixFileTest, FailedRebuildsSayWhyAndKeepTheOldBank) {
    LoadBank(test::PixBankBytes(kPictures));
    ASSERT_TRUE(Shown(ExtractPixFile()));
    const Bytes original = test::ReadFileBytes("bank.pix");
    test::WriteFileBytes("empty.tga", {});
    // The header promises 2 * 2 * 4 = 16 bytes of pixels, but only 11 follow.
    test::WriteFileBytes("short.tga", test::TgaBytes(2, 2, 32, 0x28, test::RampBytes(11, 1)));
    // In most cases "title" is good and comes first, so the failure strikes after work has begun
    // and the old bank must still survive. In the last one the directory alone would take
    // 100000000 * 48 = 4.8 billion bytes, past the 32-bit range, so the first picture already
    // fails and the missing names are not mentioned.
    const struct {
        const char* manifest;
        std::wstring message;
    } cases[] = {
        {"3\r\ntitle\r\nmissing\r\nx\r\n", ErrorMessage(2, L"opening file \'missing.tga\'")},
        {"3\r\ntitle\r\nempty\r\nx\r\n",
         L"'empty.tga' is not a TGA image: it is shorter than a TGA header. Please save it as a 24- or 32-bit TGA or "
         L"as a PNG."},
        {"2\r\ntitle\r\nshort\r\n", L"'short.tga' is cut short: it holds 11 of the 16 bytes of pixels its header gives."},
        {"3\r\ntitle\r\nMap Key\r\n", L"PIXDATA.TXT lists 3 pictures but names only 2."},
        {"1\r\nabcdefghijklmnopqrstuvwxyz789012\r\n",
         L"The picture name 'abcdefghijklmnopqrstuvwxyz789012' in PIXDATA.TXT is longer than 31 characters."},
        {"100000000\r\ntitle\r\n", L"The PIX file would grow past 4 GB with 'title.tga'."},
    };
    for (const auto& c : cases) {
        ui_.Clear();
        test::WriteFileText("PIXDATA.TXT", c.manifest);
        EXPECT_FALSE(Shown(RebuildPixFile())) << c.manifest;
        EXPECT_EQ(ui_.MessageTexts(), Texts{c.message});
        EXPECT_EQ(test::ReadFileBytes("bank.pix"), original) << c.manifest;
    }
    // An abandoned rebuild must not leave its unfinished file behind.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
    }
}

TEST_F(PixFileTest, ANameOfThirtyOneCharactersFillsTheField) {
    // 26 letters and 5 digits make 31, the most a name may have. The failing case in the test
    // above uses 32.
    const std::string name = "abcdefghijklmnopqrstuvwxyz78901";
    test::WriteFileText("PIXDATA.TXT", "1\r\n" + name + "\r\n");
    test::WriteFileBytes(name + ".tga", Tga(kPictures[2]));
    ASSERT_TRUE(Shown(RebuildPixFile()));
    EXPECT_EQ(test::ReadFileBytes("KRImages.pix"), test::PixBankBytes({{name, 1, 1, kPictures[2].pixels}}, 0, 2));
}

TEST_F(PixFileTest, RebuildMessagesAboutTheManifestAndTheBank) {
    EXPECT_FALSE(Shown(RebuildPixFile()));
    test::WriteFileText("PIXDATA.TXT", "1\r\ntitle\r\n");
    // No title.tga exists either, yet only the bank is reported, so the rebuild finds out that it
    // can't write the bank before it reads a picture.
    std::filesystem::create_directory("KRImages.pix");
    EXPECT_FALSE(Shown(RebuildPixFile()));
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"Could not open PIXDATA.TXT.",
                                         L"Could not create new PIX file. Is the original open or read-only?"}));
}

TEST_F(PixFileTest, ARebuildNeverWritesTheBankOverTheListItIsMadeFrom) {
    test::WriteFileText("PIXDATA.TXT", "1\r\nx\r\n");
    test::WriteFileBytes("x.tga", Tga(kPictures[2]));
    // The second spelling is a different file where names are case-sensitive, but it is refused
    // too, so the outcome does not depend on the file system.
    for (const char* bank : {"PIXDATA.TXT", "pixdata.txt"}) {
        ui_.Clear();
        SetPixFilePath(folder_.File(bank));
        EXPECT_FALSE(Shown(RebuildPixFile())) << bank;
        EXPECT_EQ(test::ReadFileText("PIXDATA.TXT"), "1\r\nx\r\n") << bank;
        const Texts texts = ui_.MessageTexts();
        ASSERT_EQ(texts.size(), 1u) << bank;
        EXPECT_NE(texts[0].find(L"'PIXDATA.TXT', a list the rebuild reads"), std::wstring::npos) << bank;
    }
}

TEST_F(PixFileTest, ARebuildStopsAtTheFirstTgaFileItCannotReadNamingIt) {
    Bytes mapped = Tga(kPictures[2]);
    mapped[2] = 1;  // a colour-mapped image type without a colour map
    mapped[17] = 0;  // rows bottom to top: loaded, not copied as stored
    test::WriteFileBytes("x.tga", mapped);
    const std::wstring refusal = L"'x.tga' is a colour-mapped TGA without a colour map, which Tarnwick can't read: "
                                 L"save it as a 24- or 32-bit TGA or as a PNG.";
    // Names are handled in list order and the first failure ends the rebuild. Swapping "x" and
    // "missing" therefore changes which one is reported, and there is one message each time.
    const struct {
        const char* manifest;
        Texts messages;
    } cases[] = {
        {"1\r\nx\r\n", {refusal}},
        {"2\r\nx\r\nmissing\r\n", {refusal}},
        {"2\r\nmissing\r\nx\r\n", {ErrorMessage(2, L"opening file \'missing.tga\'")}},
    };
    for (const auto& c : cases) {
        ui_.Clear();
        test::WriteFileText("PIXDATA.TXT", c.manifest);
        ResetPictureBank();
        EXPECT_FALSE(Shown(RebuildPixFile())) << c.manifest;
        EXPECT_EQ(ui_.MessageTexts(), c.messages) << c.manifest;
    }
}

}  // namespace
}  // namespace tarnwick
