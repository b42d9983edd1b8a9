/*
 * Runs the pix and sfx commands on small banks and checks exit codes, exact output and the bytes
 * left on disk. One set of tests serves both families: each CliCase carries a bank together with
 * the texts and bytes expected from it, and the fixture puts that bank in a subfolder. The round
 * trip depends on its order, since the extract leaves the loose files and the list that both later
 * rebuilds read. Separate tests cover the order of error messages and the banks written by the
 * samples program.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"

namespace tarnwick::test {
namespace {

// The first picture has 16 bytes for 4 pixels and the second 6 bytes for 3, so four and two bytes
// a pixel are both covered. The space in the second name has to survive in the listing and in the
// list file. Both vectors must stay above kPix and kSfx, whose initialisers read them.
const std::vector<PictureFixture> kPictures = {
    {"Title", 2, 2, RampBytes(16, 1)},
    {"Map Key", 3, 1, RampBytes(6, 2)},
};

// The two formats differ in every field, so mixing up the entries changes the bank. The 32 bytes
// of the second are 8 steps of two 16-bit channels.
const std::vector<SoundFixture> kSounds = {
    {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = RampBytes(20, 1)},
    {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = RampBytes(32, 2)},
};

struct CliCase {
    const char* family;
    const char* fileName;
    Bytes bank;
    // The bank as a rebuild creates it when there was none: the header words of a run in
    // which nothing was loaded.
    Bytes createdBank;
    // The whole standard output of list, with plain line feeds, unlike the list file, whose lines
    // end in a carriage return and a line feed.
    const char* listed;
    const char* manifestName;
    // The number of items on the first line, then one name a line in bank order.
    const char* manifest;
    // The whole standard error, the same for all three commands because each has to load the bank
    // first.
    const char* loadFailure;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const CliCase& c, std::ostream* out) { *out << c.family; }

// The two banks differ in one header word, 77 against 0, which tells a rebuild that kept the old
// header from one that started afresh.
const CliCase kPix{"pix",
                   "KRImages.pix",
                   PixBankBytes(kPictures, 77, 2),
                   PixBankBytes(kPictures, 0, 2),
                   "Title\nMap Key\n",
                   "PIXDATA.TXT",
                   "2\r\nTitle\r\nMap Key\r\n",
                   "Tarnwick: Error loading PIX File\n"};

// Here three header words differ: 9, 8, 7 in the loaded bank and 1, 0, 0 in a created one.
const CliCase kSfx{"sfx",
                   "music.sfx",
                   SoundBankBytes(kSounds, 9, 8, 7),
                   SoundBankBytes(kSounds, 1, 0, 0),
                   "sound_000.wav\nsound_001.wav\n",
                   "SFXDATA.TXT",
                   "2\r\nsound_000.wav\r\nsound_001.wav\r\n",
                   "Tarnwick: Error loading SFX File\n"};

class PixSfxCliTest : public testing::TestWithParam<CliCase> {
protected:
    PixSfxCliTest() : work(folder.Path() / "mod") { std::filesystem::create_directory(work); }

    // Run from the temporary folder on the bank in its subfolder "mod", so that the command
    // must make the bank's folder current itself.
    ProcessResult Run(const std::string& command) {
        return RunCli({GetParam().family, command, std::string("mod/") + GetParam().fileName}, folder.Path());
    }
    // Must name the same file as the relative path in Run, which starts from the folder above.
    std::filesystem::path BankPath() const { return work / GetParam().fileName; }

    // Declared before work, which the constructor derives from it; members are initialised in the
    // order of declaration.
    TempFolder folder;
    std::filesystem::path work;
};

TEST_P(PixSfxCliTest, ListPrintsTheItems) {
    WriteFileBytes(BankPath(), GetParam().bank);
    const ProcessResult r = Run("list");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, GetParam().listed);
    EXPECT_EQ(r.err, "");
}

TEST_P(PixSfxCliTest, ExtractThenRebuildGivesBackTheSameBank) {
    WriteFileBytes(BankPath(), GetParam().bank);
    const ProcessResult extract = Run("extract");
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_EQ(extract.out + extract.err, "");
    // The list must appear beside the bank in mod, not in the folder the command was started from.
    EXPECT_EQ(ReadFileText(work / GetParam().manifestName), GetParam().manifest);

    const ProcessResult rebuild = Run("rebuild");
    ASSERT_EQ(rebuild.exitCode, 0) << rebuild.err;
    EXPECT_EQ(rebuild.out + rebuild.err, "");
    // The old bank is still in place here, so its header words carry over: pix keeps its 77.
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().bank);

    // With the bank gone and the loose files kept, the next rebuild has no header to take over and
    // pix gets 0 in place of 77.
    std::filesystem::remove(BankPath());
    const ProcessResult create = Run("rebuild");
    ASSERT_EQ(create.exitCode, 0) << create.err;
    EXPECT_EQ(ReadFileBytes(BankPath()), GetParam().createdBank);
}

TEST_P(PixSfxCliTest, FailuresPrintTheLoadMessageAndExitWithOne) {
    WriteFileBytes(BankPath(), Bytes(16, 0));  // a header that counts no entries
    for (const char* command : {"list", "extract", "rebuild"}) {
        const ProcessResult r = Run(command);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, GetParam().loadFailure) << command;
        // Checked after each command, since rebuild must not replace a bank it could not load.
        EXPECT_EQ(ReadFileBytes(BankPath()), Bytes(16, 0)) << command;
    }
}

INSTANTIATE_TEST_SUITE_P(Banks, PixSfxCliTest, testing::Values(kPix, kSfx),
                         [](const testing::TestParamInfo<CliCase>& info) { return std::string(info.param.family); });

TEST(PixSfxCli, ModuleMessagesComeBeforeTheCommandMessage) {
    TempFolder folder;
    Bytes sounds = SoundBankBytes(kSounds);
    // Index 48: past the 16 bytes of the header and the 28 of the first entry, then 4 into the
    // second. The first sound stays valid, so the message names sound 1, counted from zero.
    sounds[16 + 28 + 4] = 0xF0;  // the second sound's samples lie beyond the end
    WriteFileBytes(folder.Path() / "music.sfx", sounds);
    const ProcessResult extract = RunCli({"sfx", "extract", "music.sfx"}, folder.Path());
    EXPECT_EQ(extract.exitCode, 1);
    // Compared whole, so the order counts: the cause, then the step that failed, then the
    // command's own line.
    EXPECT_EQ(extract.err,
              "Tarnwick: The samples of sound 1 lie outside the SFX file.\n"
              "Tarnwick: Error creating output files.\n"
              "Tarnwick: Error unpacking SFX file\n");

    WriteFileBytes(folder.Path() / "KRImages.pix", PixBankBytes(kPictures));
    // The list names two pictures but no image files exist, so the rebuild stops at the first,
    // Title.tga.
    WriteFileText(folder.Path() / "PIXDATA.TXT", "2\r\nTitle\r\nMap Key\r\n");
    const ProcessResult rebuild = RunCli({"pix", "rebuild", "KRImages.pix"}, folder.Path());
    EXPECT_EQ(rebuild.exitCode, 1);
    EXPECT_EQ(rebuild.err, "Tarnwick: Error 2 opening file 'Title.tga'.\nTarnwick: Error rebuilding PIX File\n");
    EXPECT_EQ(ReadFileBytes(folder.Path() / "KRImages.pix"), PixBankBytes(kPictures)) << "the old bank stays";
}

TEST(PixSfxSamples, TheSampleBanksListExtractAndRebuildUnchanged) {
    TempFolder folder;
    const ProcessResult made = RunProgram(TARNWICK_SAMPLES_PATH, {"samples"}, folder.Path());
    // Fatal, because without the generated banks the loop below has nothing to test.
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
        const std::filesystem::path bank = folder.Path() / sample.path;
        const Bytes original = ReadFileBytes(bank);
        // An empty original would make the final comparison worthless.
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(RunCli({sample.family, "list", bank.string()}, folder.Path()).out, sample.listed);
        EXPECT_EQ(RunCli({sample.family, "extract", bank.string()}, folder.Path()).exitCode, 0);
        EXPECT_EQ(RunCli({sample.family, "rebuild", bank.string()}, folder.Path()).exitCode, 0);
        // The extract leaves the bank in place, so this rebuild works with the old header at hand.
        EXPECT_EQ(ReadFileBytes(bank), original);
    }
}

}  // namespace
}  // namespace tarnwick::test
