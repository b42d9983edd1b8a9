/*
 * Checks how the platform layer treats file names and folders: splitting and joining paths,
 * refusing names, matching wildcards, and finding a file whatever the letter case. Tests that
 * touch the disk work in a TempFolder that is also the current folder, so bare names land there.
 * Files go in through test helpers or std::filesystem, are reached through the platform calls, and
 * are then checked against what the disk holds. The LetterCaseRule tests run name lookups with and
 * without a live FolderIndexScope, since the answers must be the same either way.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/folder.h"
#include "platform/folder_index.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ReadFileText;
using test::TempFolder;
using test::WriteFileText;

// Reads the disk through std::filesystem and not through FindFiles, so a wrong answer from the
// folder index can't hide here. The iterator gives entries in no set order; sorting lets tests
// compare whole lists.
std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderPart, EndsAtTheLastSeparatorOfEitherKind) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        const wchar_t* name;
    };
    // The folder part keeps its last separator, so folder and name put together give the path
    // back: "a/b\c.bin" is "a/b\" and "c.bin". Without a separator the folder is empty, and a path
    // that ends in one has an empty name.
    const Case cases[] = {
        {L"C:\\Games\\FX\\Effects.azp", L"C:\\Games\\FX\\", L"Effects.azp"},
        {L"/data/fx/Effects.azp", L"/data/fx/", L"Effects.azp"},
        {L"a/b\\c.bin", L"a/b\\", L"c.bin"},
        {L"Effects.azp", L"", L"Effects.azp"},
        {L"folder/", L"folder/", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderPart(c.path), c.folder);
        EXPECT_EQ(FileNamePart(c.path), c.name);
    }
    // An empty folder adds no separator, which would turn the bare name "a" into a path from the
    // root.
    EXPECT_EQ(JoinPath(L"", L"a"), L"a");
    EXPECT_EQ(JoinPath(L"/x", L"a"), std::wstring(L"/x") + PathSeparator() + L"a");
    // A folder that already ends in a separator gets no second one.
    EXPECT_EQ(JoinPath(L"C:\\x\\", L"a"), L"C:\\x\\a");
}

TEST(IsPlainFileName, RefusesEveryNameThatCouldLeaveTheFolderOrNotReachWindows) {
    struct Case {
        const wchar_t* name;
        bool plain;
    };
    // Several plain names lie just beside a refused one: "CONSOLE.tga" only starts with CON,
    // "com10.wav" has one digit too many, and "LPT.txt" has none. A device name stays refused
    // whatever its case or extension, and with a space before the dot, as in "CON .txt". The last
    // case ends in a superscript one, which Windows counts as the digit of COM1.
    const Case cases[] = {
        // Names that stay in the folder.
        {L"a.bin", true}, {L"FXData.fx", true}, {L"a..b", true}, {L".hidden", true}, {L"caf\xE9", true},
        {L"CONSOLE.tga", true}, {L"com10.wav", true}, {L"LPT.txt", true}, {L"xNUL", true}, {L"a b.tga", true},
        // Names that could leave it.
        {L"", false}, {L".", false}, {L"..", false}, {L"../a.bin", false}, {L"sub/a.bin", false},
        {L"sub\\a.bin", false}, {L"/etc/x", false}, {L"C:", false}, {L"c:x.bin", false}, {L"a/", false},
        {L"a\r\nb.bin", false}, {L"tab\tname", false}, {L"esc\x1b[31m", false},
        // Names Windows cannot hold.
        {L"1:x", false}, {L"a<b", false}, {L"a>b", false}, {L"say\"hi\"", false}, {L"a|b", false},
        {L"what?.tga", false}, {L"*.tga", false}, {L"...", false}, {L"name.", false}, {L"name ", false},
        {L"CON", false}, {L"con.tga", false}, {L"Nul.txt", false}, {L"PRN.a.b", false}, {L"aux", false},
        {L"COM1", false}, {L"com9.wav", false}, {L"LPT1.tga", false}, {L"lpt5", false}, {L"CON .txt", false},
        {L"COM\xB9.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPlainFileName(c.name), c.plain);
    }
}

TEST(WildcardMatch, MatchesStarAndQuestionMarkIgnoringCase) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    };
    // A pattern must cover the whole name: "a*b" fails on "abc" because the c is left over. A star
    // may stand for nothing, a question mark needs exactly one character, and a star within the
    // name is an ordinary character, so "*a" matches "*ba". The last case needs case folding
    // beyond ASCII.
    const Case cases[] = {
        {L"*.azp", L"Effects.AZP", true}, {L"*.azp", L"Effects.azp.bak", false},
        {L"*", L"", true},                {L"?", L"", false},
        {L"?.tga", L"a.TGA", true},       {L"?.tga", L"ab.tga", false},
        {L"a*b*c", L"aXXbYc", true},      {L"a*b", L"ab", true},
        {L"a*b", L"abc", false},          {L"*a", L"*ba", true},
        {L"CAF\xC9*", L"caf\xE9.bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.pattern) + L" " + c.name);
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match);
    }
}

// A member "FXDATA.FX" is the loose file "FXData.fx": every way the program reaches a bare
// name finds the one file whatever the letter case.
TEST(LetterCaseRule, OpenCreateAndDeleteReachTheFileWhateverTheCase) {
    TempFolder folder;
    WriteFileText("FXData.fx", "old");

    BinaryFile reader;
    ASSERT_TRUE(reader.OpenForReading(L"FXDATA.FX"));
    // The path is the name as the folder spells it, not as the caller asked for it.
    EXPECT_EQ(reader.Path(), L"FXData.fx");
    char bytes[3] = {};
    EXPECT_EQ(reader.Read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "old");
    // Closed before the same file is created anew, since Windows can refuse that while a handle is
    // open.
    reader.Close();

    BinaryFile writer;
    // On a file system that tells case apart, creating under the name as given would leave a
    // second file beside the first. The listing below must show one entry with its old spelling
    // and the new content.
    ASSERT_TRUE(writer.Create(L"fxdata.FX"));
    writer.Write("new!", 4);
    writer.Close();
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"FXData.fx"});
    EXPECT_EQ(ReadFileText("FXData.fx"), "new!");

    TextFile text;
    ASSERT_TRUE(text.OpenForReading(L"fxDATA.fx"));
    std::string line;
    EXPECT_TRUE(text.ReadLine(line));
    EXPECT_EQ(line, "new!");
    text.Close();

    EXPECT_TRUE(FileExists(L"FxData.Fx"));
    EXPECT_TRUE(DeleteFileByName(L"FXDATA.fx"));
    EXPECT_TRUE(FolderListing(folder.Path()).empty());
    EXPECT_FALSE(DeleteFileByName(L"FXDATA.fx"));
    // The error code belongs to the failed delete just above; another platform call in between
    // could replace it.
    EXPECT_EQ(LastSystemError(), kErrorFileNotFound);
}

TEST(LetterCaseRule, TheExactNameWinsOverOneThatDiffersInCase) {
    if (test::OnWindows()) GTEST_SKIP() << "Windows file names ignore letter case: a folder can't hold both names";
    TempFolder folder;
    WriteFileText("a.txt", "lower");
    WriteFileText("A.TXT", "upper");
    TextFile text;
    std::string line;
    // Both names are asked for, because a lookup that simply took the first match would still get
    // one of them right.
    ASSERT_TRUE(text.OpenForReading(L"A.TXT"));
    ASSERT_TRUE(text.ReadLine(line));
    EXPECT_EQ(line, "upper");
    ASSERT_TRUE(text.OpenForReading(L"a.txt"));
    ASSERT_TRUE(text.ReadLine(line));
    EXPECT_EQ(line, "lower");
}

// Inside one command each folder is read once; what the program creates, replaces and
// deletes in the meantime keeps every answer exact.
TEST(LetterCaseRule, HoldsForFilesCreatedAndDeletedDuringOneCommand) {
    TempFolder folder;
    WriteFileText("M00001.BIN", "old");
    {
        // From the first lookup on, answers may come from a remembered listing, so each create,
        // delete and commit below has to be reflected in it until the scope ends at the closing
        // brace.
        const FolderIndexScope command;
        BinaryFile file;
        ASSERT_TRUE(file.Create(L"m00001.bin"));
        EXPECT_EQ(file.Path(), L"M00001.BIN");
        file.Close();

        ASSERT_TRUE(file.Create(L"Fresh.Tga"));
        file.Close();
        // The new file must be found by a bare name, by a full path and by a pattern.
        EXPECT_EQ(ResolveName(L"FRESH.TGA"), L"Fresh.Tga");
        EXPECT_TRUE(FileExists(folder.File("fresh.tga")));
        EXPECT_EQ(FindFiles(L"*.tga"), std::vector<std::wstring>{L"Fresh.Tga"});

        ASSERT_TRUE(DeleteFileByName(L"m00001.Bin"));
        EXPECT_FALSE(FileExists(L"M00001.BIN"));
        ASSERT_TRUE(file.Create(L"m00001.bin"));
        // After the delete the old spelling must be forgotten too: the file created now takes the
        // spelling asked for, where the first Create kept "M00001.BIN".
        EXPECT_EQ(file.Path(), L"m00001.bin");
        file.Close();

        {
            // Goes out of scope without Commit, so neither "Other.azp" nor a working file may show
            // up in the two listings below.
            ReplacementFile abandoned;
            ASSERT_TRUE(abandoned.Create(L"Other.azp"));
        }
        ReplacementFile packed;
        ASSERT_TRUE(packed.Create(L"Effects.azp"));
        ASSERT_TRUE(packed.Commit());
        EXPECT_EQ(ResolveName(L"EFFECTS.AZP"), L"Effects.azp");
        EXPECT_EQ(FindFiles(L"*"), (std::vector<std::wstring>{L"Effects.azp", L"Fresh.Tga", L"m00001.bin"}));
        EXPECT_EQ(FolderListing(folder.Path()), (std::vector<std::string>{"Effects.azp", "Fresh.Tga", "m00001.bin"}));
    }
    // Between commands another program adds and removes files; the next command sees them.
    WriteFileText("LOOSE.WAV", "");
    // Removed behind the index's back, through the standard library and with no scope alive.
    std::filesystem::remove("Fresh.Tga");
    {
        const FolderIndexScope command;
        EXPECT_EQ(ResolveName(L"loose.wav"), L"LOOSE.WAV");
        // A name that matches nothing comes back as it was given.
        EXPECT_EQ(ResolveName(L"fresh.tga"), L"fresh.tga");
        EXPECT_EQ(FindFiles(L"*.WAV"), std::vector<std::wstring>{L"LOOSE.WAV"});
    }
}

// A relative name names a file of the new current folder once a command changes folder.
TEST(LetterCaseRule, FollowsAChangeOfFolderDuringOneCommand) {
    TempFolder folder;
    std::filesystem::create_directory("Sub");
    WriteFileText("Sub/NOTE.TXT", "");
    const FolderIndexScope command;
    // No file matches in the outer folder yet. The lookup also comes before the change of folder,
    // so an answer remembered for the bare name would be wrong after it.
    EXPECT_EQ(ResolveName(L"note.txt"), L"note.txt");
    ASSERT_TRUE(SetCurrentFolder(L"Sub"));
    EXPECT_EQ(ResolveName(L"note.txt"), L"NOTE.TXT");
    BinaryFile file;
    ASSERT_TRUE(file.Create(L"Fresh.tga"));
    file.Close();
    EXPECT_EQ(ResolveName(L"FRESH.TGA"), L"Fresh.tga");
    EXPECT_EQ(FolderListing(folder.Path() / "Sub"), (std::vector<std::string>{"Fresh.tga", "NOTE.TXT"}));
}

// Of several names that differ only in case, the exact one wins, otherwise the first in
// sorting order, whatever order the file system lists them in.
TEST(LetterCaseRule, NamesThatDifferOnlyInCaseResolveTheSameWayEveryTime) {
    if (test::OnWindows()) GTEST_SKIP() << "Windows file names ignore letter case: a folder can't hold these names";
    TempFolder folder;
    // Capitals sort before small letters, so the order is "B.TXT", "B.txt", "b.TXT". "b.txt" has
    // no exact match and gets the first of them.
    for (const char* name : {"b.TXT", "B.txt", "B.TXT"}) WriteFileText(name, name);
    for (const bool inCommand : {false, true}) {
        SCOPED_TRACE(inCommand ? "in a command" : "outside a command");
        // An optional lets one loop body run both ways; the scope it may hold ends with each pass.
        std::optional<FolderIndexScope> command;
        if (inCommand) command.emplace();
        EXPECT_EQ(ResolveName(L"b.txt"), L"B.TXT");
        EXPECT_EQ(ResolveName(L"b.TXT"), L"b.TXT");
        EXPECT_EQ(ResolveName(L"B.txt"), L"B.txt");
        EXPECT_EQ(ResolveName(folder.File("b.Txt")), folder.File("B.TXT"));
    }
}

TEST(FindFiles, MatchesIgnoringCaseAndSortsByName) {
    TempFolder folder;
    for (const char* name : {"b.TGA", "a.tga", "ab.tga", "c.txt"}) WriteFileText(name, "");
    // The dot sorts before the letter b, which puts "a.tga" ahead of "ab.tga".
    EXPECT_EQ(FindFiles(L"*.tga"), (std::vector<std::wstring>{L"a.tga", L"ab.tga", L"b.TGA"}));
    EXPECT_EQ(FindFiles(L"?.TGA"), (std::vector<std::wstring>{L"a.tga", L"b.TGA"}));
    // A folder in the pattern says where to look; the results are still bare names.
    EXPECT_EQ(FindFiles(folder.File("*.TXT")), std::vector<std::wstring>{L"c.txt"});
    EXPECT_TRUE(FindFiles(L"*.wav").empty());
}

// A fifo would keep an open for reading waiting and a device gives bytes without end, so what
// a path is must be known without opening it.
TEST(FileKindOf, TellsWhatStandsAtAPathWithoutOpeningIt) {
    TempFolder folder;
    WriteFileText(folder.Path() / "Seven.bin", "7 bytes");
    std::filesystem::create_directory(folder.Path() / "sub");
    // False where no fifo can be made, and then the fifo case is left out.
    const bool fifo = test::MakeFifo(folder.Path() / "pipe");
    const struct {
        std::wstring path;
        FileKind kind;
        std::uint64_t size;
        bool runs = true;
    } cases[] = {
        {folder.File("Seven.bin"), FileKind::Regular, 7},
        {folder.File("seven.BIN"), FileKind::Regular, 7},  // under the letter-case rule
        {folder.File("sub"), FileKind::Folder, 0},
        {folder.File("missing.bin"), FileKind::Missing, 0},
        {folder.File("pipe"), FileKind::Fifo, 0, fifo},
        {L"/dev/zero", FileKind::Device, 0, !test::OnWindows()},
    };
    for (const auto& c : cases) {
        if (!c.runs) continue;
        const FileKindAndSize found = FileKindOf(c.path);
        EXPECT_EQ(found.kind, c.kind) << WideToUtf8(c.path);
        EXPECT_EQ(found.size, c.size) << WideToUtf8(c.path);
    }
}

TEST(FullPath, JoinsARelativePathToTheCurrentFolderAndKeepsAFullOne) {
    test::TempFolder folder;
    // Expected paths are built on the program's own spelling of the current folder. No file is
    // created here, so FullPath has to work for names that don't exist.
    const std::wstring current = CurrentFolder();
    EXPECT_EQ(FullPath(L"KRImages.pix"), JoinPath(current, L"KRImages.pix"));
    EXPECT_EQ(FullPath(JoinPath(L"mod", L"KRImages.pix")), JoinPath(JoinPath(current, L"mod"), L"KRImages.pix"));
    EXPECT_EQ(FullPath(JoinPath(current, L"KRImages.pix")), JoinPath(current, L"KRImages.pix"));
}

TEST(CurrentFolder, SetAndReadBack) {
    TempFolder folder;
    std::filesystem::create_directory("Sub");
    ASSERT_TRUE(SetCurrentFolder(L"sub"));
    // The folder was asked for as "sub" but is reported as the disk spells it.
    EXPECT_EQ(std::filesystem::path(CurrentFolder()), folder.Path() / "Sub");
    EXPECT_FALSE(SetCurrentFolder(L"missing"));
    EXPECT_EQ(LastSystemError(), kErrorPathNotFound);
}

}  // namespace
}  // namespace tarnwick
