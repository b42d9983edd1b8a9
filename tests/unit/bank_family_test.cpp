// What every bank family must do, run over each of them (tests/support/bank_families.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "platform/error_report.h"
#include "platform/text.h"
#include "tests/support/bank_families.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::wstring>;

// A set, so two listings compare equal whatever order the iterator gives.
std::set<std::string> FolderListing() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

std::string Lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Widens byte by byte, which is right for ASCII names only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Runs the tests once per bank family. The family's functions take no bank object, so what they
// load is shared state that outlives a test; hence the reset on both sides.
class BankFamilyTest : public testing::TestWithParam<BankFamily> {
protected:
    BankFamilyTest() { GetParam().reset(); }
    // The body runs before the members are destroyed, so the reset still has the folder and the
    // recorder in place.
    ~BankFamilyTest() override { GetParam().reset(); }

    const BankFamily& Family() const { return GetParam(); }

    // Writes `bytes` as the packed file `name` and loads it.
    bool LoadAs(const std::string& name, const Bytes& bytes) {
        // The relative name lands in the temporary folder because folder_ made it the current one;
        // the load gets the full path.
        WriteFileBytes(name, bytes);
        return Family().load(folder_.File(name));
    }

    // Declared first and so destroyed last: the recorder is taken out before the folder is
    // removed.
    TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_P(BankFamilyTest, ExtractThenRebuildGivesBackTheSameBank) {
    ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
    EXPECT_EQ(Family().heldEntries(), Family().items.size());
    ASSERT_TRUE(Family().extract());
    ASSERT_TRUE(Family().rebuild());
    // The rebuild writes to the file that was loaded, so this compares its result with the
    // original bytes.
    EXPECT_EQ(ReadFileBytes(Family().fileName), Family().bank);
    EXPECT_EQ(Family().heldEntries(), Family().items.size());
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_P(BankFamilyTest, TheLoadRefusesDamagedFilesSilentlyAndHoldsNothing) {
    for (const BankFamily::Refusal& refusal : Family().refusals) {
        SCOPED_TRACE(refusal.what);
        // A good bank is loaded before each refusal, so the count of 0 afterwards shows that the
        // failed load also dropped what was held.
        ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
        EXPECT_FALSE(LoadAs("bad", refusal.bytes));
        EXPECT_EQ(Family().heldEntries(), 0u);
    }
    fs::create_directory("folder");
    for (const char* path : {"missing", "", "folder"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
        // The empty path is passed as it is, because folder_.File would turn it into the path of
        // the folder and repeat another case.
        EXPECT_FALSE(Family().load(*path == '\0' ? L"" : folder_.File(path)));
        EXPECT_EQ(Family().heldEntries(), 0u);
    }
    EXPECT_TRUE(ui_.Events().empty());
}

// Under the sanitizers this also shows that no prefix makes a read leave its buffer.
TEST_P(BankFamilyTest, EveryTruncationOfAValidFileIsRefusedOrFailsToExtract) {
    const Bytes& bank = Family().bank;
    for (std::size_t size = 0; size < bank.size(); ++size) {
        SCOPED_TRACE(size);
        // Messages of the previous size would otherwise satisfy the check for a message below.
        ui_.Clear();
        const Bytes prefix(bank.begin(), bank.begin() + static_cast<long>(size));
        const bool loaded = LoadAs(Family().fileName, prefix);
        // The load needs the directory whole but does not notice missing entry data. With a
        // directory ending at byte 100, sizes 0 to 99 are refused and size 100 loads, leaving the
        // extract to fail.
        EXPECT_EQ(loaded, size >= Family().directoryEnd);
        if (!loaded) continue;
        EXPECT_FALSE(Family().extract());
        EXPECT_FALSE(ui_.MessageTexts().empty());
        EXPECT_EQ(ReadFileBytes(Family().fileName), prefix);
    }
}

// Nothing stops a second open of a file in use, so a manifest or loose file created over the
// packed file would empty it while it is read.
TEST_P(BankFamilyTest, ExtractNeverWritesOverThePackedFile) {
    // Where the manifest name has capitals, this differs from it in case alone, so the extract has
    // to see the clash even on a file system that tells the two apart.
    const std::string manifestNamed = Lower(Family().manifestName);
    ASSERT_TRUE(LoadAs(manifestNamed, Family().bank));
    EXPECT_FALSE(Family().extract());
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Could not create " + Wide(Family().manifestName) + L"."});
    EXPECT_EQ(ReadFileBytes(manifestNamed), Family().bank);
    // The second half must not find this file in the way of its own manifest.
    fs::remove(manifestNamed);

    ui_.Clear();
    // Now the packed file bears the name of its own first entry, so the clash is with a loose file
    // and not the manifest.
    ASSERT_TRUE(LoadAs(Family().firstLooseFile, Family().bank));
    EXPECT_FALSE(Family().extract());
    // The entry is refused before anything is written, and the rest extracted.
    ASSERT_EQ(ui_.MessageTexts().size(), 1u) << ui_.MessageTexts().back();
    EXPECT_NE(ui_.MessageTexts().front().find(L"the file being extracted."), std::wstring::npos)
        << ui_.MessageTexts().front();
    EXPECT_EQ(ReadFileBytes(Family().firstLooseFile), Family().bank);
    // The last entry exists on disk, so the extract went on after the refused one although it
    // reports failure.
    EXPECT_TRUE(fs::exists(Family().lastLooseFile));
}

TEST_P(BankFamilyTest, AFailedRebuildKeepsTheOldFileAndLeavesNoTemporary) {
    ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
    ASSERT_TRUE(Family().extract());
    Texts messages = {ErrorMessage(2, L"opening file '" + Wide(Family().lastLooseFile) + L"'")};
    if (Family().lastLooseFileSpoiled) {
        WriteFileText(Family().lastLooseFile, "spoiled");
        messages = Family().spoiledRebuildMessages;
    } else {
        fs::remove(Family().lastLooseFile);
    }
    const std::set<std::string> before = FolderListing();
    EXPECT_FALSE(Family().rebuild());
    EXPECT_EQ(ui_.MessageTexts(), messages);
    EXPECT_EQ(ReadFileBytes(Family().fileName), Family().bank);
    EXPECT_EQ(FolderListing(), before);
    EXPECT_EQ(Family().heldEntries(), 0u);

    ui_.Clear();
    ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
    ASSERT_TRUE(Family().extract());
    const std::set<std::string> extracted = FolderListing();
    fs::permissions(Family().fileName, fs::perms(0444));
    EXPECT_FALSE(Family().rebuild());
    EXPECT_EQ(ui_.MessageTexts(),
              Texts{L"Could not create new " + std::wstring(Family().kind) + L" file. Is the original open or read-only?"});
    EXPECT_EQ(ReadFileBytes(Family().fileName), Family().bank);
    EXPECT_EQ(FolderListing(), extracted);
}

// The file of the 8-bit name `ansi` as the program names it on the disk.
fs::path PathOfAnsiName(const std::string& ansi) {
    const std::string utf8 = WideToUtf8(AnsiToWide(ansi));
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Notepad saves a new file as UTF-8, without a byte order mark since Windows 10 and with one
// before: a list saved so, naming files of names beyond ASCII ("Größe"), packs as the same
// list in the code page does.
TEST_P(BankFamilyTest, AListSavedAsUtf8PacksAsTheListInTheCodePageDoes) {
    ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
    ASSERT_TRUE(Family().extract());
    // The name the first entry's loose files start with, given to every file and line of it.
    const std::string& first = Family().firstLooseFile;
    const std::string stem = first.substr(0, first.find_first_of("._"));
    const std::string groesse = "Gr\xF6\xDF" "e";
    for (const std::string& name : FolderListing()) {
        if (name == Family().fileName || name == Family().manifestName || name.find(stem) == std::string::npos) continue;
        fs::rename(name, PathOfAnsiName(Replaced(name, stem, groesse)));
    }
    const std::string ansi = Replaced(ReadFileText(Family().manifestName), stem, groesse);
    const std::string utf8 = WideToUtf8(AnsiToWide(ansi));
    ASSERT_NE(utf8, ansi);
    const struct {
        const char* what;
        std::string list;
    } forms[] = {{"code page", ansi}, {"UTF-8", utf8}, {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + utf8}};
    Bytes packed;
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        WriteFileText(Family().manifestName, form.list);
        ASSERT_TRUE(Family().rebuild());
        if (packed.empty()) packed = ReadFileBytes(Family().fileName);
        EXPECT_EQ(ReadFileBytes(Family().fileName), packed);
        EXPECT_EQ(Family().heldEntries(), Family().items.size());
    }
    EXPECT_TRUE(ui_.Events().empty());

    // A character the code page can't hold (Ł) can't become a name: the rebuild is refused
    // naming it, and the packed file stays as it was.
    WriteFileText(Family().manifestName, "\xEF\xBB\xBF" + Replaced(utf8, "Gr\xC3\xB6", "\xC5\x81"));
    EXPECT_FALSE(RunHandler([&] { Family().rebuild(); }));
    ASSERT_EQ(ui_.MessageTexts().size(), 1u);
    EXPECT_NE(ui_.MessageTexts()[0].find(L"holds '\u0141', a character the names in a packed file can't hold"),
              std::wstring::npos)
        << WideToUtf8(ui_.MessageTexts()[0]);
    EXPECT_EQ(ReadFileBytes(Family().fileName), packed);
}

// The family's name becomes part of the test name, so it must be unique and hold just letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Banks, BankFamilyTest, testing::ValuesIn(BankFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
