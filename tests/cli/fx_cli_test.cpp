#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/archive_builder.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

class FxCliTest : public ::testing::Test {
protected:
    FxCliTest() : work(folder.Path() / "mod") { std::filesystem::create_directory(work); }

    // Run from the temporary folder, on files in its subfolder "mod", so that the command
    // must make FILE's folder current itself.
    ProcessResult Run(const std::string& command, const std::string& file = "mod/Effects.azp") {
        return RunCli({"fx", command, file}, folder.Path());
    }

    TempFolder folder;
    std::filesystem::path work;
};

TEST_F(FxCliTest, ListPrintsTheMembersInDirectoryOrder) {
    WriteFileBytes(work / "Effects.azp", BuildAzp(SampleMembers()));
    const ProcessResult r = Run("list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "a.bin\nb.bin\nFXData.fx\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(FxCliTest, ExtractThenRebuildGivesBackTheSameArchive) {
    const Bytes original = BuildAzp(SampleMembers());
    WriteFileBytes(work / "Effects.azp", original);

    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(ReadFileText(work / "AZPDATA.TXT"), "3\r\na.bin\r\nb.bin\r\nFXData.fx\r\n");
    EXPECT_EQ(ReadFileBytes(work / "a.bin"), (Bytes{1, 2, 3, 4, 5}));

    std::filesystem::remove(work / "Effects.azp");
    const ProcessResult create = Run("rebuild");
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ReadFileBytes(work / "Effects.azp"), original);

    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(ReadFileBytes(work / "Effects.azp"), original);
    EXPECT_EQ(rebuild.out + rebuild.err, "");
}

TEST_F(FxCliTest, FailuresPrintTheMessagesInDialogOrderAndExitWithOne) {
    WriteFileBytes(work / "Effects.azp", BuildAzp(SampleMembers()));
    WriteFileText(work / "AZPDATA.TXT", "2\r\na.bin\r\nx.bin\r\n");
    WriteFileBytes(work / "a.bin", {9});
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 1);
    EXPECT_EQ(rebuild.err, "Tarnwick: Error 2 opening file 'x.bin'.\nTarnwick: Error rebuilding AZP File\n");
    EXPECT_EQ(ReadFileBytes(work / "Effects.azp"), BuildAzp(SampleMembers())) << "the old archive stays";

    const ProcessResult missing = Run("list", "mod/Missing.azp");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Tarnwick: Error loading AZP File\n");
}

TEST(CliUsage, WrongUsageExitsWithTwoAndHelpAndVersionWithZero) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* inErr;
    };
    const std::vector<Case> cases = {
        {{}, 2, "expected FAMILY"},
        {{"fx", "list"}, 2, "expected FAMILY"},
        {{"zip", "list", "a.zip"}, 2, "unknown family 'zip'"},
        {{"fx", "unpack", "a.azp"}, 2, "unknown command 'unpack'"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunCli(c.args, folder.Path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
    EXPECT_NE(RunCli({"--help"}, folder.Path()).out.find("tarnwick-cli FAMILY list"), std::string::npos);
    EXPECT_EQ(RunCli({"--version"}, folder.Path()).out.rfind("tarnwick-cli ", 0), 0u);
}

TEST(Samples, TheSampleArchiveListsExtractsAndRebuildsUnchanged) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::filesystem::path archive = folder.Path() / "samples/fx/Effects.azp";
    const Bytes original = ReadFileBytes(archive);
    EXPECT_EQ(RunCli({"fx", "list", archive.string()}, folder.Path()).out, "Credits.txt\nFire.pal\nRipples.hgt\nStatic.bin\n");
    EXPECT_EQ(RunCli({"fx", "extract", archive.string()}, folder.Path()).exitCode, 0);
    EXPECT_EQ(RunCli({"fx", "rebuild", archive.string()}, folder.Path()).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(archive), original);
}

}  // namespace
}  // namespace tarnwick::test
