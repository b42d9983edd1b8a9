// What every bank family must do, run over each of them (tests/support/bank_families.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/bank_families.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::wstring>;

std::set<std::string> FolderListing() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().string());
    return names;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class BankFamilyTest : public testing::TestWithParam<BankFamily> {
protected:
    BankFamilyTest() { GetParam().reset(); }
    ~BankFamilyTest() override { GetParam().reset(); }

    const BankFamily& Family() const { return GetParam(); }

    // Writes `bytes` as the packed file `name` and loads it.
    bool LoadAs(const std::string& name, const Bytes& bytes) {
        WriteFileBytes(name, bytes);
        return Family().load(folder_.File(name));
    }

    TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_P(BankFamilyTest, ExtractThenRebuildGivesBackTheSameBank) {
    ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
    EXPECT_EQ(Family().heldEntries(), Family().items.size());
    ASSERT_TRUE(Family().extract());
    ASSERT_TRUE(Family().rebuild());
    EXPECT_EQ(ReadFileBytes(Family().fileName), Family().bank);
    EXPECT_EQ(Family().heldEntries(), Family().items.size());
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_P(BankFamilyTest, TheLoadRefusesDamagedFilesSilentlyAndHoldsNothing) {
    for (const BankFamily::Refusal& refusal : Family().refusals) {
        SCOPED_TRACE(refusal.what);
        ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
        EXPECT_FALSE(LoadAs("bad", refusal.bytes));
        EXPECT_EQ(Family().heldEntries(), 0u);
    }
    fs::create_directory("folder");
    for (const char* path : {"missing", "", "folder"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(LoadAs(Family().fileName, Family().bank));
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
        ui_.Clear();
        const Bytes prefix(bank.begin(), bank.begin() + static_cast<long>(size));
        const bool loaded = LoadAs(Family().fileName, prefix);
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
    const std::string manifestNamed = Lower(Family().manifestName);
    ASSERT_TRUE(LoadAs(manifestNamed, Family().bank));
    EXPECT_FALSE(Family().extract());
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Could not create " + Wide(Family().manifestName) + L"."});
    EXPECT_EQ(ReadFileBytes(manifestNamed), Family().bank);
    fs::remove(manifestNamed);

    ui_.Clear();
    ASSERT_TRUE(LoadAs(Family().firstLooseFile, Family().bank));
    EXPECT_FALSE(Family().extract());
    // The entry is refused before anything is written, and the rest extracted.
    ASSERT_EQ(ui_.MessageTexts().size(), 1u) << ui_.MessageTexts().back();
    EXPECT_NE(ui_.MessageTexts().front().find(L"the file being extracted."), std::wstring::npos)
        << ui_.MessageTexts().front();
    EXPECT_EQ(ReadFileBytes(Family().firstLooseFile), Family().bank);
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

INSTANTIATE_TEST_SUITE_P(Banks, BankFamilyTest, testing::ValuesIn(BankFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
