// Outputs never reach past their own entry in the folder, and a new packed file leaves no
// temporary file behind however its writing ends: failure, Ctrl-C, termination, a full disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/posix/temporary_names.h"
#include "platform/text_file.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::FileSizeLimit;
using test::FolderListing;
using test::ReadFileText;
using test::TempFolder;
using test::WriteFileText;

namespace fs = std::filesystem;

// A folder holding loose files, and beside it a private file that a hostile folder points at.
class OutputEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory("loose");
        WriteFileText("private.txt", "private");
        fs::current_path("loose");
    }
    void TearDown() override { fs::current_path(outside_.Path()); }
    void ExpectPrivateFileUntouched() {
        EXPECT_EQ(ReadFileText(outside_.Path() / "private.txt"), "private");
        EXPECT_FALSE(fs::is_symlink(outside_.Path() / "private.txt"));
    }

    TempFolder outside_;
};

TEST_F(OutputEntryTest, ALinkOrASecondNameInTheOutputsPlaceIsReplacedNeverWrittenThrough) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& privateFile);
        const wchar_t* createdAs;  // the name the program creates, in another letter case
    };
    const Case cases[] = {
        {"link to a file outside", [](const fs::path& p) { fs::create_symlink(p, "OUT.TGA"); }, L"out.tga"},
        {"link that leads nowhere yet", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "new.txt", "OUT.TGA"); },
         L"OUT.TGA"},
        {"hard link to a file outside", [](const fs::path& p) { fs::create_hard_link(p, "OUT.TGA"); }, L"Out.Tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make(outside_.Path() / "private.txt");
        BinaryFile file;
        ASSERT_TRUE(file.Create(c.createdAs));
        file.Write("picture", 7);
        file.Close();
        EXPECT_FALSE(fs::is_symlink("OUT.TGA"));
        EXPECT_EQ(ReadFileText("OUT.TGA"), "picture");
        EXPECT_EQ(FolderListing("."), std::vector<std::string>{"OUT.TGA"});
        ExpectPrivateFileUntouched();
        EXPECT_FALSE(fs::exists(outside_.Path() / "new.txt"));
        fs::remove("OUT.TGA");
    }

    // A manifest goes the same way, and so does a packed file written anew.
    fs::create_symlink(outside_.Path() / "private.txt", "PIXDATA.TXT");
    TextFile manifest;
    ASSERT_TRUE(manifest.Create(L"PIXDATA.TXT"));
    manifest.Write("1\n");
    manifest.Close();
    EXPECT_EQ(ReadFileText("PIXDATA.TXT"), "1\r\n");
    fs::create_symlink(outside_.Path() / "private.txt", "Bank.pix");
    for (const auto temporary : {ReplacementFile::Temporary::Unnamed, ReplacementFile::Temporary::Named}) {
        ReplacementFile packed;
        ASSERT_TRUE(packed.Create(L"bank.PIX", temporary));
        packed.File().Write("PIX", 3);
        ASSERT_TRUE(packed.Commit());
        EXPECT_FALSE(fs::is_symlink("Bank.pix"));
        EXPECT_EQ(ReadFileText("Bank.pix"), "PIX");
    }
    EXPECT_EQ(FolderListing("."), (std::vector<std::string>{"Bank.pix", "PIXDATA.TXT"}));
    ExpectPrivateFileUntouched();
}

TEST_F(OutputEntryTest, AppendingRefusesALinkAndAPipeIsRefusedWithoutWaiting) {
    fs::create_symlink(outside_.Path() / "private.txt", "log.txt");
    BinaryFile file;
    EXPECT_FALSE(file.OpenForAppend(L"log.txt"));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    ASSERT_EQ(::mkfifo("sound_000.wav", 0600), 0);
    EXPECT_FALSE(file.Create(L"sound_000.wav"));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    EXPECT_TRUE(fs::is_fifo("sound_000.wav"));
    ExpectPrivateFileUntouched();
}

// An output that is, by its name in another letter case, the file being read is refused and
// the file stays whole; once the file is closed it may be written.
TEST(OutputEntry, AFileOpenForReadingIsNeverAnOutput) {
    TempFolder folder;
    WriteFileText("Bank.TGA", "the packed file");
    BinaryFile packed;
    ASSERT_TRUE(packed.OpenForReading(L"Bank.TGA"));
    BinaryFile second;
    ASSERT_TRUE(second.OpenForReading(L"bank.tga"));
    packed.Close();
    for (const wchar_t* name : {L"bank.tga", L"BANK.TGA"}) {
        BinaryFile output;
        EXPECT_FALSE(output.Create(name));
        EXPECT_EQ(LastSystemError(), kErrorSharingViolation);
        TextFile manifest;
        EXPECT_FALSE(manifest.Create(name));
    }
    EXPECT_EQ(ReadFileText("Bank.TGA"), "the packed file");
    second.Close();
    BinaryFile output;
    EXPECT_TRUE(output.Create(L"bank.tga"));
}

class NewPackedFileTest : public ::testing::TestWithParam<ReplacementFile::Temporary> {
protected:
    void SetUp() override { WriteFileText("Effects.azp", "old contents"); }

    TempFolder folder_;
};

// While an unnamed new file is written the folder shows only the old file; a named one has a
// hidden name until Commit. Either way nothing else is there afterwards.
TEST_P(NewPackedFileTest, IsWhereTheFolderShowsItOnlyOnceCommitted) {
    ReplacementFile packed;
    ASSERT_TRUE(packed.Create(L"Effects.azp", GetParam()));
    EXPECT_EQ(packed.File().Path(), L"Effects.azp");
    packed.File().Write("new contents", 12);
    const std::size_t expected = GetParam() == ReplacementFile::Temporary::Unnamed ? 1 : 2;
    EXPECT_EQ(FolderListing(".").size(), expected);
    EXPECT_EQ(ReadFileText("Effects.azp"), "old contents");
    ASSERT_TRUE(packed.Commit());
    EXPECT_EQ(FolderListing("."), std::vector<std::string>{"Effects.azp"});
    EXPECT_EQ(ReadFileText("Effects.azp"), "new contents");
}

// A full disk: the error names the packed file the user knows, not a temporary one, and the
// old file stays. A file size limit fails the writes the way a full disk does.
TEST_P(NewPackedFileTest, AWriteThatDoesNotFitNamesThePackedFile) {
    {
        const FileSizeLimit limit(1 << 16);
        ReplacementFile packed;
        ASSERT_TRUE(packed.Create(folder_.File("Effects.azp"), GetParam()));
        const std::string block(1 << 15, 'x');
        try {
            for (int i = 0; i < 4; ++i) packed.File().Write(block.data(), block.size());
            ADD_FAILURE() << "the writes went past the limit";
        } catch (const FileError& error) {
            EXPECT_EQ(error.GetCause(), FileError::Cause::DiskFull);
            EXPECT_EQ(error.FileName(), folder_.File("Effects.azp"));
        }
    }
    EXPECT_EQ(FolderListing("."), std::vector<std::string>{"Effects.azp"});
    EXPECT_EQ(ReadFileText("Effects.azp"), "old contents");
}

// Ctrl-C and termination in the middle of writing: the program ends by that signal, the old
// file is there and no temporary file is.
TEST_P(NewPackedFileTest, ASignalWhileWritingLeavesOnlyTheOldFile) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ReplacementFile packed;
            if (!packed.Create(L"Effects.azp", GetParam())) ::_exit(3);
            packed.File().Write("half", 4);
            ::raise(signalNumber);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(FolderListing("."), std::vector<std::string>{"Effects.azp"});
        EXPECT_EQ(ReadFileText("Effects.azp"), "old contents");
    }
}

INSTANTIATE_TEST_SUITE_P(Temporary, NewPackedFileTest,
                         ::testing::Values(ReplacementFile::Temporary::Unnamed, ReplacementFile::Temporary::Named),
                         [](const auto& info) {
                             return info.param == ReplacementFile::Temporary::Unnamed ? "Unnamed" : "Named";
                         });

// A process killed with a watch on its file, and one that dismisses the watch and ends: the
// file is gone after the first, there after the second. A watch dismissed earlier keeps its
// file either way, and a change of the current folder after a watch began changes nothing. The
// watching process holds the pipe the test reads from, so reading it to its end waits for the
// watch to end: it is the child's standard error, which the watcher keeps open.
TEST(RemovalWatch, RemovesTheFileOfAKilledProcessOnlyWhenNotDismissed) {
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "dismissed");
        TempFolder folder;
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ends[0]);
            if (::dup2(ends[1], STDERR_FILENO) < 0) ::_exit(7);
            WriteFileText("temporary", "new bytes");
            WriteFileText("kept", "new bytes");
            { const RemovalWatch dismissed("kept"); }
            {
                const RemovalWatch watch("temporary");
                if (!watch.IsWatching() || ::chdir("/") != 0) ::_exit(5);
                const char ready = 1;
                if (::write(ends[1], &ready, 1) != 1) ::_exit(6);
                if (killed) ::pause();
            }
            ::_exit(0);
        }
        ::close(ends[1]);
        char ready = 0;
        ASSERT_EQ(::read(ends[0], &ready, 1), 1);
        if (killed) ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFEXITED(status), !killed);
        while (::read(ends[0], &ready, 1) > 0) {
        }
        ::close(ends[0]);
        EXPECT_EQ(fs::exists(folder.Path() / "temporary"), !killed);
        EXPECT_TRUE(fs::exists(folder.Path() / "kept"));
    }
}

TEST(TemporaryName, ASignalThatTheProgramIgnoresStaysIgnored) {
    TempFolder folder;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        WriteFileText("temporary", "");
        const TemporaryName name("temporary");
        ::raise(SIGHUP);
        ::_exit(fs::exists("temporary") ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tarnwick
