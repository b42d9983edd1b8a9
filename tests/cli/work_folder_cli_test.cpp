// extract --to DIR and rebuild --from DIR: the loose files go to and come from DIR, which is
// made when missing, under every rule of the output gate; the packed file stays where it is.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/family.h"
#include "tests/support/bank_families.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// These tests run the command line on a packed file in "mod" while its loose files go to or come
// from another folder, then compare exit codes, bytes and folder listings. Commands run from the
// temporary folder, so relative paths such as "loose/deeper" resolve there and not beside the
// packed file. This fixture repeats the round trip for the bank families, the second one covers
// refusals and wrong usage on pix banks, and the last test compares both ways of working on whole
// samples. The listings matter as much as the bytes, since they show that nothing landed outside
// the work folder.
class WorkFolderCliTest : public testing::TestWithParam<BankFamily> {
protected:
    WorkFolderCliTest() : mod(folder.Path() / "mod") { fs::create_directory(mod); }

    // Run from the temporary folder, on the bank in "mod".
    ProcessResult Run(std::vector<std::string> args) {
        // The family key goes in front, so {"extract", "--to", "loose", Bank()} reaches the
        // program as the key, then extract, --to, loose and the bank.
        args.insert(args.begin(), GetParam().familyKey);
        return RunCli(args, folder.Path());
    }
    // Relative to the folder Run starts the program in, so this form is for command lines;
    // BankPath is for the test's own reads and writes.
    std::string Bank() const { return "mod/" + GetParam().fileName; }
    fs::path BankPath() const { return mod / GetParam().fileName; }

    // Must stay declared before mod: members are initialized in declaration order, and mod is
    // built from folder.Path().
    TempFolder folder;
    fs::path mod;
};

TEST_P(WorkFolderCliTest, ExtractToMakesTheFolderAndRebuildFromPacksItBack) {
    WriteFileBytes(BankPath(), GetParam().bank);
    // Neither "loose" nor "deeper" exists yet, so the extract has to make the parent as well.
    const ProcessResult extract = Run({"extract", "--to", "loose/deeper", Bank()});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // A successful extract prints nothing; joining both streams checks them together.
    EXPECT_EQ(extract.out + extract.err, "");
    const fs::path loose = folder.Path() / "loose" / "deeper";
    EXPECT_EQ(ReadFileText(loose / GetParam().manifestName), GetParam().manifest);
    EXPECT_TRUE(fs::exists(loose / GetParam().firstLooseFile));
    EXPECT_TRUE(fs::exists(loose / GetParam().lastLooseFile));
    EXPECT_EQ(FolderListing(mod), Names{GetParam().fileName});

    // Rebuilt from there only: beside it lies nothing it could be packed from.
    const ProcessResult rebuild = Run({"rebuild", "--from", "loose/deeper", Bank()});
    EXPECT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
    EXPECT_EQ(FolderListing(mod), Names{GetParam().fileName});

    // A bank that isn't there is made from the folder's loose files, where it is named.
    fs::remove(BankPath());
    const ProcessResult created = Run({"rebuild", "--from", "loose/deeper", Bank()});
    EXPECT_EQ(created.exitCode, 0) << created.err;
    // With the old bank gone there are only the loose files to build from, so the result is held
    // against the fixture's createdBank and not against bank.
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().createdBank);
    // --from says only where the loose files are read; the new bank goes to the path given as
    // FILE.
    EXPECT_FALSE(fs::exists(loose / GetParam().fileName));
}

TEST_P(WorkFolderCliTest, OnlyTheNamedMembersGoToTheFolder) {
    WriteFileBytes(BankPath(), GetParam().bank);
    // Names one member, the last. The checks below need a family whose first and last loose files
    // differ.
    const ProcessResult extract = Run({"extract", "--to", "loose", Bank(), GetParam().items.back()});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_TRUE(fs::exists(folder.Path() / "loose" / GetParam().lastLooseFile));
    EXPECT_FALSE(fs::exists(folder.Path() / "loose" / GetParam().firstLooseFile));
    // The list is still written whole, though only one member was extracted.
    EXPECT_EQ(ReadFileText(folder.Path() / "loose" / GetParam().manifestName), GetParam().manifest);
    EXPECT_EQ(FolderListing(mod), Names{GetParam().fileName});
}

// The family's name becomes the suffix of the test name, so it must be unique among the families
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Banks, WorkFolderCliTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

class WorkFolderGateCliTest : public testing::Test {
protected:
    WorkFolderGateCliTest() : mod(folder.Path() / "mod") { fs::create_directory(mod); }

    TempFolder folder;
    fs::path mod;
};

// The output gate refuses in the work folder what it refuses beside the packed file, and
// extracts the rest there; nothing is written anywhere else.
TEST_F(WorkFolderGateCliTest, TheGatesRefusalsHoldInTheFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        Names inFolder;     // besides the list
        std::string named;  // in the message
    };
    // In each case one name is refused and the other is still extracted. For "Title" and "TITLE"
    // the first keeps the file and the second is the one the message names.
    const std::vector<Case> cases = {
        {"a name that leaves the folder", {"Good", "../escaped"}, {"Good.tga"}, "../escaped"},
        {"a name Windows can't hold", {"Good", "what?"}, {"Good.tga"}, "what?"},
        {"two names of one file", {"Title", "TITLE"}, {"Title.tga"}, "TITLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PictureFixture> pictures;
        for (const std::string& name : c.names) pictures.push_back({name, 2, 1, RampBytes(8, 1)});
        WriteFileBytes(mod / "KRImages.pix", PixBankBytes(pictures));
        const ProcessResult extract = RunCli({"pix", "extract", "--to", "out/work", "mod/KRImages.pix"}, folder.Path());
        EXPECT_EQ(extract.exitCode, 1);
        EXPECT_NE(extract.err.find(c.named), std::string::npos) << extract.err;
        Names expected = c.inFolder;
        expected.push_back("PIXDATA.TXT");
        // The listing is compared in sorted order: "PIXDATA.TXT" follows "Good.tga" but comes
        // before "Title.tga", so appending it isn't enough.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderListing(folder.Path() / "out" / "work"), expected);
        // Every level is listed because "../escaped" from out/work would land in out.
        EXPECT_EQ(FolderListing(folder.Path() / "out"), Names{"work"});
        EXPECT_EQ(FolderListing(mod), Names{"KRImages.pix"});
        EXPECT_EQ(FolderListing(folder.Path()), (Names{"mod", "out"}));
        // The cases share one temporary folder, so files left here would show up in the next
        // case's listing.
        fs::remove_all(folder.Path() / "out");
    }
}

TEST_F(WorkFolderGateCliTest, AFolderThatCantBeMadeIsSaid) {
    WriteFileBytes(mod / "KRImages.pix", PixBankBytes({{"Title", 2, 1, RampBytes(8, 1)}}));
    // A plain file already has the name, so no folder can be made there.
    WriteFileText(folder.Path() / "taken", "a file, not a folder");
    for (const char* command : {"extract", "rebuild"}) {
        SCOPED_TRACE(command);
        // The command is wrapped in std::string because comparing two char pointers would compare
        // addresses, not text.
        const ProcessResult r = RunCli(
            {"pix", command, std::string(command) == "extract" ? "--to" : "--from", "taken", "mod/KRImages.pix"},
            folder.Path());
        EXPECT_EQ(r.exitCode, 1);
        // The message is matched in two halves, leaving open how the path before "taken" is
        // printed.
        EXPECT_NE(r.err.find("Tarnwick: The folder '"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("taken' can't be made."), std::string::npos) << r.err;
        EXPECT_EQ(FolderListing(mod), Names{"KRImages.pix"});
    }
}

TEST_F(WorkFolderGateCliTest, WrongUseOfTheFolderOptionsIsAUsageError) {
    WriteFileBytes(mod / "KRImages.pix", PixBankBytes({{"Title", 2, 1, RampBytes(8, 1)}}));
    // In turn: no value, an empty value, each option on the other's command, an option given
    // twice, and commands that take neither.
    const std::vector<std::vector<std::string>> cases = {
        {"pix", "extract", "--to"},
        {"pix", "extract", "--to", "", "mod/KRImages.pix"},
        {"pix", "extract", "--from", "out", "mod/KRImages.pix"},
        {"pix", "rebuild", "--to", "out", "mod/KRImages.pix"},
        {"pix", "rebuild", "--from", "out", "--from", "other", "mod/KRImages.pix"},
        {"pix", "list", "--to", "out", "mod/KRImages.pix"},
        {"pix", "verify", "--from", "out", "mod/KRImages.pix"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string line;
        for (const std::string& arg : args) line += arg + " ";
        SCOPED_TRACE(line);
        const ProcessResult r = RunCli(args, folder.Path());
        // Wrong usage exits with 2, where the refusals above exit with 1.
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
        // No "out" here means the arguments were refused before any folder was made.
        EXPECT_EQ(FolderListing(folder.Path()), Names{"mod"});
        EXPECT_EQ(FolderListing(mod), Names{"KRImages.pix"});
    }
}

TEST_F(WorkFolderGateCliTest, HelpNamesTheFolderOptions) {
    const ProcessResult r = RunCli({"--help"}, folder.Path());
    EXPECT_EQ(r.exitCode, 0);
    // Matched literally, so a change to the wording, order or spacing of the help has to be made
    // here too.
    EXPECT_NE(r.out.find("extract [--png] [--overwrite] [--to DIR] FILE [MEMBER...]"), std::string::npos);
    EXPECT_NE(r.out.find("watch [--from DIR] FILE"), std::string::npos);
    EXPECT_NE(r.out.find("rebuild [--from DIR] FILE"), std::string::npos);
}

// Every family's sample: an extract into a work folder and a rebuild from it write the same
// packed file as an extract and rebuild beside it, and nothing beside the packed file.
TEST(WorkFolderSamples, EveryFamilyComesBackFromItsWorkFolderAsFromBesideIt) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"beside"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A second set of the same samples, because each rebuild writes over its packed file and the
    // two ways need a copy each.
    ASSERT_EQ(RunProgram(TARNWICK_SAMPLES_PATH, {"away"}, folder.Path()).exitCode, 0);
    const struct {
        const char* family;
        const char* path;  // below the samples' folder
    } samples[] = {
        {"fx", "fx/Effects.azp"},      {"tanks", "tanks/Vehicles.azp"}, {"gadget", "gadget/ScrnGadg.gdg"},
        {"pix", "pix/KRImages.pix"},   {"sfx", "sfx/music.sfx"},        {"sprite", "sprite/Soldier"},
        {"sprite", "sprite/Terrain"}, {"sprite", "sprite/TerrainA.stm"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.path);
        const std::string beside = "beside/" + std::string(sample.path);
        const std::string away = "away/" + std::string(sample.path);
        // The sample's whole path names its work folder, so loose/sprite/Soldier and
        // loose/sprite/Terrain keep their loose files apart.
        const std::string loose = "loose/" + std::string(sample.path);
        // Taken before the commands run, as a folder can hold several samples: the three sprite
        // ones share theirs.
        const Names before = FolderListing(folder.Path() / fs::path(away).parent_path());
        // Each extract must come before its rebuild, which packs the files it wrote. The first
        // element spells out its type so that the compiler can deduce the list's.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{sample.family, "extract", beside}, {sample.family, "rebuild", beside},
              {sample.family, "extract", "--to", loose, away}, {sample.family, "rebuild", "--from", loose, away}}) {
            const ProcessResult r = RunCli(args, folder.Path());
            EXPECT_EQ(r.exitCode, 0) << r.err;
        }
        EXPECT_EQ(ReadFileBytes(folder.Path() / away), ReadFileBytes(folder.Path() / beside));
        EXPECT_EQ(FolderListing(folder.Path() / fs::path(away).parent_path()), before);
        // Shows that the extract really put files in the work folder.
        EXPECT_FALSE(FolderListing(folder.Path() / loose).empty());
    }
}

}  // namespace
}  // namespace tarnwick::test
