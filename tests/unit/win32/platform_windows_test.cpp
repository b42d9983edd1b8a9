// The Windows part of the platform layer: paths, file identity, share modes, 64-bit offsets,
// the replacement file and device names.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/binary_file.h"
#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::FolderListing;
using test::ReadFileText;
using test::TempFolder;
using test::WriteFileText;

namespace fs = std::filesystem;

TEST(WindowsPaths, DriveLettersAndUncPathsAreAbsoluteAndBuiltPathsUseBackslashes) {
    struct Case {
        const wchar_t* path;
        bool absolute;
    };
    const Case cases[] = {
        {L"C:\\Games\\music.sfx", true}, {L"c:/Games/music.sfx", true}, {L"\\\\server\\share\\music.sfx", true},
        {L"\\\\?\\C:\\Games\\music.sfx", true}, {L"\\Games\\music.sfx", true}, {L"C:music.sfx", false},
        {L"Games\\music.sfx", false},           {L"music.sfx", false},      {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << fs::path(c.path).string();
    EXPECT_EQ(JoinPath(L"C:\\Games", L"music.sfx"), L"C:\\Games\\music.sfx");
    EXPECT_EQ(JoinPath(L"C:\\Games/", L"music.sfx"), L"C:\\Games/music.sfx");
    EXPECT_EQ(FolderPart(L"C:\\Games/Mod\\music.sfx"), L"C:\\Games/Mod\\");
    const std::wstring executable = ExecutableFolder();
    ASSERT_GE(executable.size(), 3u);
    EXPECT_EQ(executable.substr(1, 2), L":\\");
}

// The C runtime gives every file the same inode on Windows; the file index tells files apart.
TEST(WindowsFiles, FileIdentityTellsFilesApartAndFindsOneUnderEveryName) {
    TempFolder folder;
    WriteFileText("one.bin", "1");
    WriteFileText("two.bin", "2");
    EXPECT_FALSE(IsSameFile(L"one.bin", L"two.bin"));
    EXPECT_TRUE(IsSameFile(L"one.bin", L"ONE.BIN"));
    EXPECT_TRUE(IsSameFile(L"one.bin", folder.File("one.bin")));
    BinaryFile reading;
    ASSERT_TRUE(reading.OpenForReading(L"one.bin"));
    EXPECT_TRUE(IsOpenForReading(L"One.Bin"));
    EXPECT_FALSE(IsOpenForReading(L"two.bin"));
    BinaryFile output;
    EXPECT_FALSE(output.Create(L"ONE.bin"));
    EXPECT_EQ(output.OpenError(), kErrorSharingViolation);
    EXPECT_TRUE(output.Create(L"two.bin"));
}

// What one open allows, another open of the same file must respect, as Windows enforces it.
TEST(WindowsFiles, ShareModesAreEnforced) {
    TempFolder folder;
    WriteFileText("shared.bin", "bytes");
    struct Case {
        const char* what;
        ShareMode first;
        bool firstWrites;
        bool secondWrites;
        bool allowed;
    };
    const Case cases[] = {
        {"two readers, deny none", ShareMode::DenyNone, false, false, true},
        {"two readers, deny write", ShareMode::DenyWrite, false, false, true},
        {"a reader that denies writing", ShareMode::DenyWrite, false, true, false},
        {"a writer that denies everything, then a reader", ShareMode::Exclusive, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryFile first;
        ASSERT_TRUE(c.firstWrites ? first.OpenForAppend(L"shared.bin", c.first) : first.OpenForReading(L"shared.bin", c.first));
        const HANDLE second = ::CreateFileW(L"shared.bin", c.secondWrites ? GENERIC_WRITE : GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.allowed);
        if (second != INVALID_HANDLE_VALUE) ::CloseHandle(second);
    }
}

// A file grows past 4 GB by a seek and one write (under Wine on Linux the gap stays sparse).
TEST(WindowsFiles, OffsetsPastFourGigabytes) {
    TempFolder folder;
    constexpr std::uint64_t kFar = (std::uint64_t{5} << 30) + 3;
    {
        BinaryFile file;
        ASSERT_TRUE(file.Create(L"large.bin"));
        EXPECT_EQ(file.Seek(static_cast<std::int64_t>(kFar)), kFar);
        file.Write("end", 3);
        EXPECT_EQ(file.Length(), kFar + 3);
    }
    BinaryFile file;
    ASSERT_TRUE(file.OpenForReading(L"large.bin"));
    EXPECT_EQ(file.Length(), kFar + 3);
    EXPECT_EQ(file.Seek(-3, SeekFrom::End), kFar);
    char end[3] = {};
    EXPECT_EQ(file.Read(end, 3), 3u);
    EXPECT_EQ(std::string(end, 3), "end");
    file.Close();
    fs::remove("large.bin");
}

// Until Commit the new file is a hidden file of its own; after a failure, or a handle closed
// without Commit, nothing of it is left.
TEST(WindowsFiles, TheReplacementFileIsHiddenUntilCommittedAndGoneWithoutIt) {
    TempFolder folder;
    WriteFileText("Effects.azp", "old");
    {
        ReplacementFile output;
        ASSERT_TRUE(output.Create(L"effects.AZP"));
        output.File().Write("new", 3);
        const std::vector<std::string> during = FolderListing(folder.Path());
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during[0].rfind(".Effects.azp.new", 0), 0u) << during[0];
        EXPECT_EQ(ReadFileText("Effects.azp"), "old");
    }
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Effects.azp"});
    ReplacementFile output;
    ASSERT_TRUE(output.Create(L"Effects.azp"));
    output.File().Write("new", 3);
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(ReadFileText("Effects.azp"), "new");
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Effects.azp"});
}

// The read-only attribute keeps the program from writing a file, whoever runs it.
TEST(WindowsFiles, TheReadOnlyAttributeIsNeverWritten) {
    TempFolder folder;
    WriteFileText("locked.pix", "old");
    ASSERT_TRUE(::SetFileAttributesW(L"locked.pix", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(IsReadOnlyFile(L"LOCKED.pix"));
    BinaryFile file;
    EXPECT_FALSE(file.Create(L"locked.pix"));
    EXPECT_EQ(file.OpenError(), kErrorAccessDenied);
    EXPECT_FALSE(file.OpenForAppend(L"locked.pix"));
    ReplacementFile output;
    EXPECT_FALSE(output.Create(L"locked.pix"));
    EXPECT_EQ(LastSystemError(), kErrorAccessDenied);
    EXPECT_FALSE(DeleteFileByName(L"locked.pix"));
    ::SetFileAttributesW(L"locked.pix", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileText("locked.pix"), "old");
}

// A device name is the device in every folder, whatever extension follows it: no name from a
// packed file may become one.
TEST(WindowsFiles, DeviceNamesAreNeverPlainFileNames) {
    for (const wchar_t* name : {L"CON", L"nul", L"Aux.txt", L"COM1", L"lpt9.bin", L"CON .tga", L"com\xB9"}) {
        EXPECT_FALSE(IsPlainFileName(name)) << fs::path(name).string();
    }
    TempFolder folder;
    BinaryFile device;
    ASSERT_TRUE(device.Create(L"NUL"));
    device.Write("gone", 4);
    device.Close();
    EXPECT_TRUE(FolderListing(folder.Path()).empty());
}

}  // namespace
}  // namespace tarnwick
