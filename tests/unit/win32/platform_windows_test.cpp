// The Windows part of the platform layer: paths, file identity, share modes, 64-bit offsets,
// the replacement file, device names, the console's output and the system's error texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/console.h"
#include "platform/file_error.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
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

// A path is made whole as Windows makes it whole: a drive's own current folder for "Z:name", the
// current drive's root for "\\name", dots and '/' resolved.
TEST(WindowsPaths, FullPathsResolveDriveRelativeAndRootedPathsAsWindowsDoes) {
    TempFolder folder;
    const std::wstring current = CurrentFolder();
    ASSERT_GE(current.size(), 3u);
    ASSERT_EQ(current.substr(1, 2), L":\\");
    const std::wstring drive = current.substr(0, 2);
    struct Case {
        std::wstring path;
        std::wstring full;
    };
    const Case cases[] = {
        {L"KRImages.pix", current + L"\\KRImages.pix"},
        {drive + L"KRImages.pix", current + L"\\KRImages.pix"},
        {L"\\KRImages.pix", drive + L"\\KRImages.pix"},
        {L"mod/../KRImages.pix", current + L"\\KRImages.pix"},
        {current + L"\\.\\mod\\KRImages.pix", current + L"\\mod\\KRImages.pix"},
        {L"\\\\server\\share\\KRImages.pix", L"\\\\server\\share\\KRImages.pix"},
    };
    for (const Case& c : cases) EXPECT_EQ(FullPath(c.path), c.full) << fs::path(c.path).string();
}

constexpr wchar_t kNamesLine[] = L"\x0401\x043B\x043A\x0430 M\x00FCsik \x03A9\x03BC\x03AD\x03B3\x03B1";  // "Ёлка Müsik Ωμέγα"

// A line reaches a console as the characters it holds, whatever the console's code page.
TEST(WindowsConsole, ALineReachesAConsoleAsTheCharactersItHolds) {
    const std::wstring line = kNamesLine;
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(console, &info)) {
        ::CloseHandle(console);
        ::FreeConsole();
        GTEST_SKIP() << "the console has no screen to read back (Wine's console host without a display)";
    }
    std::FILE* toConsole = ::_fdopen(::_open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_BINARY), "wb");
    ASSERT_NE(toConsole, nullptr);
    EXPECT_TRUE(WriteText(toConsole, WideToUtf8(line) + "\n"));
    std::wstring shown(line.size(), L'\0');
    DWORD read = 0;
    const COORD start{0, info.dwCursorPosition.Y};
    EXPECT_TRUE(::ReadConsoleOutputCharacterW(console, shown.data(), static_cast<DWORD>(shown.size()), start, &read));
    shown.resize(read);
    EXPECT_EQ(shown, line);
    std::fclose(toConsole);
    ::FreeConsole();
}

// ... and a pipe as its UTF-8 bytes, in one piece.
TEST(WindowsConsole, ALineReachesAPipeAsItsUtf8Bytes) {
    const std::string line = WideToUtf8(kNamesLine) + "\n";
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(::CreatePipe(&reader, &writer, nullptr, 1 << 16));
    std::FILE* toPipe = ::_fdopen(::_open_osfhandle(reinterpret_cast<std::intptr_t>(writer), _O_BINARY), "wb");
    ASSERT_NE(toPipe, nullptr);
    EXPECT_TRUE(WriteText(toPipe, line));
    std::string bytes(256, '\0');
    DWORD got = 0;
    EXPECT_TRUE(::ReadFile(reader, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr));
    bytes.resize(got);
    EXPECT_EQ(bytes, line);
    std::fclose(toPipe);
    ::CloseHandle(reader);
}

// A code none of the layer's own gets the system's text, in the form of the others.
TEST(WindowsErrors, ACodeOfNoneOfTheLayersOwnGetsTheSystemsText) {
    for (const DWORD code : {DWORD{ERROR_DIRECTORY}, DWORD{ERROR_NOT_READY}, DWORD{ERROR_BAD_EXE_FORMAT}}) {
        wchar_t* buffer = nullptr;
        ASSERT_GT(::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr),
                  0u);
        const std::wstring system = buffer;
        ::LocalFree(buffer);
        const std::wstring text = SystemErrorText(code);
        ASSERT_GT(text.size(), 1u) << code;
        EXPECT_TRUE(std::iswlower(static_cast<wint_t>(text[0]))) << code;
        EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos) << code;
        EXPECT_NE(text.back(), L'.') << code;
        EXPECT_EQ(system.find(text.substr(1)), 1u) << code << ": " << WideToUtf8(system);
    }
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
        EXPECT_NE(::GetFileAttributesW((folder.Path() / during[0]).wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
        EXPECT_EQ(ReadFileText("Effects.azp"), "old");
    }
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Effects.azp"});
    ReplacementFile output;
    ASSERT_TRUE(output.Create(L"Effects.azp"));
    output.File().Write("new", 3);
    ASSERT_TRUE(output.Commit());
    EXPECT_EQ(ReadFileText("Effects.azp"), "new");
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"Effects.azp"});
    // In its place it is a file like any other, shown by Explorer and dir, and no file the
    // next replacement takes for a left new file.
    const DWORD attributes = ::GetFileAttributesW((folder.Path() / "Effects.azp").wstring().c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM), 0u) << attributes;
}

// A hidden new file that a killed writer left (its delete-on-close mark not yet set, or
// already cleared) is removed by the next replacement of the same file, whether or not that
// one is committed; one that a running writer holds open stays, and so does everything that
// only looks like one. The folder index forgets the removed names.
TEST(WindowsFiles, TheNextReplacementRemovesTheNewFilesOfDeadWritersOfTheSameFile) {
    struct Entry {
        const char* name;
        bool hidden;
        bool folder;
        bool heldOpen;
        bool removed;
    };
    const Entry entries[] = {
        {".Effects.azp.new4242-0", true, false, false, true},
        {".EFFECTS.AZP.new17-12", true, false, false, true},
        {".Effects.azp.new4243-1", true, false, true, false},
        {".Effects.azp.new4244-0", false, false, false, false},
        {".Effects.azp.new4245-0", true, true, false, false},
        {".Effects.azp.new", true, false, false, false},
        {".Effects.azp.new12-", true, false, false, false},
        {".Effects.azp.new-3", true, false, false, false},
        {".Effects.azp.new12-3x", true, false, false, false},
        {".Effects.azp.new12-3.bak", true, false, false, false},
        {".Effects.azp.old12-3", true, false, false, false},
        {".Effects.azpx.new12-3", true, false, false, false},
        {".Other.azp.new12-3", true, false, false, false},
    };
    TempFolder folder;
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "not committed");
        WriteFileText("Effects.azp", "old");
        std::vector<std::string> staying{"Effects.azp"};
        HANDLE held = INVALID_HANDLE_VALUE;
        for (const Entry& e : entries) {
            const std::wstring name = fs::path(e.name).wstring();
            if (e.heldOpen) {
                held = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);
                ASSERT_NE(held, INVALID_HANDLE_VALUE);
            } else {
                if (e.folder) fs::create_directory(e.name);
                else WriteFileText(e.name, "left");
                const DWORD attributes = e.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
                ASSERT_TRUE(::SetFileAttributesW(name.c_str(), e.hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes));
                // Wine shows every name that starts with a dot as hidden: there a visible one
                // can't be made.
                if (!e.hidden && (::GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0) {
                    fs::remove(e.name);
                    continue;
                }
            }
            if (!e.removed) staying.push_back(e.name);
        }
        std::sort(staying.begin(), staying.end());
        {
            FolderIndexScope command;
            std::vector<std::wstring> indexed;
            ASSERT_TRUE(ListFolder(L"", indexed));
            {
                ReplacementFile output;
                ASSERT_TRUE(output.Create(L"Effects.azp"));
                output.File().Write("new", 3);
                if (commit) {
                    ASSERT_TRUE(output.Commit());
                }
            }
            ASSERT_TRUE(ListFolder(L"", indexed));
            std::vector<std::string> listed;
            for (const std::wstring& name : indexed) listed.push_back(fs::path(name).string());
            std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, staying);
        }
        EXPECT_EQ(ReadFileText("Effects.azp"), commit ? "new" : "old");
        EXPECT_EQ(FolderListing(folder.Path()), staying);
        ::CloseHandle(held);
        for (const std::string& name : staying) fs::remove(name);
    }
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
