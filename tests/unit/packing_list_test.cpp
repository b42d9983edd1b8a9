/*
 * Drives the AZP archive code end to end in a temporary folder and compares messages, list state
 * and file bytes with hand-computed or independently built ones. One packing list is shared by the
 * calls: a load fills it from the archive's directory, an extract follows it to write the members
 * and AZPDATA.TXT, and a rebuild goes the other way, from that manifest and the loose files to a
 * new archive and a new list. An extract therefore needs a load first, while a rebuild can run
 * without one. Steps return their problems, and `Shown` passes them to the recording UI and yields
 * whether the step succeeded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/packing_list.h"
#include "platform/binary_file.h"
#include "platform/folder.h"
#include "tests/support/recording_ui.h"
#include "platform/text.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ErrorMessage;
using test::FolderListing;
using test::BuildAzp;
using test::ByteWriter;
using test::Bytes;
using test::Member;
using test::ReadFileBytes;
using test::ReadFileText;
using test::SampleMembers;
using test::TempFolder;
using test::WriteFileBytes;
using test::WriteFileText;

namespace fs = std::filesystem;

// A directory entry is a 256-byte name field followed by two 32-bit numbers, 256 + 4 + 4 = 264.
// The directory follows a 4-byte member count, so the data of n tightly packed members starts at 4
// + 264 * n.
constexpr std::uint32_t kEntrySize = 264;

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The `i / 256` term shifts each block of 256 bytes by one: byte 0 is 0, but byte 256 is 256 * 13
// + 1, which is 1 after the cut to eight bits. Without it the blocks would be identical, and a
// copy that repeated or swapped buffers could go unnoticed.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + i / 256);
    return bytes;
}

// One directory entry placed by hand; `nameField` may carry bytes after its terminator.
ByteWriter& Entry(ByteWriter& writer, std::string_view nameField, std::uint32_t offset, std::uint32_t size) {
    return writer.Field(nameField, 256).U32(offset).U32(size);
}

std::vector<std::string> Names(const PackingList& list) {
    std::vector<std::string> names;
    for (const PackingListEntry& entry : list.entries) names.push_back(EntryName(entry));
    return names;
}

std::wstring Wide(std::string_view ansi) { return AnsiToWide(ansi); }

// The packing list outlives a test, so it is reset on both sides of each one. The members are
// constructed before the constructor's body and destroyed after the destructor's, so both resets
// run while the temporary folder and the recording UI exist.
class PackingListTest : public ::testing::Test {
protected:
    PackingListTest() { ResetPackingList(); }
    ~PackingListTest() override { ResetPackingList(); }

    PackingList& List() { return ThePackingList(); }

    TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(PackingListTest, LoadReadsTheDirectoryAndFindsTheManifestBesideTheArchive) {
    WriteFileBytes("Effects.azp", BuildAzp(SampleMembers()));
    const std::wstring path = folder_.File("Effects.azp");
    ASSERT_TRUE(LoadPackingList(path));
    EXPECT_EQ(List().entries.size(), 3u);
    EXPECT_EQ(Names(List()), (std::vector<std::string>{"a.bin", "b.bin", "FXData.fx"}));
    // Three members put the first data byte at 4 + 3 * 264 = 796. The next member follows
    // directly, 5 bytes on, because the first holds 5 bytes.
    EXPECT_EQ(List().entries[0].offset, 796u);
    EXPECT_EQ(List().entries[1].offset, 796u + 5);
    EXPECT_EQ(List().entries[2].size, SampleMembers()[2].second.size());
    EXPECT_EQ(List().packedFilePath, path);
    EXPECT_EQ(List().manifestPath, FolderPart(path) + L"AZPDATA.TXT");

    // A bare file name has no folder part, so the manifest path is bare too and both resolve
    // against the current folder. SetArchivePath derives the manifest path again without reading a
    // file, which is why a folder that does not exist works here.
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    EXPECT_EQ(List().manifestPath, L"AZPDATA.TXT");
    SetArchivePath(L"C:\\Games\\FX\\Effects.azp");
    EXPECT_EQ(List().manifestPath, L"C:\\Games\\FX\\AZPDATA.TXT");
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(PackingListTest, ExtractWritesEveryMemberAndTheManifest) {
    WriteFileBytes("Effects.azp", BuildAzp(SampleMembers()));
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    EXPECT_TRUE(Shown(ExtractAzpArchive()));
    EXPECT_EQ(ReadFileText("AZPDATA.TXT"), "3\r\na.bin\r\nb.bin\r\nFXData.fx\r\n");
    for (const auto& [name, data] : SampleMembers()) EXPECT_EQ(ReadFileBytes(name), data) << name;
    EXPECT_EQ(List().entries.size(), 3u);
    EXPECT_TRUE(ui_.Events().empty());
}

// The members cover the edges of the format: data larger than one buffer, name bytes above 0x7F,
// and a name of 251 + 4 = 255 bytes, the longest that leaves room for a terminator in the 256-byte
// field.
TEST_F(PackingListTest, ExtractThenRebuildGivesBackTheSameArchive) {
    const std::vector<Member> members = {
        {"FXData.fx", Text("effect data block")},
        {"big.bin", Pattern(200001)},  // several times the copy buffer
        {"caf\xE9 \x80.bin", Text("high bytes in the name")},
        {std::string(251, 'n') + ".bin", Text("longest name")},
        {"x", Text("x")},
    };
    const Bytes original = BuildAzp(members);
    WriteFileBytes("Effects.azp", original);
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    ASSERT_TRUE(Shown(ExtractAzpArchive()));
    ASSERT_TRUE(Shown(RebuildAzpArchive()));
    EXPECT_EQ(ReadFileBytes("Effects.azp"), original);
    EXPECT_TRUE(ui_.Events().empty());

    // The packing list now describes the new archive.
    EXPECT_EQ(List().entries.size(), 5u);
    // The first member's text is 17 bytes long, so the second starts at 4 + 5 * 264 + 17 = 1341.
    EXPECT_EQ(List().entries[1].offset, 4 + 5 * kEntrySize + 17);
    EXPECT_EQ(List().entries[1].size, 200001u);
    // Nothing is left behind beside the archive.
    EXPECT_EQ(FolderListing(folder_.Path()).size(), members.size() + 2);
}

TEST_F(PackingListTest, EmptyMembersExtractAsEmptyFilesAndRebuildExactly) {
    const struct {
        const char* what;
        std::vector<Member> members;
    } cases[] = {
        {"the only member", {{"empty.bin", {}}}},
        {"first, between and last", {{"a.bin", {}}, {"b.bin", Text("b")}, {"c.bin", {}}, {"d.bin", Text("dd")},
                                     {"e.bin", {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a folder of its own, so files of the previous case can't stand in for
        // ones this extract failed to write. The shared list has to be reset by hand, since the
        // fixture does that only around the whole test.
        TempFolder folder;
        ResetPackingList();
        const Bytes original = BuildAzp(c.members);
        WriteFileBytes("Effects.azp", original);
        ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
        ASSERT_TRUE(Shown(ExtractAzpArchive()));
        for (const auto& [name, data] : c.members) {
            // Empty content alone would not prove that the extract created the file, so its
            // existence is checked first.
            ASSERT_TRUE(fs::is_regular_file(name)) << name;
            EXPECT_EQ(ReadFileBytes(name), data) << name;
        }
        // With the old archive gone, the comparison below can succeed only if the rebuild really
        // wrote a new one.
        fs::remove("Effects.azp");
        ASSERT_TRUE(Shown(RebuildAzpArchive()));
        EXPECT_EQ(ReadFileBytes("Effects.azp"), original);
    }
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(PackingListTest, RebuildLaysMembersOutWithoutGapsAndWithZeroedNameTails) {
    // Members stored out of order, with a gap and garbage after the names' terminators.
    ByteWriter writer;
    writer.I32(2);
    // The explicit lengths keep the bytes after the embedded null, which a plain literal would
    // lose: 5 + 1 + 4 = 10 here and 5 + 1 + 2 = 8 below. Data starts at 532, so a.bin lies at 532
    // to 535, the gap at 536 to 541 and b.bin at 542, which is 532 + 10.
    Entry(writer, std::string("b.bin\0junk", 10), 4 + 2 * kEntrySize + 10, 3);
    Entry(writer, std::string("a.bin\0\xFF\xFF", 8), 4 + 2 * kEntrySize, 4);
    writer.Ascii("AAAA").Ascii("gap!!!").Ascii("BBB");
    WriteFileBytes("Effects.azp", writer.Data());

    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    ASSERT_TRUE(Shown(ExtractAzpArchive()));
    ASSERT_TRUE(Shown(RebuildAzpArchive()));
    // The rebuild follows the directory's order, not the order of the data: b.bin now comes first
    // at 532 and a.bin follows at 535, without the six bytes between them.
    EXPECT_EQ(ReadFileBytes("Effects.azp"), BuildAzp({{"b.bin", Text("BBB")}, {"a.bin", Text("AAAA")}}));
}

TEST_F(PackingListTest, RebuildReadsTrimmedNamesAndFindsLooseFilesWhateverTheirCase) {
    // The count is the number that starts the first line, whatever follows it, and just that many
    // names are read. Spaces and tabs around a name are dropped.
    WriteFileText("AZPDATA.TXT", " 2 members\r\n \ta.bin \t\r\n\tB.BIN\r\nlines after the names are ignored\r\n");
    WriteFileText("a.bin", "A");
    WriteFileText("b.bin", "B");
    // Nothing was opened, so the manifest and the archive are the default ones here.
    ASSERT_TRUE(Shown(RebuildAzpArchive()));
    // The archive takes the spelling of the manifest, B.BIN, and not that of the loose file b.bin.
    EXPECT_EQ(ReadFileBytes("Effects.azp"), BuildAzp({{"a.bin", Text("A")}, {"B.BIN", Text("B")}}));
    EXPECT_EQ(Names(List()), (std::vector<std::string>{"a.bin", "B.BIN"}));
    EXPECT_TRUE(ui_.Events().empty());
}

// Each case starts from a good archive, spoils one thing and expects the rebuild to fail with the
// old bytes intact. Unusable counts fail without a message but empty the packing list, which
// `countCleared` marks. `prepare` holds changes that must wait until the archive has been loaded.
TEST_F(PackingListTest, AFailedRebuildKeepsTheOldArchiveByteForByte) {
    struct Case {
        const char* what;
        std::string manifest;
        std::vector<std::wstring> messages;
        bool countCleared = false;
        std::function<void()> prepare = [] {};
    };
    // One byte more than the 255 that fit in a name field beside the terminator.
    const std::string longName(256, 'L');
    const Case cases[] = {
        {"no manifest", "", {L"Could not open AZPDATA.TXT."}, false, [] { fs::remove("AZPDATA.TXT"); }},
        {"empty manifest", "", {}, true},
        {"count 0", "0\r\na.bin\r\n", {}, true},
        {"count not a number", "many\r\na.bin\r\n", {}, true},
        {"count 32767", "32767\r\na.bin\r\n", {}, true},
        {"count -1", "-1\r\na.bin\r\n", {}, true},
        {"fewer names than the count", "3\r\na.bin\r\nb.bin\r\n", {L"AZPDATA.TXT lists 3 members but names only 2."}},
        {"name over 255 bytes",
         "1\r\n" + longName + "\r\n",
         {L"The member name '" + ShownName(longName) + L"' in AZPDATA.TXT is longer than 255 characters."}},
        {"missing loose file", "2\r\na.bin\r\nx.bin\r\n", {ErrorMessage(2, L"opening file 'x.bin'")}},
        {"loose file in another folder",
         "1\r\nno/x.bin\r\n",
         {L"The member name 'no/x.bin' in AZPDATA.TXT is not a plain file name, so it was not packed."}},
        {"read-only archive",
         "1\r\na.bin\r\n",
         {L"Could not create new AZP file. Is the original open or read-only?"},
         false,
         [] { fs::permissions("Effects.azp", fs::perms(0444)); }},
    };
    const Bytes old = BuildAzp({{"old.bin", Text("old")}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may take write access away, which would make the setup writes of a later case
        // fail. Giving it back first keeps the cases independent of their order.
        fs::permissions(folder_.Path(), fs::perms::owner_all, fs::perm_options::add);
        if (fs::exists("Effects.azp")) fs::permissions("Effects.azp", fs::perms(0644));
        WriteFileBytes("Effects.azp", old);
        WriteFileText("AZPDATA.TXT", c.manifest);
        WriteFileText("a.bin", "A");
        WriteFileText("b.bin", "B");
        ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
        c.prepare();
        // Cleared last, so that the messages compared below come from the rebuild alone.
        ui_.Clear();

        EXPECT_FALSE(Shown(RebuildAzpArchive()));
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
        for (const auto& m : ui_.Messages()) EXPECT_EQ(m.title, L"Tarnwick");
        EXPECT_EQ(ReadFileBytes("Effects.azp"), old);
        if (c.countCleared) {
            EXPECT_EQ(List().entries.size(), 0u);
        }
        // A failed rebuild must not leave a half-written archive behind under some other name.
        for (const std::string& name : FolderListing(folder_.Path())) {
            EXPECT_TRUE(name == "Effects.azp" || name == "AZPDATA.TXT" || name.ends_with(".bin")) << name;
        }
    }
}

TEST_F(PackingListTest, ExtractSaysWhyEachMemberFailedAndGoesOn) {
    // The archive lies in "inner", the current folder; nothing may appear beside it.
    fs::create_directory("inner");
    ASSERT_TRUE(SetCurrentFolder(L"inner"));
    // Each of these could lead out of the target folder or names no file at all. The backslash and
    // the drive prefix matter on Windows, yet they are refused on every platform, so an archive
    // gives the same result everywhere.
    const std::vector<std::string> unsafeNames = {"../evil.bin", "sub/evil.bin", "sub\\evil.bin", "..", ".", "",
                                                  "C:evil.bin"};
    const std::uint32_t members = static_cast<std::uint32_t>(unsafeNames.size()) + 5;
    // With 7 + 5 = 12 members the data starts at 4 + 264 * 12 = 3172. The two bytes "az" end the
    // file at 3174, so far.bin would need 3172 + 100 = 3272.
    const std::uint32_t data = 4 + kEntrySize * members;
    ByteWriter writer;
    writer.I32(static_cast<std::int32_t>(members));
    Entry(writer, "a.bin", data, 1);
    for (const std::string& name : unsafeNames) Entry(writer, name, data, 1);
    Entry(writer, "far.bin", data, 100);  // runs past the end of the file
    // The end is 4294967280 + 32 = 4294967312, just past the 32-bit range. Added in 32 bits it
    // would wrap to 16 and seem to lie inside the file, so the sum has to be made in a wider type.
    Entry(writer, "wrap.bin", 0xFFFFFFF0u, 0x20);
    Entry(writer, "empty.bin", data, 0);
    Entry(writer, "z.bin", data + 1, 1);
    writer.Ascii("az");
    WriteFileBytes("Effects.azp", writer.Data());

    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    EXPECT_FALSE(Shown(ExtractAzpArchive()));

    std::vector<std::wstring> expected;
    // Problems come in directory order, one for each failed member, and a single closing message
    // follows them.
    for (const std::string& name : unsafeNames) {
        expected.push_back(L"The member name '" + Wide(name) + L"' is not a plain file name, so it was not extracted.");
    }
    expected.push_back(
        L"Effects.azp is cut short at byte 3174: the member 'far.bin' reaches to byte 3272, so it was not extracted.");
    expected.push_back(L"Effects.azp is cut short at byte 3174: the member 'wrap.bin' reaches to byte 4294967312, so "
                       L"it was not extracted.");
    expected.push_back(L"Error creating output files.");
    EXPECT_EQ(ui_.MessageTexts(), expected);
    for (const auto& m : ui_.Messages()) EXPECT_EQ(m.owner, MessageOwner::None);

    // Had "../evil.bin" been followed, its file would show up here, one level above the archive.
    EXPECT_EQ(FolderListing(folder_.Path()), std::vector<std::string>{"inner"});
    EXPECT_EQ(FolderListing(folder_.Path() / "inner"),
              (std::vector<std::string>{"AZPDATA.TXT", "Effects.azp", "a.bin", "empty.bin", "z.bin"}));
    EXPECT_EQ(ReadFileText("a.bin"), "a");
    EXPECT_EQ(ReadFileText("empty.bin"), "");
    EXPECT_EQ(ReadFileText("z.bin"), "z");
    // The manifest still lists every member, so nothing is lost for a rebuild.
    std::string manifest = std::to_string(members) + "\r\na.bin\r\n";
    for (const std::string& name : unsafeNames) manifest += name + "\r\n";
    manifest += "far.bin\r\nwrap.bin\r\nempty.bin\r\nz.bin\r\n";
    EXPECT_EQ(ReadFileText("AZPDATA.TXT"), manifest);
}

// On this platform nothing stops a file from being opened twice, so a member named like its
// archive or its manifest would overwrite them while they are in use.
TEST_F(PackingListTest, ExtractNeverWritesOverTheArchiveOrTheManifest) {
    // The names differ from the real files only in letter case, so a comparison that minds case
    // would let them through. The third member shows that the extract carries on after both
    // refusals.
    const Bytes archive = BuildAzp({{"effects.AZP", Text("E")}, {"azpdata.txt", Text("M")}, {"a.bin", Text("A")}});
    WriteFileBytes("Effects.azp", archive);
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    EXPECT_FALSE(Shown(ExtractAzpArchive()));
    EXPECT_EQ(ui_.MessageTexts(),
              (std::vector<std::wstring>{
                  L"The member 'effects.AZP' was not extracted: its file 'effects.AZP' would be 'Effects.azp', the "
                  L"file being extracted.",
                  L"The member 'azpdata.txt' was not extracted: its file 'azpdata.txt' would be 'AZPDATA.TXT', the "
                  L"list the extract writes.",
              }));
    EXPECT_EQ(ReadFileBytes("Effects.azp"), archive);
    EXPECT_EQ(ReadFileText("AZPDATA.TXT"), "3\r\neffects.AZP\r\nazpdata.txt\r\na.bin\r\n");
    EXPECT_EQ(ReadFileText("a.bin"), "A");

    // An archive that is itself named like the manifest can't take one beside it.
    fs::remove("AZPDATA.TXT");
    fs::rename("Effects.azp", "azpdata.TXT");
    ASSERT_TRUE(LoadPackingList(L"azpdata.TXT"));
    ui_.Clear();
    EXPECT_FALSE(Shown(ExtractAzpArchive()));
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::wstring>{L"Could not create AZPDATA.TXT."});
    EXPECT_EQ(ReadFileBytes("azpdata.TXT"), archive);
}

TEST_F(PackingListTest, ExtractFailsWithAMessageWhenTheArchiveOrManifestCanNotBeOpened) {
    EXPECT_FALSE(Shown(ExtractAzpArchive()));  // nothing loaded
    EXPECT_TRUE(ui_.Events().empty());

    WriteFileBytes("Effects.azp", BuildAzp(SampleMembers()));
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    // A folder under the manifest's name makes creating the file fail without relying on
    // permissions, which would not hold back a privileged user.
    fs::create_directory("AZPDATA.TXT");
    EXPECT_FALSE(Shown(ExtractAzpArchive()));
    fs::remove("AZPDATA.TXT");
    fs::remove("Effects.azp");
    // The list is still loaded, but the members' bytes are read from the archive at this point, so
    // its absence fails the extract. The empty folder checked at the end shows that no manifest is
    // left over.
    EXPECT_FALSE(Shown(ExtractAzpArchive()));
    EXPECT_EQ(ui_.MessageTexts(),
              (std::vector<std::wstring>{L"Could not create AZPDATA.TXT.", L"Could not open AZP file."}));
    EXPECT_EQ(FolderListing(folder_.Path()), std::vector<std::string>{});
}

TEST_F(PackingListTest, OpenAzpMemberFindsTheFirstMatchIgnoringTheCaseOfAToZ) {
    EXPECT_FALSE(OpenAzpMember(L"a.bin"));  // nothing loaded

    ByteWriter writer;
    // Data starts at 4 + 264 * 5 = 1324 and holds "firsttwo". Several entries share these bytes:
    // "two" begins at data + 5, and ZERO.BIN takes just its first two, "tw".
    const std::uint32_t data = 4 + kEntrySize * 5;
    writer.I32(5);
    Entry(writer, "zero.bin", 0, 4);  // an offset of 0 is never a member's
    Entry(writer, "FXData.fx", data, 5);
    Entry(writer, "fxdata.fx", data + 5, 3);
    Entry(writer, "caf\xE9", data, 1);
    Entry(writer, "ZERO.BIN", data + 5, 2);
    writer.Ascii("first").Ascii("two");
    WriteFileBytes("Effects.azp", writer.Data());
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));

    struct Case {
        const wchar_t* name;
        std::string bytes;
    };
    // Empty `bytes` means that no member may be found. "zero.bin" skips the entry at offset 0 and
    // reaches ZERO.BIN. "CAF\xC9" finds nothing, because only A to Z are folded and the accented
    // capital stays different from its small form.
    const Case cases[] = {
        {L"fxdata.FX", "first"}, {L"FXDATA.FX", "first"}, {L"zero.bin", "tw"},
        {L"CAF\xC9", ""},        {L"caf\xE9", "f"},       {L"missing", ""},
    };
    // The index takes no list as argument and works from the shared one, so it is made after the
    // load. Both ways of looking up a name must agree in each case.
    const AzpMemberNames members;
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        std::optional<PackedBytes> indexed = members.Open(c.name);
        ASSERT_EQ(indexed.has_value(), !c.bytes.empty()) << "the index finds what a pass over the members finds";
        if (indexed) {
            std::vector<std::uint8_t> bytes;
            EXPECT_TRUE(indexed->Reader().ReadBytesAt(0, indexed->Reader().Length(), bytes));
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        }
        std::optional<PackedBytes> member = OpenAzpMember(c.name);
        EXPECT_EQ(member.has_value(), !c.bytes.empty());
        if (!member) continue;
        CheckedReader& reader = member->Reader();
        EXPECT_EQ(reader.Length(), c.bytes.size());
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(reader.ReadBytesAt(0, reader.Length(), bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        // For "first" the sixth byte does exist in the archive, as the "t" of "two". The read must
        // fail all the same, because the reader's limit is the member's end and not the file's.
        EXPECT_FALSE(reader.ReadBytesAt(0, reader.Length() + 1, bytes)) << "nothing past the member";
    }
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(PackingListTest, ReloadReadsOnlyTheNames) {
    WriteFileBytes("Effects.azp", BuildAzp(SampleMembers()));
    ASSERT_TRUE(LoadPackingList(L"Effects.azp"));
    WriteFileText("AZPDATA.TXT", "2\r\n new.bin\t\r\nFXData.fx\r\n");
    ASSERT_TRUE(ReloadPackingList());
    EXPECT_EQ(Names(List()), (std::vector<std::string>{"new.bin", "FXData.fx"}));
    // A manifest holds no positions, so reloaded entries carry zeros. An entry at offset 0 is
    // never opened as a member, so the new names can't reach data by old positions.
    for (const PackingListEntry& entry : List().entries) {
        EXPECT_EQ(entry.offset, 0u);
        EXPECT_EQ(entry.size, 0u);
    }
    EXPECT_EQ(List().packedFilePath, L"Effects.azp");

    // 32766 names are the most a manifest may hold.
    std::string most = "32766\r\n";
    for (int i = 0; i < 32766; ++i) most += "m" + std::to_string(i) + "\r\n";
    WriteFileText("AZPDATA.TXT", most);
    ASSERT_TRUE(ReloadPackingList());
    EXPECT_EQ(List().entries.size(), 32766u);
    // Numbering starts at 0, so the last of 32766 names is m32765.
    EXPECT_EQ(EntryName(List().entries.back()), "m32765");

    struct Case {
        std::string manifest;
        std::vector<std::wstring> messages;
    };
    const std::string longName(256, 'L');
    // Too few names fail silently here, whereas a rebuild from the same manifest reports how many
    // it found.
    const Case failures[] = {
        {"3\r\na.bin\r\nb.bin\r\n", {}},
        {"0\r\n", {}},
        {"32767\r\na.bin\r\n", {}},
        {"1\r\n" + longName + "\r\n",
         {L"The member name '" + ShownName(longName) + L"' in AZPDATA.TXT is longer than 255 characters."}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.manifest.substr(0, 10));
        ui_.Clear();
        WriteFileText("AZPDATA.TXT", c.manifest);
        // The reload hands its problems back instead of showing them, so the caller decides when
        // they appear. The events are therefore checked before and after ShowProblems.
        const StepResult reloaded = ReloadPackingList();
        EXPECT_TRUE(ui_.Events().empty()) << "the reload shows nothing itself";
        ShowProblems(reloaded);
        EXPECT_FALSE(reloaded.succeeded);
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
    }
    fs::remove("AZPDATA.TXT");
    ui_.Clear();
    const StepResult reloaded = ReloadPackingList();
    ShowProblems(reloaded);
    EXPECT_FALSE(reloaded.succeeded);
    EXPECT_EQ(ui_.MessageTexts(), std::vector<std::wstring>{L"Could not open AZPDATA.TXT."});
}

}  // namespace
}  // namespace tarnwick
