/*
 * Exercises binary files, text files, byte copying and replacement files against a real file
 * system, in a temporary folder where relative names are used. Failures to open come back as false
 * plus a Windows error code, while failures on a file already open are thrown as FileError. Copy
 * tests compare the written file with a generated pattern, so lost, repeated or misplaced bytes
 * show up. Replacement tests look at the folder listing as well as the contents, because a
 * leftover working file would be a failure too. Written files are closed or committed before their
 * final contents are read back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text_file.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::FileSizeLimit;
using test::FolderListing;
using test::ReadFileBytes;
using test::ReadFileText;
using test::TempFolder;
using test::WriteFileBytes;
using test::WriteFileText;

namespace fs = std::filesystem;

// Takes away just the write bits, so the file can still be opened for reading afterwards.
void MakeReadOnly(const fs::path& path) {
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    // The i / 251 term keeps the pattern from repeating every 256 bytes, as i * 7 alone would once
    // cut to a byte. Byte 0 is 0 but byte 256 is 1792 + 1, which wraps to 1, and byte 4096 is 16,
    // so data shifted by a whole 4096-byte page is noticed as well.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

TEST(BinaryFile, FailedOpensReportWindowsErrorCodes) {
    TempFolder folder;
    fs::create_directory("dir");
    WriteFileText("locked.bin", "keep");
    MakeReadOnly("locked.bin");

    struct Case {
        const char* what;
        bool (*open)(BinaryFile&);
        std::uint32_t error;
    };
    // A missing file and a missing folder on the way to it have different codes, and an empty name
    // counts as a bad path. The append case spells the name in capitals and still expects access
    // denied, so names have to be matched without regard to case even where the file system is
    // case-sensitive.
    const Case cases[] = {
        {"missing file", [](BinaryFile& f) { return f.OpenForReading(L"missing.bin"); }, kErrorFileNotFound},
        {"missing folder", [](BinaryFile& f) { return f.OpenForReading(L"nowhere/a.bin"); }, kErrorPathNotFound},
        {"create in missing folder", [](BinaryFile& f) { return f.Create(L"nowhere/a.bin"); }, kErrorPathNotFound},
        {"empty name", [](BinaryFile& f) { return f.OpenForReading(L""); }, kErrorPathNotFound},
        {"folder", [](BinaryFile& f) { return f.OpenForReading(L"dir"); }, kErrorAccessDenied},
        {"read-only file", [](BinaryFile& f) { return f.Create(L"locked.bin"); }, kErrorAccessDenied},
        {"append to read-only file", [](BinaryFile& f) { return f.OpenForAppend(L"LOCKED.BIN"); }, kErrorAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryFile file;
        // Clears the code left by the previous case; several cases share a code, and a stale one
        // could otherwise pass for a fresh report.
        SetLastSystemError(kErrorSuccess);
        EXPECT_FALSE(c.open(file));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(LastSystemError(), c.error);
        EXPECT_EQ(file.OpenError(), c.error);
        // The same object must be usable after a failed open, and a successful open resets its
        // stored error.
        ASSERT_TRUE(file.OpenForReading(L"locked.bin"));
        EXPECT_EQ(file.OpenError(), kErrorSuccess);
    }
    // The refused Create must not have truncated the file before failing.
    EXPECT_EQ(ReadFileText("locked.bin"), "keep");
}

TEST(BinaryFile, ReadsWritesAndSeeks) {
    TempFolder folder;
    BinaryFile file;
    ASSERT_TRUE(file.Create(L"data.bin"));
    file.Write("abcdef", 6);
    // Writing after a seek overwrites in place: XY replaces cd and the length stays 6.
    EXPECT_EQ(file.Seek(2), 2u);
    file.Write("XY", 2);
    EXPECT_EQ(file.Length(), 6u);
    file.Close();
    EXPECT_EQ(ReadFileText("data.bin"), "abXYef");

    ASSERT_TRUE(file.OpenForAppend(L"data.bin"));
    file.Write("gh", 2);
    file.Close();

    ASSERT_TRUE(file.OpenForReading(L"data.bin"));
    char buffer[16] = {};
    // The append made the file 8 bytes long, abXYefgh, so three back from the end is position 5.
    // The read asks for 16 bytes and gets the 3 that are left; a short count is how the end is
    // reported, not an error.
    EXPECT_EQ(file.Seek(-3, SeekFrom::End), 5u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "fgh");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    // Seeking past the end is allowed and returns the position asked for, unlike a seek before the
    // start, which throws. A read from there gives 0 bytes.
    EXPECT_EQ(file.Seek(100), 100u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
}

TEST(BinaryFile, ErrorsOfAnOpenFileThrowAFileErrorNamingTheFile) {
    TempFolder folder;
    WriteFileText("a.bin", "abc");
    BinaryFile file;
    ASSERT_TRUE(file.OpenForReading(L"a.bin"));
    try {
        file.Seek(-1);
        FAIL() << "a seek before the start succeeded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.GetCause(), FileError::Cause::BadSeek);
        EXPECT_EQ(e.SystemError(), kErrorNegativeSeek);
        EXPECT_EQ(e.Description(), L"Seek failed on a.bin");
    }

    BinaryFile full;
    // This device can be opened for writing, but each write to it fails as if the disk were full.
    // The error has to come from Write itself here, with no Close needed to bring it out.
    ASSERT_TRUE(full.Create(L"/dev/full"));
    try {
        full.Write("x", 1);
        FAIL() << "a write to a full disk succeeded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.SystemError(), kErrorDiskFull);
        EXPECT_EQ(e.Description(), L"Disk full while accessing /dev/full.");
    }

    BinaryFile closed;
    // A file that was never opened throws instead of returning 0, which a caller would take for
    // the end of the file.
    EXPECT_THROW(closed.Read(nullptr, 1), FileError);
}

TEST(FileError, DescriptionsNameTheFileForEachWindowsCode) {
    struct Case {
        std::uint32_t code;
        const wchar_t* description;
    };
    // Descriptions are compared exactly, including the seek text, which has no full stop. Code 999
    // takes the general text but must still be returned unchanged by SystemError.
    const Case cases[] = {
        {kErrorFileNotFound, L"x.azp was not found."},
        {kErrorPathNotFound, L"x.azp contains an invalid path."},
        {kErrorTooManyOpenFiles, L"x.azp could not be opened because there are too many open files."},
        {kErrorAccessDenied, L"Access to x.azp was denied."},
        {kErrorInvalidHandle, L"An invalid file handle was associated with x.azp."},
        {kErrorNegativeSeek, L"Seek failed on x.azp"},
        {kErrorReadFault, L"A hardware I/O error was reported while accessing x.azp."},
        {kErrorSharingViolation, L"A sharing violation occurred while accessing x.azp."},
        {kErrorDiskFull, L"Disk full while accessing x.azp."},
        {kErrorLockViolation, L"A locking violation occurred while accessing x.azp."},
        {999, L"An unknown error occurred while accessing x.azp."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const FileError error = FileError::FromSystemError(c.code, L"x.azp");
        EXPECT_EQ(error.SystemError(), c.code);
        EXPECT_EQ(error.Description(), c.description);
    }
}

// The kernel copies between two plain files; a file opened for append takes the buffered
// loop.
TEST(CopyBytes, CopiesAcrossManyBufferFullsAndStopsAtTheEnd) {
    TempFolder folder;
    const Bytes source = Pattern(200001);
    WriteFileBytes("in.bin", source);
    for (const bool append : {false, true}) {
        SCOPED_TRACE(append ? "append" : "create");
        BinaryFile in;
        BinaryFile out;
        ASSERT_TRUE(in.OpenForReading(L"in.bin"));
        // Without this the append pass would add to the file left by the create pass, and the
        // final comparison would fail.
        fs::remove("out.bin");
        ASSERT_TRUE(append ? out.OpenForAppend(L"out.bin") : out.Create(L"out.bin"));
        // Starting at 1 leaves 200000 bytes, so the copies return 150000, then the remaining 50000
        // of the 100000 asked for, then 0. Each copy carries on from where the last one left both
        // files, which the comparison of the whole output confirms.
        in.Seek(1);
        EXPECT_EQ(CopyBytes(in, out, 150000), 150000u);
        EXPECT_EQ(CopyBytes(in, out, 100000), 50000u);
        EXPECT_EQ(CopyBytes(in, out, 0), 0u);
        out.Close();
        EXPECT_EQ(ReadFileBytes("out.bin"), Bytes(source.begin() + 1, source.end()));
    }
}

// Large copies go in steps that end on boundaries of the written file; every pairing of where
// the two positions lie in a page must still copy every byte once, in order.
TEST(CopyBytes, LargeCopiesFromAnyPositionToAnyPosition) {
    TempFolder folder;
    const Bytes source = Pattern(1'300'007);
    WriteFileBytes("in.bin", source);
    struct Case {
        std::uint64_t from;
        std::size_t headerBytes;
    };
    // The pairs cover both files at a page start, only one of them off it, both at the same offset
    // (4140 and 44 are each 44 bytes into a 4096-byte page), and offsets on either side of a
    // boundary (65535 is one byte before a page start, 32769 one byte after).
    for (const Case c : {Case{0, 0}, Case{2360, 0}, Case{0, 18}, Case{4096 + 44, 44}, Case{65535, 32769}}) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.headerBytes));
        BinaryFile in;
        BinaryFile out;
        ASSERT_TRUE(in.OpenForReading(L"in.bin"));
        fs::remove("out.bin");
        ASSERT_TRUE(out.Create(L"out.bin"));
        const Bytes header(c.headerBytes, 0x5a);
        // The header moves the output position to headerBytes before copying starts, and it is
        // part of the expected contents, so a copy that wrote from position 0 would be caught.
        out.Write(header.data(), header.size());
        in.Seek(static_cast<std::int64_t>(c.from));
        // Part of it, then more than is left, which stops at the end of the file.
        const std::uint64_t rest = source.size() - c.from;
        // Over half, so the second request is too large. From position 0, rest is 1300007 and part
        // is 650003 + 300001 = 950004; the second call asks for 1300007 again and gets 350003.
        const std::uint64_t part = rest / 2 + 300'001;
        EXPECT_EQ(CopyBytes(in, out, part), part);
        EXPECT_EQ(CopyBytes(in, out, rest), rest - part);
        out.Close();
        Bytes expected = header;
        expected.insert(expected.end(), source.begin() + static_cast<std::ptrdiff_t>(c.from), source.end());
        EXPECT_TRUE(ReadFileBytes("out.bin") == expected);
    }
}

// A replacement file starts its disk writes while it is written, every few megabytes copied.
TEST(CopyBytes, IntoAReplacementFileOfManyMegabytes) {
    TempFolder folder;
    const Bytes source = Pattern(20'000'003);
    WriteFileBytes("in.bin", source);
    BinaryFile in;
    ASSERT_TRUE(in.OpenForReading(L"in.bin"));
    ReplacementFile replacement;
    ASSERT_TRUE(replacement.Create(L"out.bin"));
    // The first 9000000 bytes go in through Write and the other 11000003 through CopyBytes, so the
    // copy has to continue at the position that plain writing reached. The input is moved to the
    // same place to match.
    replacement.File().Write(source.data(), 9'000'000);
    in.Seek(9'000'000);
    EXPECT_EQ(CopyBytes(in, replacement.File(), source.size()), source.size() - 9'000'000);
    ASSERT_TRUE(replacement.Commit());
    EXPECT_TRUE(ReadFileBytes("out.bin") == source);
}

// A write that fails partway throws, naming the file written to: a small copy into a device,
// and a large one between plain files, copied in steps, that meets a file size limit, which
// fails writes the way a full disk does.
TEST(CopyBytes, AFailedWriteThrowsNamingTheFileWrittenTo) {
    // Without a limit the large copy would simply succeed, so there would be no failure to test.
    if (!FileSizeLimit::Available()) GTEST_SKIP() << "no file-size limit on this system to make a write fail";
    TempFolder folder;
    // Written before the limit is set, since at 3000000 bytes the input itself is over it.
    WriteFileBytes("in.bin", Pattern(3'000'000));
    struct Case {
        std::wstring out;
        std::uint64_t size;
    };
    // The 1000-byte copy stays far below the limit, so the device is what fails it. The large one
    // passes the 1048576-byte limit partway through. Both must be reported as a full disk.
    for (const Case& c : {Case{L"/dev/full", 1000}, Case{fs::absolute("out.bin").wstring(), 3'000'000}}) {
        SCOPED_TRACE(c.size);
        // Made anew in each pass and lifted at its end, so it no longer applies when the input is
        // read back below.
        const FileSizeLimit limit(1 << 20);
        BinaryFile in;
        BinaryFile out;
        ASSERT_TRUE(in.OpenForReading(L"in.bin"));
        ASSERT_TRUE(out.Create(c.out));
        try {
            CopyBytes(in, out, c.size);
            // Records the failure without leaving the test, so the other size is still tried.
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(e.SystemError(), kErrorDiskFull);
            // Two files take part in the copy; the error must name the output, not the input.
            EXPECT_EQ(e.FileName(), c.out);
        }
    }
    EXPECT_TRUE(ReadFileBytes("in.bin") == Pattern(3'000'000));
}

TEST(TextFile, WritesEveryLineEndAsCrLf) {
    TempFolder folder;
    TextFile text;
    ASSERT_TRUE(text.Create(L"out.txt"));
    text.Write("3\na.bin\n");
    text.Write("caf\xE9\n");
    // Long enough that the line cannot fit in a 65536-byte buffer, so the line end has to be added
    // correctly after the buffer has been emptied at least once.
    const std::string longLine(100000, 'x');
    text.Write(longLine + "\n");
    text.Close();
    EXPECT_EQ(ReadFileText("out.txt"), "3\r\na.bin\r\ncaf\xE9\r\n" + longLine + "\r\n");
}

TEST(TextFile, ReadsLinesWithoutTheirLineEnds) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    // Both CR LF and a bare LF end a line, but a CR without LF is part of the text. A last line
    // without a line end is still returned, while a final line end does not produce an extra empty
    // line. The case with a NUL gives its lengths explicitly, because a plain literal would stop
    // at the NUL.
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\r\n", {"a\rb"}},
        {std::string("n\0l\xFF\r\n", 6), {std::string("n\0l\xFF", 4)}},
        // a CR LF that straddles the end of the first buffer full
        {std::string(65535, 'y') + "\r\nz", {std::string(65535, 'y'), "z"}},
        {std::string(70000, 'y') + "\r\n", {std::string(70000, 'y')}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 16));
        WriteFileText("in.txt", c.content);
        TextFile text;
        ASSERT_TRUE(text.OpenForReading(L"in.txt"));
        std::vector<std::string> lines;
        std::string line;
        while (text.ReadLine(line)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        // Reading on after the end must keep returning false.
        EXPECT_FALSE(text.ReadLine(line));
    }
}

TEST(TextFile, AWriteErrorOnCloseThrowsAndTheDestructorStaysQuiet) {
    TextFile text;
    ASSERT_TRUE(text.Create(L"/dev/full"));
    // The text is held back until Close, so this write does not fail although the device takes
    // nothing. A caller that skips Close never hears of the error.
    text.Write("line\n");
    EXPECT_THROW(text.Close(), FileError);
    EXPECT_FALSE(text.IsOpen());
    TextFile abandoned;
    ASSERT_TRUE(abandoned.Create(L"/dev/full"));
    // Left unclosed on purpose: the destructor meets the same write error and has to swallow it,
    // since an exception leaving a destructor would normally end the program.
    abandoned.Write("line\n");
}

class ReplacementFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileText("Effects.azp", "old contents");
        // An uncommon mode, so that the commit test can tell a mode carried over from the old file
        // from a default one.
        fs::permissions("Effects.azp", fs::perms(0640));
    }
    void ExpectOnlyTheOldFile() {
        EXPECT_EQ(ReadFileText("Effects.azp"), "old contents");
        // Listing the folder also catches a half-written new file left beside the old one.
        EXPECT_EQ(FolderListing(folder_.Path()), std::vector<std::string>{"Effects.azp"});
    }
    // Runs `body` once with the commit's sync and once without, as for the files a rebuild
    // makes only to pack them.
    template <typename Body>
    void WithAndWithoutSync(Body body) {
        for (const bool synced : {true, false}) {
            SCOPED_TRACE(synced ? "synced" : "unsynced");
            // Held in an optional so that the scope either covers the whole of body or does not
            // exist at all. It ends with the pass, so the setting does not leak into later tests.
            std::optional<UnsyncedCommitScope> unsynced;
            if (!synced) unsynced.emplace();
            body();
        }
    }

    // As a member it is built before SetUp runs, so the files made there by relative name land in
    // this folder.
    TempFolder folder_;
};

// The same, the old file kept until Commit, where a commit skips its sync, as it does for
// the files a rebuild makes only to pack them.
TEST_F(ReplacementFileTest, CommitPutsTheNewFileInTheOldOnesPlace) {
    WithAndWithoutSync([&] {
        // The first pass leaves "new" in the file, so the second needs the old contents put back
        // before it can show that they survive until Commit.
        WriteFileText("Effects.azp", "old contents");
        ReplacementFile replacement;
        // The capitals must find the existing file, and the listing after Commit must show its
        // original spelling and no second file.
        ASSERT_TRUE(replacement.Create(L"EFFECTS.AZP"));
        replacement.File().Write("new", 3);
        EXPECT_EQ(ReadFileText("Effects.azp"), "old contents");
        ASSERT_TRUE(replacement.Commit());
        EXPECT_EQ(ReadFileText("Effects.azp"), "new");
        EXPECT_EQ(FolderListing(folder_.Path()), std::vector<std::string>{"Effects.azp"});
        // Windows files carry no mode bits to keep.
        if (!test::OnWindows()) {
            EXPECT_EQ(fs::status("Effects.azp").permissions(), fs::perms(0640));
        }
    });
}

TEST_F(ReplacementFileTest, WithoutCommitTheOldFileStaysByteForByte) {
    WithAndWithoutSync([&] {
        {
            ReplacementFile replacement;
            ASSERT_TRUE(replacement.Create(L"Effects.azp"));
            replacement.File().Write("half", 4);
        }
        // Checked after the block because discarding the new file is the destructor's work. The
        // second half repeats this with an exception, where the destructor runs during unwinding.
        ExpectOnlyTheOldFile();
        try {
            ReplacementFile replacement;
            ASSERT_TRUE(replacement.Create(L"Effects.azp"));
            replacement.File().Write("half", 4);
            throw std::runtime_error("the rebuild stopped");
        } catch (const std::runtime_error&) {
        }
        ExpectOnlyTheOldFile();
    });
}

TEST_F(ReplacementFileTest, RefusesAReadOnlyFileOrAFolder) {
    // On POSIX a rename over a file depends on the folder's permissions, not on the file's, so the
    // system would let a read-only file be replaced. Create therefore has to refuse it, before
    // anything is written.
    MakeReadOnly("Effects.azp");
    ReplacementFile replacement;
    EXPECT_FALSE(replacement.Create(L"Effects.azp"));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    fs::create_directory("folder.azp");
    EXPECT_FALSE(replacement.Create(L"folder.azp"));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    EXPECT_FALSE(replacement.Create(L"nowhere/new.azp"));
    EXPECT_EQ(LastSystemError(), kErrorPathNotFound);
    // Removed so that the listing check sees just what the failed calls left behind.
    fs::remove("folder.azp");
    ExpectOnlyTheOldFile();
}

TEST_F(ReplacementFileTest, CreatesAFileThatWasNotThere) {
    WithAndWithoutSync([&] {
        // Does nothing in the first pass, as removing a missing file is not an error, and deletes
        // the first pass's result in the second, so that both start without the file.
        fs::remove("New.azp");
        ReplacementFile replacement;
        ASSERT_TRUE(replacement.Create(folder_.File("New.azp")));
        replacement.File().Write("n", 1);
        ASSERT_TRUE(replacement.Commit());
        EXPECT_EQ(ReadFileText("New.azp"), "n");
        EXPECT_EQ(FolderListing(folder_.Path()), (std::vector<std::string>{"Effects.azp", "New.azp"}));
    });
}

// Another program may put a folder where the old file was while the new one is written:
// Commit fails and leaves the folder as it found it, with nothing beside it.
TEST_F(ReplacementFileTest, AFolderPutInTheOldFilesPlaceStays) {
    // Windows refuses to delete or rename over a file a test has open, and the file system
    // renames through which a folder could change places with the new file are POSIX's.
    if (test::OnWindows()) GTEST_SKIP() << "the exchange of a file for a folder is a POSIX rename";
    WithAndWithoutSync([&] {
        WriteFileText("Effects.azp", "old contents");
        ReplacementFile replacement;
        ASSERT_TRUE(replacement.Create(L"Effects.azp"));
        replacement.File().Write("new", 3);
        // The swap happens after Create has accepted the target, so a check made only at that
        // point would miss it and Commit has to cope with the folder itself.
        fs::remove("Effects.azp");
        fs::create_directory("Effects.azp");
        WriteFileText("Effects.azp/inside.txt", "kept");
        EXPECT_FALSE(replacement.Commit());
        EXPECT_EQ(ReadFileText("Effects.azp/inside.txt"), "kept");
        // The replacement object is still alive here, so a failed Commit has to clear away the new
        // file itself and not leave it to the destructor.
        EXPECT_EQ(FolderListing(folder_.Path()), std::vector<std::string>{"Effects.azp"});
        // The next pass writes a plain file under this name, which a folder would block.
        fs::remove_all("Effects.azp");
    });
}

}  // namespace
}  // namespace tarnwick
