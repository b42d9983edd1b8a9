#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/archive_builder.h"
#include "tests/support/effects_fixtures.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

// gtest builds a new fixture object for each test, so files left by one test can't reach the next.
class FxCliTest : public ::testing::Test {
protected:
    FxCliTest() : work(folder.Path() / "mod") { std::filesystem::create_directory(work); }

    // Run from the temporary folder, on files in its subfolder "mod", so that the command
    // must make FILE's folder current itself.
    ProcessResult Run(const std::string& command, const std::string& file = "mod/Effects.azp") {
        return RunCli({"fx", command, file}, folder.Path());
    }

    // Must stay declared before `work`: members are initialised in declaration order, and `work`
    // is made from folder.Path().
    TempFolder folder;
    std::filesystem::path work;
};

// A sort by character code would put FXData.fx first, since capitals come before small letters, so
// the expected text also shows that the names are not sorted that way.
TEST_F(FxCliTest, ListPrintsTheMembersInDirectoryOrder) {
    WriteFileBytes(work / "Effects.azp", BuildAzp(SampleMembers()));
    const ProcessResult r = Run("list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "a.bin\nb.bin\nFXData.fx\n");
    EXPECT_EQ(r.err, "");
}

// Two sequences of opaque frames, one effect, and a plain member.
std::vector<Member> EffectsArchive() {
    // OpaqueFrame takes the size, the anchor and a value its pixels are made from: (2, 2, 0, -1,
    // 20) is extracted below as BOOM.SEQ_1_0_-1.tga with the pixels FramePixels(2, 2, 20).
    // BOOM.SEQ gives no rate, so its manifest line shows the default 10, while RING.SEQ shows its
    // 25.
    const EffectsFixture effects{
        .fx = {{1, 2, 3, 4, {0, 1}}},
        .sequences = {{.name = "BOOM.SEQ", .frames = {OpaqueFrame(3, 2, 1, 1, 10), OpaqueFrame(2, 2, 0, -1, 20)}},
                      {.name = "RING.SEQ", .frames = {OpaqueFrame(4, 1, 2, 0, 30)}, .rate = 25}}};
    return EffectsMembers(effects, {{"a.bin", {1, 2, 3, 4, 5}}});
}

TEST_F(FxCliTest, ExtractThenRebuildDoTheWholeFxWork) {
    const Bytes original = BuildAzp(EffectsArchive());
    WriteFileBytes(work / "Effects.azp", original);

    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.out + extract.err, "");
    EXPECT_EQ(ReadFileText(work / "AZPDATA.TXT"), "4\r\nFXData.fx\r\nBOOM.SEQ\r\nRING.SEQ\r\na.bin\r\n");
    // The effect's line holds its four numbers, then the count 2 and the two sequence indices 0
    // and 1. A sequence's line ends with its rate and its number of frames, which tells the
    // rebuild how many images to look for.
    EXPECT_EQ(ReadFileText(work / "FXDATA.TXT"),
              "1\r\n1\t2\t3\t4\t2\t0\t1\r\n2\r\n"
              "    BOOM.SEQ\t0\t0\t0\t0\t0\t0\t0\t0\t10\t2\r\n"
              "    RING.SEQ\t0\t0\t0\t0\t0\t0\t0\t0\t25\t1\r\n");
    EXPECT_EQ(ReadFileBytes(work / "BOOM.SEQ_1_0_-1.tga"), FrameTgaBytes(2, 2, FramePixels(2, 2, 20)));
    EXPECT_TRUE(std::filesystem::exists(work / "RING.SEQ_0_2_0.tga"));

    // Moving a frame's anchor is an edit of its image's name.
    std::filesystem::rename(work / "RING.SEQ_0_2_0.tga", work / "RING.SEQ_0_7_-3.tga");
    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(rebuild.out + rebuild.err, "");
    std::vector<Member> edited = EffectsArchive();
    // The sum is 6136, a byte offset into FXData.fx, the first member. The eight bytes there
    // become the new anchor, 7 and -3, and nothing else in the expected archive changes, so the
    // comparison also catches a rebuild that disturbs other bytes.
    const std::size_t anchorX = 5004 + 1088 + 44;
    const std::int32_t moved[2] = {7, -3};
    std::memcpy(edited[0].second.data() + anchorX, moved, sizeof moved);
    EXPECT_EQ(ReadFileBytes(work / "Effects.azp"), BuildAzp(edited));
    EXPECT_FALSE(std::filesystem::exists(work / "FXData.fx")) << "what the rebuild packed is deleted";
    EXPECT_FALSE(std::filesystem::exists(work / "BOOM.SEQ"));
    EXPECT_TRUE(std::filesystem::exists(work / "a.bin"));

    // Without the archive, the rebuild makes it from the loose files.
    ASSERT_EQ(Run("extract").exitCode, 0);
    std::filesystem::remove(work / "Effects.azp");
    ASSERT_EQ(Run("rebuild").exitCode, 0);
    EXPECT_EQ(ReadFileBytes(work / "Effects.azp"), BuildAzp(edited));
}

TEST_F(FxCliTest, FailuresPrintTheMessagesInDialogOrderAndExitWithOne) {
    WriteFileBytes(work / "Effects.azp", BuildAzp(EffectsArchive()));
    ASSERT_EQ(Run("extract").exitCode, 0);
    WriteFileText(work / "AZPDATA.TXT", "2\r\nFXData.fx\r\nx.bin\r\n");
    const ProcessResult rebuild = Run("rebuild");
    EXPECT_EQ(rebuild.exitCode, 1);
    EXPECT_EQ(rebuild.err, "Tarnwick: " + ErrorMessageUtf8(2, L"opening file 'x.bin'") + "\nTarnwick: Error rebuilding AZP File\n");
    EXPECT_EQ(ReadFileBytes(work / "Effects.azp"), BuildAzp(EffectsArchive())) << "the old archive stays";

    WriteFileText(work / "FXDATA.TXT", "97\r\n");
    EXPECT_EQ(Run("rebuild").err, "Error: Too many FX in file, max = 96.\nTarnwick: Error rebuilding FX files\n");

    std::filesystem::remove(work / "BOOM.SEQ_1_0_-1.tga");
    WriteFileText(work / "FXDATA.TXT", "0\r\n1\r\nBOOM.SEQ\t0\t0\t0\t0\t0\t0\t0\t0\t10\t2\r\n");
    EXPECT_EQ(Run("rebuild").err, "Tarnwick: " + ErrorMessageUtf8(2, L"finding expected file 'BOOM.SEQ_1_*_*.tga'") + "\n"
                                  "Tarnwick: Error rebuilding FX files\n");

    // A line short of two numbers abandons the command with the general error report.
    WriteFileText(work / "FXDATA.TXT", "1\r\n1\t2\t3\r\n0\r\n");
    const ProcessResult abandoned = Run("rebuild");
    EXPECT_EQ(abandoned.exitCode, 1);
    EXPECT_EQ(abandoned.err, "Tarnwick: An invalid argument was encountered.\n");

    std::vector<Member> withoutRing = EffectsArchive();
    withoutRing.erase(withoutRing.begin() + 2);
    WriteFileBytes(work / "Effects.azp", BuildAzp(withoutRing));
    std::filesystem::remove(work / "RING.SEQ");  // left by the rebuild that failed
    const ProcessResult extract = Run("extract");
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err, "Tarnwick: " + ErrorMessageUtf8(2, L"opening file 'RING.SEQ'") + "\nTarnwick: Error extracting FX files\n");

    // A file that isn't there is no damaged archive.
    const ProcessResult missing = Run("list", (std::filesystem::path("mod") / "Missing.azp").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Tarnwick: The file '" + (work / "Missing.azp").string() + "' does not exist.\n");
}

// A plain member that the rebuild would find as a frame image of a sequence is refused before
// anything is written, naming both, whether or not the extract refused the frame it meets.
TEST_F(FxCliTest, ARebuildRefusesAPlainMemberNamedLikeAFrameImage) {
    const EffectsFixture effects{.sequences = {{.name = "S.SEQ",
                                                .frames = {OpaqueFrame(2, 1, 0, 0, 10), OpaqueFrame(1, 1, 3, 4, 20)}}}};
    struct Case {
        const char* member;
        int extractExit;
        int refusedFrame;  // -1: the member is no frame image
    };
    const Case cases[] = {
        {"S.SEQ_0_0_0.tga", 1, 0},    // the very file of frame 0, which the extract refused
        {"s.seq_1_5_-2.TGA", 0, 1},   // another image of frame 1, in another letter case
        {"S.SEQ_2_0_0.tga", 0, -1},   // the sequence has no frame 2
        {"S.SEQ_0_0.tga", 0, -1},     // not of the form of a frame image
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const std::string dir = "case" + std::to_string(n++);
        std::filesystem::create_directory(folder.Path() / dir);
        const Bytes archive = BuildAzp(EffectsMembers(effects, {{c.member, FrameTgaBytes(1, 1, FramePixels(1, 1, 99))}}));
        WriteFileBytes(folder.Path() / dir / "Effects.azp", archive);
        EXPECT_EQ(Run("extract", dir + "/Effects.azp").exitCode, c.extractExit);
        const Bytes frameFile = ReadFileBytes(folder.Path() / dir / "S.SEQ");
        const ProcessResult rebuild = Run("rebuild", dir + "/Effects.azp");
        if (c.refusedFrame < 0) {
            EXPECT_EQ(rebuild.exitCode, 0) << rebuild.err;
            continue;
        }
        EXPECT_EQ(rebuild.exitCode, 1);
        EXPECT_EQ(rebuild.err, "Tarnwick: The member '" + std::string(c.member) + "' in AZPDATA.TXT is named like an image "
                               "of frame " + std::to_string(c.refusedFrame) + " of the sequence 'S.SEQ', so nothing was "
                               "rebuilt: it would be packed as that frame.\nTarnwick: Error rebuilding FX files\n");
        EXPECT_EQ(ReadFileBytes(folder.Path() / dir / "Effects.azp"), archive) << "the old archive stays";
        EXPECT_EQ(ReadFileBytes(folder.Path() / dir / "S.SEQ"), frameFile) << "no frame file was written";
    }
}

TEST(CliUsage, WrongUsageExitsWithTwoAndHelpAndVersionWithZero) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // Looked for with find, so an empty text matches any error output and leaves just the exit
        // code to check.
        const char* inErr;
    };
    const std::vector<Case> cases = {
        {{}, 2, "expected a command and FILE"},
        {{"fx", "list"}, 2, "expected list FILE"},
        {{"zip", "list", "a.zip"}, 2, "unknown family or command 'zip'"},
        {{"fx", "unpack", "a.azp"}, 2, "unknown command 'unpack'"},
        {{"--help"}, 0, ""},
        {{"--version"}, 0, ""},
    };
    for (const Case& c : cases) {
        const ProcessResult r = RunCli(c.args, folder.Path());
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << r.err;
    }
    EXPECT_NE(RunCli({"--help"}, folder.Path()).out.find("tarnwick-cli [FAMILY] list"), std::string::npos);
    // rfind with position 0 can match only at the start, so this asks that the output begin with
    // the program's name.
    EXPECT_EQ(RunCli({"--version"}, folder.Path()).out.rfind("tarnwick-cli ", 0), 0u);
}

// The sample's frame files are not all as a rebuild writes them (an older version, transparent
// margins), so its first rebuild changes it; what that rebuild wrote then comes back unchanged.
TEST(Samples, TheSampleArchiveListsExtractsAndRebuilds) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::filesystem::path archive = folder.Path() / "samples/fx/Effects.azp";
    const std::string arg = archive.string();
    EXPECT_EQ(RunCli({"fx", "list", arg}, folder.Path()).out,
              "FXData.fx\nEXPLODE.SEQ\nRIPPLE.SEQ\nSPARK.SEQ\nCredits.txt\n");
    ASSERT_EQ(RunCli({"fx", "extract", arg}, folder.Path()).exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "samples/fx/SPARK.SEQ_7_7_7.tga"));
    ASSERT_EQ(RunCli({"fx", "rebuild", arg}, folder.Path()).exitCode, 0);
    // Taken after the first rebuild, not from the generated sample, because only from here on is
    // the archive expected to stay the same.
    const Bytes rebuilt = ReadFileBytes(archive);
    ASSERT_EQ(RunCli({"fx", "extract", arg}, folder.Path()).exitCode, 0);
    ASSERT_EQ(RunCli({"fx", "rebuild", arg}, folder.Path()).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(archive), rebuilt);
}

}  // namespace
}  // namespace tarnwick::test
