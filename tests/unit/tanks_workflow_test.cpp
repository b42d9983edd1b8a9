/*
 * Runs a vehicle archive through the commands of the "tanks" family and checks the folder, the
 * messages and the archive bytes afterwards. A test builds an archive in memory, writes it to the
 * temporary folder, opens it, then runs the family's extract steps, its rebuild steps or both.
 * Extract unpacks the members and turns TEX and sprite members into images plus manifests; Rebuild
 * goes the other way and packs the result. The family keeps its state between calls, so the
 * fixture resets it around each test, and a rebuild needs the packing list that an earlier extract
 * wrote.
 */
#include "vehicles/tanks_workflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/packing_list.h"
#include "commands/family.h"
#include "commands/family_commands.h"
#include "platform/folder.h"
#include "platform/text.h"
#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"
#include "tests/support/vehicle_fixtures.h"
#include "vehicles/tex_file.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ErrorMessage;
using test::Member;
using test::ReadFileBytes;
using test::WriteFileBytes;
using Names = std::vector<std::string>;
using Texts = std::vector<std::wstring>;

const Family& Tanks() { return *FindFamily("tanks"); }

// The standard leaves the order of a directory iterator open, so the names are sorted before a
// test compares the whole list.
Names FolderNames() {
    Names names;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Contains(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The Tanks / Guns / Shadows commands as both front ends run them: the family's open, then its
// Extract or Rebuild steps.
class TanksWorkflowTest : public testing::Test {
protected:
    void SetUp() override { Tanks().resetState(); }
    void TearDown() override { Tanks().resetState(); }

    // Keeps the bytes it wrote in archive_, so that a test can tell later whether a command
    // changed the file. Opening writes no packing list; that comes with Extract, and a Rebuild
    // straight after Open fails for want of it.
    bool Open(const std::vector<Member>& members) {
        archive_ = test::BuildAzp(members);
        WriteFileBytes("Vehicles.azp", archive_);
        return OpenFamilyFile(Tanks(), folder_.File("Vehicles.azp")).has_value();
    }
    bool Extract() { return RunFamilySteps(Tanks().extractSteps); }
    bool Rebuild() { return RunFamilySteps(Tanks().rebuildSteps); }

    test::TempFolder folder_;
    // Messages are recorded here instead of being put to a user, in the order they came; Clear
    // drops those of an earlier phase so that the next comparison starts empty.
    ScopedRecordingUi ui_;
    Bytes archive_;
};

TEST(VehicleMemberKindTest, TexThenSpriteThenEverythingElse) {
    // Letter case makes no difference, and a name without an extension, such as "shadow", counts
    // as a TEX member. "a.b" has an extension that belongs to neither kind, so it is Other.
    const std::pair<const wchar_t*, VehicleMemberKind> cases[] = {
        {L"tank.tex", VehicleMemberKind::Tex},        {L"TURRET.TEX", VehicleMemberKind::Tex},
        {L"shadow", VehicleMemberKind::Tex},          {L"gun.SPR", VehicleMemberKind::Sprite},
        {L"TerrainA.stm", VehicleMemberKind::Sprite}, {L"notes.txt", VehicleMemberKind::Other},
        {L"a.b", VehicleMemberKind::Other},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(KindOfVehicleMember(name), kind) << WideToUtf8(name);
}

TEST_F(TanksWorkflowTest, ExtractThenRebuildGivesBackTheArchiveByteForByte) {
    ASSERT_TRUE(Open(test::VehicleMembers()));
    EXPECT_EQ(Tanks().listItems(), (Texts{L"tank.tex", L"gun.SPR", L"shadow", L"notes.txt"}));
    // A leftover manifest that the extract must discard: blocks are appended to TEXDATA.TXT, so
    // "stale" would otherwise stand before the new ones.
    WriteFileBytes("TEXDATA.TXT", test::ByteWriter().Ascii("stale\r\n").Data());
    ASSERT_TRUE(Extract());
    const Names names = FolderNames();
    // Converted members lose their unpacked file, whereas notes.txt, which has no conversion, is
    // itself the loose file and is looked for below.
    for (const char* gone : {"tank.tex", "gun.SPR", "shadow"}) EXPECT_FALSE(Contains(names, gone)) << gone;
    for (const char* made : {"AZPDATA.TXT", "TEXDATA.TXT", "tank_000.tga", "tank_016.tga", "shadow_000.tga",
                             "gun.SPR.txt", "gun.SPR.000.-3.4.tga", "gun.SPR.001.0.0.tga", "notes.txt"}) {
        EXPECT_TRUE(Contains(names, made)) << made;
    }
    // A block is the member name, the lead value, the image count and one line of points for each
    // image: "shadow" has lead value 3, one image and the points 2, 0, -2, 0. gun.SPR lies between
    // the two TEX members and adds nothing here.
    EXPECT_EQ(test::ReadFileText("TEXDATA.TXT"),
              test::TexManifestBlock("tank.tex", test::SeventeenImageTexture()) + "shadow\r\n3\r\n1\r\n2, 0, -2, 0\r\n")
        << "filled afresh, the TEX members in packing-list order";

    ASSERT_TRUE(Rebuild());
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
    EXPECT_EQ(Tanks().listItems(), (Texts{L"tank.tex", L"gun.SPR", L"shadow", L"notes.txt"}));
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_TRUE(Contains(FolderNames(), "tank.tex")) << "the rebuilt member files stay";
}

TEST_F(TanksWorkflowTest, AnArchiveOfPlainMembersExtractsWithoutATexManifest) {
    ASSERT_TRUE(Open({{"notes.txt", {1, 2, 3}}, {"credits.bin", {4}}}));
    WriteFileBytes("texdata.txt", {9});
    ASSERT_TRUE(Extract());
    EXPECT_EQ(FolderNames(), (Names{"AZPDATA.TXT", "Vehicles.azp", "credits.bin", "notes.txt"}))
        << "the old manifest is deleted whatever its letter case, and no empty one made";
    ASSERT_TRUE(Rebuild());
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
}

TEST_F(TanksWorkflowTest, AnExtractThatStopsLeavesTheMembersItDidNotConvertAsUnpacked) {
    const Bytes tank = test::TexBytes(test::SeventeenImageTexture());
    const Bytes gun = test::SprBytes(test::GunSprite());
    // "readme" has no extension, so it is taken for a TEX file; the members after it are not
    // converted.
    const Bytes readme = test::ByteWriter().Ascii("Not a texture.").Data();
    // The faulty member comes first, so the two sound ones after it show how far the extract went:
    // all three are unpacked before the first conversion, and the conversion stops at "readme".
    ASSERT_TRUE(Open({{"readme", readme}, {"gun.spr", gun}, {"tank.tex", tank}}));
    EXPECT_FALSE(Extract());
    EXPECT_EQ(ui_.MessageTexts(),
              (Texts{L"readme is not a TEX file: it is shorter than a TEX header.", L"Error extracting TEX files"}));
    EXPECT_EQ(ReadFileBytes("readme"), readme) << "a member that failed stays as unpacked";
    EXPECT_EQ(ReadFileBytes("gun.spr"), gun);
    EXPECT_EQ(ReadFileBytes("tank.tex"), tank);
    EXPECT_FALSE(fs::exists("gun.spr.txt"));
    EXPECT_FALSE(fs::exists("tank_000.tga"));

    ui_.Clear();
    // The copy left by the previous round goes, so the tank.tex compared below has to come from
    // this extract's unpack.
    fs::remove("tank.tex");
    ASSERT_TRUE(Open({{"gun.spr", test::Bytes(40, 7)}, {"tank.tex", tank}, {"notes.txt", {1}}}));
    EXPECT_FALSE(Extract());
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Error extracting SPR files"});
    EXPECT_EQ(ReadFileBytes("gun.spr"), Bytes(40, 7)) << "the sprite that failed stays as unpacked";
    EXPECT_EQ(ReadFileBytes("tank.tex"), tank);
    EXPECT_FALSE(fs::exists("tank_000.tga"));

    // The unpack fails, so nothing is converted.
    ui_.Clear();
    fs::remove("tank.tex");
    ASSERT_TRUE(Open({{"tank.tex", tank}, {"notes.txt", {1}}}));
    fs::remove("notes.txt");
    // A folder in the place of notes.txt makes that file impossible to create. tank.tex comes
    // before it and is already unpacked by then, so it is found whole but unconverted.
    fs::create_directory("notes.txt");
    EXPECT_FALSE(Extract());
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"Error creating output files.", L"Error unpacking AZP file"}));
    EXPECT_EQ(ReadFileBytes("tank.tex"), tank);
    EXPECT_FALSE(fs::exists("tank_000.tga"));
}

TEST_F(TanksWorkflowTest, ATexMemberIsReadNoFurtherThanItsEnd) {
    // The member after the cut texture holds bytes enough for the pixels it is missing.
    const Bytes tank = test::TexBytes(test::SeventeenImageTexture());
    // One byte short, the texture lacks the end of image 16, its last. A reader bounded by the
    // archive instead of the member would take the missing byte from notes.txt and succeed with a
    // wrong pixel.
    const Bytes cut(tank.begin(), tank.end() - 1);
    ASSERT_TRUE(Open({{"tank.tex", cut}, {"notes.txt", Bytes(4096, 9)}}));
    EXPECT_FALSE(Extract());
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"tank.tex is not a whole TEX file: it ends before the pixels of image 16.",
                                         L"Error extracting TEX files"}));
    EXPECT_EQ(ReadFileBytes("tank.tex"), cut);
}

TEST_F(TanksWorkflowTest, ASpriteMemberIsReadNoFurtherThanItsEnd) {
    // The member after the cut sprite file holds bytes enough for what it is missing.
    const Bytes gun = test::SprBytes(test::GunSprite());
    const Bytes cut(gun.begin(), gun.end() - 1);
    ASSERT_TRUE(Open({{"gun.spr", cut}, {"notes.txt", Bytes(4096, 9)}}));
    EXPECT_FALSE(Extract());
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Error extracting SPR files"});
    EXPECT_EQ(ReadFileBytes("gun.spr"), cut);
    EXPECT_FALSE(fs::exists("gun.spr.txt"));

    // Whole, it is converted from where it lies, and its file goes.
    ui_.Clear();
    fs::remove("gun.spr");
    // The sprite now lies behind 4096 bytes of another member, so the conversion has to start at
    // the member's own offset, not at the start of the data.
    ASSERT_TRUE(Open({{"notes.txt", Bytes(4096, 9)}, {"gun.spr", gun}}));
    EXPECT_TRUE(Extract());
    EXPECT_TRUE(ui_.MessageTexts().empty());
    EXPECT_FALSE(fs::exists("gun.spr"));
    EXPECT_TRUE(fs::exists("gun.spr.txt"));
}

TEST_F(TanksWorkflowTest, AMemberThatFailsToRebuildLeavesTheArchiveUntouched) {
    ASSERT_TRUE(Open(test::VehicleMembers()));
    ASSERT_TRUE(Extract());
    // The sprite member comes before "shadow", which is not rebuilt after the failure.
    fs::remove("gun.SPR.001.0.0.tga");
    EXPECT_FALSE(Rebuild());
    const std::wstring spritePath = JoinPath(CurrentFolder(), L"gun.SPR");
    EXPECT_EQ(ui_.MessageTexts(),
              (Texts{L"Error loading file gun.SPR.001.0.0.tga.", L"Error rebuilding SPR file " + spritePath}));
    EXPECT_EQ(ui_.Messages()[1].owner, MessageOwner::MainWindow);
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
    EXPECT_TRUE(fs::exists("tank.tex")) << "the TEX member before it was rebuilt";
    EXPECT_FALSE(fs::exists("shadow")) << "the members after it were not";

    ui_.Clear();
    ASSERT_TRUE(Open(test::VehicleMembers()));
    ASSERT_TRUE(Extract());
    fs::remove("shadow_000.tga");
    EXPECT_FALSE(Rebuild());
    EXPECT_EQ(ui_.MessageTexts(), (Texts{ErrorMessage(2, L"opening file 'shadow_000.tga'"), L"Error rebuilding TEX file shadow"}));
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);

    // Every member file made, but a plain member is missing: the repack fails and the archive
    // stays.
    WriteFileBytes("shadow_000.tga", test::TgaBytes(4, 2, 16, 0x20, Bytes(16, 1)));
    // The 4 by 2 image just written takes 4 × 2 × 2 = 16 bytes at 16 bits, so "shadow" rebuilds
    // again and the one thing missing is notes.txt. That fault shows up in the repack, after the
    // conversions.
    fs::remove("notes.txt");
    ui_.Clear();
    EXPECT_FALSE(Rebuild());
    EXPECT_EQ(ui_.MessageTexts(), (Texts{ErrorMessage(2, L"opening file 'notes.txt'"), L"Error rebuilding AZP File"}));
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
}

// What is wrong with a TEX member's loose files is said in the TEX module's words, once, then
// the command's message names the member; the archive stays as it was.
TEST_F(TanksWorkflowTest, ATexMembersOwnProblemComesBeforeTheMessageNamingIt) {
    struct Case {
        const char* what;
        std::string manifest;  // TEXDATA.TXT as spoiled; empty: none
        Texts messages;
    };
    // The third manifest is refused for its count, although it has no points lines either. In the
    // last, the field after the four points holds the bytes past the image's pixels in
    // hexadecimal, and "XY" is not a pair of such digits.
    const Case cases[] = {
        {"no TEXDATA.TXT", "", {L"Could not open TEXDATA.TXT.", L"Error rebuilding TEX file tank.tex"}},
        {"no block for the member", "other.tex\r\n1\r\n1\r\n0, 0, 0, 0\r\n",
         {L"TEXDATA.TXT has no block for tank.tex.", L"Error rebuilding TEX file tank.tex"}},
        {"a count no TEX file has", "tank.tex\r\n1\r\n3\r\n",
         {L"TEXDATA.TXT gives tank.tex 3 images, but a TEX file holds 1 or 17.", L"Error rebuilding TEX file tank.tex"}},
        {"bytes past the pixels that are not hexadecimal", "tank.tex\r\n1\r\n17\r\n0, 0, 0, 0, XY\r\n",
         {L"TEXDATA.TXT gives image 0 of tank.tex bytes past its pixels that are not pairs of hexadecimal digits.",
          L"Error rebuilding TEX file tank.tex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tanks().resetState();
        ASSERT_TRUE(Open(test::VehicleMembers()));
        ASSERT_TRUE(Extract());
        // Removing the extract's good manifest first leaves the case with an empty text with no
        // file at all.
        fs::remove("TEXDATA.TXT");
        if (!c.manifest.empty()) test::WriteFileText("TEXDATA.TXT", c.manifest);
        ui_.Clear();
        EXPECT_FALSE(Rebuild());
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
        EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
        EXPECT_FALSE(fs::exists("tank.tex")) << "no TEX file made of a block it could not read";
    }
}

// A member's image the rebuild can't read ends it, saying why, before any later step runs.
TEST_F(TanksWorkflowTest, AMembersImageThatCantBeReadEndsTheRebuildFirst) {
    const Texts refused = {L"'shadow_000.tga' is a colour-mapped TGA without a colour map, which Tarnwick can't read: "
                           L"save it as a 24- or 32-bit TGA or as a PNG.",
                           L"Error rebuilding TEX file shadow"};
    // Both cases expect the same two messages. With notes.txt gone the repack would have a
    // complaint of its own, so the lack of one shows that the rebuild ended before reaching the
    // repack.
    const struct {
        const char* what;
        bool notesThere;
        bool rebuilt;
        Texts messages;
    } cases[] = {
        {"the other members there", true, false, refused},
        {"a plain member's file missing", false, false, refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tanks().resetState();
        ASSERT_TRUE(Open(test::VehicleMembers()));
        ASSERT_TRUE(Extract());
        Bytes image = ReadFileBytes("shadow_000.tga");
        image[2] = 1;  // a colour-mapped image type, with no colour map
        WriteFileBytes("shadow_000.tga", image);
        if (!c.notesThere) fs::remove("notes.txt");
        ui_.Clear();
        EXPECT_EQ(Rebuild(), c.rebuilt);
        EXPECT_EQ(ui_.MessageTexts(), c.messages);
    }
}

TEST_F(TanksWorkflowTest, RebuildReadsTheMemberNamesAgainFirst) {
    ASSERT_TRUE(Open(test::VehicleMembers()));
    EXPECT_FALSE(Rebuild()) << "right after Open, without Extract";
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"Could not open AZPDATA.TXT.", L"Error reloading AZP packing list"}));
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);

    ASSERT_TRUE(Open(test::VehicleMembers()));
    ASSERT_TRUE(Extract());
    // A name that would put a member file outside the folder is refused before any is written.
    test::WriteFileText("AZPDATA.TXT", "3\r\ntank.tex\r\n../outside.tex\r\nnotes.txt\r\n");
    // The list starts with a count of 3 and has the bad name second. tank.tex before it is
    // acceptable on its own, so its absence below shows that the names are checked before the
    // first member is made.
    ui_.Clear();
    EXPECT_FALSE(Rebuild());
    EXPECT_EQ(
        ui_.MessageTexts(),
        (Texts{L"The member name '../outside.tex' in AZPDATA.TXT is not a plain file name, so nothing was rebuilt.",
               L"Error reloading AZP packing list"}));
    EXPECT_FALSE(fs::exists("tank.tex")) << "not even the members before it";
    EXPECT_FALSE(fs::exists(folder_.Path().parent_path() / "outside.tex"));
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
}

TEST_F(TanksWorkflowTest, ARebuildWithoutTheArchiveMakesItFromTheLooseFiles) {
    ASSERT_TRUE(Open(test::VehicleMembers()));
    ASSERT_TRUE(Extract());
    fs::remove("Vehicles.azp");
    // With the state reset and just the path set, the member names can't come from an opened
    // archive; the rebuild has to take them from AZPDATA.TXT and the data from the loose files.
    Tanks().resetState();
    Tanks().setPackedFilePath(folder_.File("Vehicles.azp"));
    ASSERT_TRUE(Rebuild());
    EXPECT_EQ(ReadFileBytes("Vehicles.azp"), archive_);
}

}  // namespace
}  // namespace tarnwick
