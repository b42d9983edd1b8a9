// One writer of a packed file at a time, and none that replaces a file it did not read: the
// hold of the file, the commit's check of it, and what the rebuild and the verify make of
// both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "commands/family_commands.h"
#include "commands/member_commands.h"
#include "platform/folder.h"
#include "platform/packed_file_hold.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

const Bytes kOld = RampBytes(64, 1);
const Bytes kTheirs = RampBytes(80, 9);
const Bytes kOurs = RampBytes(48, 5);

bool CommitOurs(const std::wstring& path) {
    ReplacementFile replacement;
    if (!replacement.Create(path)) return false;
    replacement.File().Write(kOurs.data(), kOurs.size());
    return replacement.Commit();
}

// What another program does to the file between the hold and the commit; false when the
// system did not let it.
struct Change {
    const char* name;
    bool startsPresent;
    std::function<bool(const fs::path&)> apply;
    bool leavesFile;  // false: the change removed it
};

// Windows does not let another program put a file in the place of one the hold has open;
// the holder's own commit then goes through.
TEST(PackedFileHold, ACommitToAFileChangedSinceItWasHeldIsRefusedAndLeavesTheirFile) {
    const Change changes[] = {
        {"replaced by another file", true,
         [](const fs::path& file) {
             WriteFileBytes(file.parent_path() / "theirs.tmp", kTheirs);
             std::error_code error;
             fs::rename(file.parent_path() / "theirs.tmp", file, error);
             if (error) fs::remove(file.parent_path() / "theirs.tmp");
             return !error;
         },
         true},
        {"removed", true, [](const fs::path& file) { return fs::remove(file); }, false},
        {"made where there was none", false, [](const fs::path& file) { return WriteFileBytes(file, kTheirs), true; },
         true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        TempFolder folder;
        const fs::path file = folder.Path() / "music.sfx";
        if (change.startsPresent) WriteFileBytes(file, kOld);
        bool made = false;
        {
            const PackedFileHold hold(folder.File("music.sfx"));
            ASSERT_TRUE(hold.Held());
            made = change.apply(file);
            EXPECT_EQ(CommitOurs(folder.File("music.sfx")), !made);
            EXPECT_EQ(hold.CommitRefused(), made);
        }
        if (!made) {
            EXPECT_TRUE(OnWindows()) << "only Windows refuses the change";
            EXPECT_EQ(ReadFileBytes(file), kOurs);
            EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"music.sfx"});
            continue;
        }
        if (change.leavesFile) {
            EXPECT_EQ(ReadFileBytes(file), kTheirs);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
        EXPECT_EQ(FolderListing(folder.Path()), change.leavesFile ? std::vector<std::string>{"music.sfx"}
                                                                  : std::vector<std::string>{});
    }
}

// Bytes written into the held file where it lies: Windows refuses the write itself, since the
// hold shares the file for reading only; elsewhere the commit sees the change.
TEST(PackedFileHold, AFileWrittenInPlaceIsNotReplaced) {
    TempFolder folder;
    const fs::path file = folder.Path() / "music.sfx";
    WriteFileBytes(file, kOld);
    const PackedFileHold hold(folder.File("music.sfx"));
    ASSERT_TRUE(hold.Held());
    std::ofstream writer(file, std::ios::binary | std::ios::app);
    if (OnWindows()) {
        EXPECT_FALSE(writer.is_open());
        return;
    }
    ASSERT_TRUE(writer.is_open());
    writer.write("more", 4);
    writer.close();
    EXPECT_FALSE(CommitOurs(folder.File("music.sfx")));
    Bytes expected = kOld;
    expected.insert(expected.end(), {'m', 'o', 'r', 'e'});
    EXPECT_EQ(ReadFileBytes(file), expected);
}

TEST(PackedFileHold, KeepsOtherHoldsAwayAndMovesToEachFileItsHolderCommits) {
    TempFolder folder;
    WriteFileBytes(folder.Path() / "music.sfx", kOld);
    const PackedFileHold hold(folder.File("music.sfx"));
    ASSERT_TRUE(hold.Held());
    {
        const PackedFileHold second(folder.File("music.sfx"));
        EXPECT_FALSE(second.Held());
        EXPECT_EQ(LastSystemError(), kErrorLockViolation);
    }
    // The commits of the holder itself go through, one after another.
    ASSERT_TRUE(CommitOurs(folder.File("music.sfx")));
    ASSERT_TRUE(CommitOurs(folder.File("music.sfx")));
    EXPECT_FALSE(hold.CommitRefused());
    EXPECT_EQ(ReadFileBytes(folder.Path() / "music.sfx"), kOurs);
    EXPECT_FALSE(PackedFileHold(folder.File("music.sfx")).Held()) << "the new file is held as the old one was";
    // Another file is no business of the hold.
    EXPECT_TRUE(CommitOurs(folder.File("other.sfx")));
}

// A sound bank and its loose files, and what the commands' own steps do around a rebuild.
class WriterCommands : public testing::Test {
protected:
    void SetUp() override {
        sfx.resetState();
        fs::create_directories(theirs);
        WriteSoundBankFiles(theirs, 2, 512, 2);
        NewBank(theirs);
        WriteSoundBankFiles(work, 3, 512, 1);
        NewBank(work);
        old = ReadFileBytes(work / "music.sfx");
    }
    void TearDown() override { sfx.resetState(); }

    // The bank rebuilt from the loose files of `bank`, as a rebuild of a new file makes it.
    void NewBank(const fs::path& bank) {
        const std::wstring path = (bank / "music.sfx").wstring();
        ASSERT_TRUE(SetCurrentFolder(bank.wstring()));
        sfx.setPackedFilePath(path);
        ASSERT_TRUE(RebuildFile(sfx, path));
        ASSERT_TRUE(SetCurrentFolder(folder.Path().wstring()));
    }

    // The sound family with a step first in its rebuild that puts the other bank in the
    // place of the packed file, as another command's rebuild would.
    static Family ReplacedDuringRebuild() {
        Family family = *FindFamily("sfx");
        family.rebuildSteps.insert(family.rebuildSteps.begin(), FamilyStep{PutTheirsInPlace, nullptr});
        return family;
    }
    static bool PutTheirsInPlace() {
        WriteFileBytes(packedFile.parent_path() / "theirs.tmp", ReadFileBytes(theirsFile));
        fs::rename(packedFile.parent_path() / "theirs.tmp", packedFile);
        return true;
    }

    const Family& sfx = *FindFamily("sfx");
    ScopedRecordingUi ui;
    TempFolder folder;
    fs::path work = folder.Path();
    fs::path theirs = folder.Path() / "theirs";
    Bytes old;
    static inline fs::path packedFile;
    static inline fs::path theirsFile;
};

TEST_F(WriterCommands, ARebuildDoesNotPutItsFileInThePlaceOfOneItDidNotRead) {
    if (OnWindows()) GTEST_SKIP() << "Windows lets no other program put a file in the place of a held one";
    packedFile = work / "music.sfx";
    theirsFile = theirs / "music.sfx";
    const Family family = ReplacedDuringRebuild();
    ui.Clear();
    ASSERT_TRUE(OpenFamilyFile(family, folder.File("music.sfx")));
    EXPECT_FALSE(RebuildFile(family, folder.File("music.sfx")));
    EXPECT_EQ(ReadFileBytes(packedFile), ReadFileBytes(theirsFile));
    const std::vector<std::wstring> messages = ui.MessageTexts();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), L"'music.sfx' is being changed by another program or command: try again when it is done.");
}

TEST_F(WriterCommands, ARebuildWhileAnotherHoldsTheFileIsRefusedBeforeAnythingIsWritten) {
    const PackedFileHold other(folder.File("music.sfx"));
    ASSERT_TRUE(other.Held());
    const std::vector<std::string> listing = FolderListing(work);
    ASSERT_TRUE(OpenFamilyFile(sfx, folder.File("music.sfx")));
    ui.Clear();
    EXPECT_FALSE(RebuildFile(sfx, folder.File("music.sfx")));
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::wstring>{L"'music.sfx' is being changed by another program or "
                                                           L"command: try again when it is done."});
    EXPECT_EQ(ReadFileBytes(work / "music.sfx"), old);
    EXPECT_EQ(FolderListing(work), listing);
}

// The verdict is about the file as the verify opened it, though another bank takes its
// place while it rebuilds its copy.
TEST_F(WriterCommands, AVerifyComparesWithTheBytesItOpened) {
    packedFile = work / "music.sfx";
    theirsFile = theirs / "music.sfx";
    const Family family = ReplacedDuringRebuild();
    const std::optional<VerifyReport> report = VerifyFile(family, folder.File("music.sfx"));
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->identical) << (report->lines.empty() ? std::string() : WideToUtf8(report->lines.back()));
    EXPECT_EQ(ReadFileBytes(packedFile), ReadFileBytes(theirsFile)) << "the other bank took its place meanwhile";
}

}  // namespace
}  // namespace tarnwick::test
