// Empty members and silent sounds through the command line: extracted, rebuilt and verified
// like any other.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/archive_builder.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/cli_runner.h"
#include "tests/support/test_support.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Each case puts its empty entry between two that hold data, so a slip in position or length
// around the zero-length entry would show in the neighbours' bytes as well.
TEST(EmptyMemberCli, EmptyMembersAndSilentSoundsComeBackByteForByte) {
    const SoundFixture silent{
        .formatTag = 1, .channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = {}};
    const SoundFixture ramp{.formatTag = 1, .channels = 1, .samplesPerSecond = 8000, .bitsPerSample = 8,
                            .samples = RampBytes(12, 1)};
    const struct {
        const char* family;
        const char* file;
        Bytes packed;
        // The loose file the empty entry becomes: sounds are numbered from zero, so the silent
        // second of three is sound_001.wav.
        const char* emptyLoose;
        // An empty archive member gives a file of no bytes, while a silent sound still gives a WAV
        // file around its zero samples.
        Bytes emptyLooseBytes;
    } cases[] = {
        {"tanks", "Vehicles.azp", BuildAzp({{"Readme.txt", {'r'}}, {"Empty.txt", {}}, {"Last.txt", {'l'}}}),
         "Empty.txt", {}},
        {"sfx", "music.sfx", SoundBankBytes({ramp, silent, ramp}), "sound_001.wav", CanonicalWavBytes(silent)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        TempFolder folder;
        WriteFileBytes(folder.Path() / c.file, c.packed);
        const ProcessResult extracted = RunCli({c.family, "extract", c.file}, folder.Path());
        // A fatal failure here also ends the cases after it, since the loop runs inside one test.
        ASSERT_EQ(extracted.exitCode, 0) << extracted.err;
        EXPECT_EQ(ReadFileBytes(folder.Path() / c.emptyLoose), c.emptyLooseBytes);
        // With the packed file gone, the rebuild has only what the extract left, and the
        // comparison below can't pass on an untouched original.
        fs::remove(folder.Path() / c.file);
        const ProcessResult rebuilt = RunCli({c.family, "rebuild", c.file}, folder.Path());
        ASSERT_EQ(rebuilt.exitCode, 0) << rebuilt.err;
        EXPECT_EQ(ReadFileBytes(folder.Path() / c.file), c.packed);
        const ProcessResult verified = RunCli({c.family, "verify", c.file}, folder.Path());
        EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
    }
}

}  // namespace
}  // namespace tarnwick::test
