// tarnwick-cli over every bank family (tests/support/bank_families.h).
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/family.h"
#include "tests/support/bank_families.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Runs the real program as a separate process, once for each bank family, and judges it by its
// exit code, its two output streams and the files it leaves.
class BankCliTest : public testing::TestWithParam<BankFamily> {
protected:
    // `work` is built from `folder`, so `folder` must stay declared before it.
    BankCliTest() : work(folder.Path() / "mod") { fs::create_directory(work); }

    // Run from the temporary folder on the bank in its subfolder "mod", so that the command
    // must make the bank's folder current itself.
    ProcessResult Run(const std::string& command) {
        return RunCli({GetParam().familyKey, command, "mod/" + GetParam().fileName}, folder.Path());
    }
    // Runs tarnwick-cli through the shell, with `redirection` applied to its output.
    ProcessResult RunRedirected(const std::string& command, const std::string& redirection) {
        // The shell puts the program's path in $0 and the remaining arguments in "$@", so names
        // need no quoting. Through exec the program takes the shell's place, and the exit code is
        // its own.
        return RunProgram("/bin/sh",
                          {"-c", "exec \"$0\" \"$@\" " + redirection, TARNWICK_CLI_PATH, GetParam().familyKey,
                           command, "mod/" + GetParam().fileName},
                          folder.Path());
    }
    fs::path BankPath() const { return work / GetParam().fileName; }
    std::string LoadFailure() const {
        // Takes the text from the family table the program itself uses, so the tests follow a
        // change of wording; the prefix and the line end are added here.
        return "Tarnwick: " + WideToUtf8Text(FindFamily(GetParam().familyKey)->loadFailure) + "\n";
    }
    // Narrows one character at a time, so it suits only ASCII messages.
    static std::string WideToUtf8Text(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

    TempFolder folder;
    fs::path work;
};

// Banks whose menu commands are exactly the bank's.
class BankMenuCliTest : public BankCliTest {};

TEST_P(BankMenuCliTest, ListPrintsTheItems) {
    WriteFileBytes(BankPath(), GetParam().bank);
    const ProcessResult r = Run("list");
    EXPECT_EQ(r.exitCode, 0);
    std::string listed;
    for (const std::string& item : GetParam().items) listed += item + "\n";
    EXPECT_EQ(r.out, listed);
    EXPECT_EQ(r.err, "");
}

TEST_P(BankMenuCliTest, ExtractThenRebuildGivesBackTheSameBank) {
    WriteFileBytes(BankPath(), GetParam().bank);
    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    // Joining the two streams checks in one go that both are empty: success is silent.
    EXPECT_EQ(extract.out + extract.err, "");
    EXPECT_EQ(ReadFileText(work / GetParam().manifestName), GetParam().manifest);

    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(rebuild.out + rebuild.err, "");
    // Extracting and rebuilding with nothing edited must give back the bank byte for byte.
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);

    // With the old bank gone, rebuild has to make one from the loose files alone. The result is
    // compared with bytes of its own, as it need not equal the original.
    fs::remove(BankPath());
    const ProcessResult create = Run("rebuild");
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().createdBank);
}

TEST_P(BankMenuCliTest, FailuresPrintTheLoadMessageAndExitWithOne) {
    // Takes the first of the family's malformed banks, so each family must list at least one.
    const Bytes withoutEntries = GetParam().refusals.front().bytes;
    WriteFileBytes(BankPath(), withoutEntries);
    for (const char* command : {"list", "extract", "rebuild"}) {
        const ProcessResult r = Run(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, LoadFailure()) << command;
        // Checked after each command, above all rebuild, which would otherwise write over a file
        // it could not read.
        EXPECT_EQ(ReadFileBytes(BankPath()), withoutEntries) << command;
    }
}

TEST_P(BankCliTest, AListThatCanNotBeWrittenExitsWithOne) {
    if (OnWindows()) GTEST_SKIP() << "the output is made unwritable through /bin/sh and /dev/full, which Windows lacks";
    WriteFileBytes(BankPath(), GetParam().bank);
    // Two ways to fail: /dev/full opens but refuses every write for lack of space, and >&- starts
    // the program with standard output closed.
    for (const char* redirection : {">/dev/full", ">&-"}) {
        const ProcessResult r = RunRedirected("list", redirection);
        EXPECT_EQ(r.exitCode, 1) << redirection;
        EXPECT_EQ(r.err, "Tarnwick: The list could not be written to standard output.\n") << redirection;
    }
}

// The general error report ends the command, as it does in the dialog: the command's own
// failure message does not follow it. A file size limit of 0 fails the first write the way a
// full disk does; only the program runs under it, not what collects its messages.
TEST_P(BankCliTest, AnErrorThatEndsTheCommandExitsWithOne) {
    if (OnWindows()) GTEST_SKIP() << "the write is made to fail through /bin/sh and a file-size limit, which Windows lacks";
    WriteFileBytes(BankPath(), GetParam().bank);
    // Order matters in the redirections: errors go to the pipe first, then normal output is
    // discarded. Ignoring XFSZ, which exec preserves, turns the size limit into a failed write
    // instead of a killed process. The exit code travels through file descriptor 3 into `status`,
    // because a pipeline would return that of cat.
    const std::string script =
        "{ (ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\") 2>&1 >/dev/null; echo $? >&3; } 3>status | cat >&2; "
        "exit $(cat status)";
    const ProcessResult r = RunProgram(
        "/bin/sh", {"-c", script, TARNWICK_CLI_PATH, GetParam().familyKey, "extract", "mod/" + GetParam().fileName},
        folder.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Tarnwick: Disk full while accessing " + GetParam().firstLooseFile + ".\n");
    // Extract only reads the bank, so even a command cut off at its first write leaves it
    // unchanged.
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);
}

TEST_P(BankCliTest, AFileWhoseFolderCanNotBeMadeCurrentIsRefused) {
    if (OnWindows()) GTEST_SKIP() << "a backslash can't be part of a Windows file name, and the test makes one";
    // A backslash ends a folder part, so this file's folder part names no folder.
    const std::string name = "odd\\" + GetParam().fileName;
    // Here the backslash is an ordinary character, so this makes one file directly in "mod". The
    // program, however, reads "odd\" as a folder, which does not exist.
    WriteFileBytes(work / name, GetParam().bank);
    const ProcessResult r = RunCli({GetParam().familyKey, "list", "mod/" + name}, folder.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Tarnwick: The folder '" + (work / "odd\\").string() + "' can't be made the current folder.\n" +
                         LoadFailure());

    // The folder "nowhere" is never made. Rebuild reports that alone, without the load failure
    // that follows for list.
    const ProcessResult create = RunCli({GetParam().familyKey, "rebuild", "nowhere/" + GetParam().fileName}, folder.Path());
    EXPECT_EQ(create.exitCode, 1);
    EXPECT_EQ(create.err,
              "Tarnwick: The folder '" + (folder.Path() / "nowhere/").string() + "' can't be made the current folder.\n");
}

// The family's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Banks, BankCliTest, testing::ValuesIn(BankFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Banks, BankMenuCliTest, testing::ValuesIn(BankMenuFamilies()),
                         [](const testing::TestParamInfo<BankFamily>& info) { return std::string(info.param.name); });

TEST(BankCli, ModuleMessagesComeBeforeTheCommandMessage) {
    const std::vector<SoundFixture> sounds = {
        {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
        {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(32, 2)},
    };
    // The two pictures differ in depth: 16 bytes for 2 x 2 are four a pixel, 6 bytes for 3 x 1 are
    // two.
    const std::vector<PictureFixture> pictures = {{"Title", 2, 2, RampBytes(16, 1)}, {"Map Key", 3, 1, RampBytes(6, 2)}};
    TempFolder folder;
    Bytes bank = SoundBankBytes(sounds);
    // Skips the 16-byte header and the first 28-byte entry to byte 4 of the second, the low byte
    // of its sample offset. The bank is 16 + 2 * 28 + 20 + 32 = 124 bytes long; the offset changes
    // from 92 to 240, and 240 + 32 gives the 272 in the message.
    bank[16 + 28 + 4] = 0xF0;  // the second sound's samples lie beyond the end
    WriteFileBytes(folder.Path() / "music.sfx", bank);
    const ProcessResult extract = RunCli({"sfx", "extract", "music.sfx"}, folder.Path());
    EXPECT_EQ(extract.exitCode, 1);
    EXPECT_EQ(extract.err,
              "Tarnwick: music.sfx is cut short at byte 124: sound 1 reaches to byte 272, so it was not extracted.\n"
              "Tarnwick: Error creating output files.\n"
              "Tarnwick: Error unpacking SFX file\n");

    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(pictures));
    // The manifest names two pictures, but no .tga files exist, so rebuild gets past the manifest
    // and fails on opening the first. Error 2 is the system's code for a file not found.
    WriteFileText(folder.Path() / "PIXDATA.TXT", "2\r\nTitle\r\nMap Key\r\n");
    const ProcessResult rebuild = RunCli({"pix", "rebuild", "KRImages.pix"}, folder.Path());
    EXPECT_EQ(rebuild.exitCode, 1);
    EXPECT_EQ(rebuild.err, "Tarnwick: " + ErrorMessageUtf8(2, L"opening file 'Title.tga'") + "\nTarnwick: Error rebuilding PIX File\n");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"), PixBankBytes(pictures)) << "the old bank stays";
}

TEST(BankSamples, TheSampleBanksListExtractAndRebuildUnchanged) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const struct {
        const char* family;
        const char* path;
        const char* listed;
    } samples[] = {
        {"pix", "samples/pix/KRImages.pix", "Sunrise\nBadge\nTiles\nContours\n"},
        {"sfx", "samples/sfx/music.sfx", "sound_000.wav\nsound_001.wav\nsound_002.wav\nsound_003.wav\nsound_004.wav\n"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.family);
        const fs::path bank = folder.Path() / sample.path;
        // Kept before any command runs, as rebuild writes to this same path.
        const Bytes original = ReadFileBytes(bank);
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(RunCli({sample.family, "list", bank.string()}, folder.Path()).out, sample.listed);
        EXPECT_EQ(RunCli({sample.family, "extract", bank.string()}, folder.Path()).exitCode, 0);
        EXPECT_EQ(RunCli({sample.family, "rebuild", bank.string()}, folder.Path()).exitCode, 0);
        EXPECT_EQ(ReadFileBytes(bank), original);
    }
}

TEST(BankSamples, AFileErrorIsReportedAndExitsWithOne) {
    TempFolder folder;
    fs::create_directory(folder.Path() / "samples");
    // A plain file holding the name of a folder makes creating that folder fail for any user,
    // which taking away permissions would not do for an administrator.
    WriteFileText(folder.Path() / "samples" / "pix", "a file where the folder of the PIX sample goes");
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_NE(made.err.find("Tarnwick: "), std::string::npos) << made.err;
    EXPECT_NE(made.err.find("tarnwick-samples: could not make " + (folder.Path() / "samples" / "pix" / "KRImages.pix").string()),
              std::string::npos)
        << made.err;
    // One sample that fails does not stop the rest, though the exit code still reports the
    // failure.
    EXPECT_TRUE(fs::exists(folder.Path() / "samples/sfx/music.sfx")) << "the other samples are made";
}

}  // namespace
}  // namespace tarnwick::test
