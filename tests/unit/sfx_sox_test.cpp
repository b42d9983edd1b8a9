// sox reads and writes WAV files independently of us: it checks the WAV files the extract
// writes, and writes files with chunks of its own choosing for the rebuild to read.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_ui.h"
#include "sounds/sfx_file.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/external_program.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::Bytes;
using test::SoundFixture;

// Needs sox and soxi: a missing program fails the test on Linux, while on Windows the tests are
// skipped.
class SfxSoxTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSoundBank();
        // Skipping or a failed ASSERT in SetUp keeps the test body from running; TearDown still
        // runs, so the bank is reset either way.
        if (test::OnWindows()) GTEST_SKIP() << "sox is a Linux program, which a test under Wine can't start";
        sox_ = test::FindProgram("sox");
        soxi_ = test::FindProgram("soxi");
        ASSERT_FALSE(sox_.empty()) << "sox is not installed (Debian package sox); scripts/setup installs it";
        ASSERT_FALSE(soxi_.empty()) << "soxi is not installed (Debian package sox); scripts/setup installs it";
    }
    void TearDown() override { ResetSoundBank(); }

    // Asks soxi for one property and returns the first line without its line end, ready to compare
    // with a number as text. It uses EXPECT because gtest allows ASSERT only in functions that
    // return nothing.
    std::string Soxi(const std::string& option, const std::string& file) {
        const test::ProcessResult result = test::RunProgram(soxi_, {option, file}, folder_.Path());
        EXPECT_EQ(result.exitCode, 0) << "soxi " << option << " " << file << ": " << result.err;
        return result.out.substr(0, result.out.find('\n'));
    }

    void Sox(const std::vector<std::string>& args) {
        const test::ProcessResult result = test::RunProgram(sox_, args, folder_.Path());
        ASSERT_EQ(result.exitCode, 0) << "sox failed: " << result.err;
    }

    // The sample bytes of a WAV file, as sox reads them.
    Bytes SamplesBySox(const std::string& wav) {
        // Raw output has no header, so the file is the samples alone. Each call overwrites
        // samples.raw, which is why the bytes are returned and not the path.
        Sox({wav, "-t", "raw", "samples.raw"});
        return test::ReadFileBytes(folder_.Path() / "samples.raw");
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
    std::string sox_;
    std::string soxi_;
};

TEST_F(SfxSoxTest, SoxReadsTheExtractedWavFiles) {
    // Covers mono and stereo at 8 and 16 bits, each with its own length and content.
    const std::vector<SoundFixture> sounds = {
        {.channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = test::RampBytes(300, 1)},
        {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = test::RampBytes(400, 2)},
        {.channels = 1, .samplesPerSecond = 44100, .bitsPerSample = 16, .samples = test::RampBytes(500, 3)},
        {.channels = 2, .samplesPerSecond = 8000, .bitsPerSample = 8, .samples = test::RampBytes(600, 4)},
    };
    test::WriteFileBytes("bank.sfx", test::SoundBankBytes(sounds));
    ASSERT_TRUE(LoadSfxFile(folder_.File("bank.sfx")));
    ASSERT_TRUE(Shown(ExtractSfxFile()));
    for (std::size_t i = 0; i < sounds.size(); ++i) {
        const SoundFixture& sound = sounds[i];
        // The two fixed zeros make a three-digit number just for indexes below 10.
        const std::string wav = "sound_00" + std::to_string(i) + ".wav";
        SCOPED_TRACE(wav);
        EXPECT_EQ(Soxi("-c", wav), std::to_string(sound.channels));
        EXPECT_EQ(Soxi("-r", wav), std::to_string(sound.samplesPerSecond));
        EXPECT_EQ(Soxi("-b", wav), std::to_string(sound.bitsPerSample));
        // soxi counts samples per channel, so the byte count is divided by the size of one sample
        // frame: 400 bytes of 16-bit stereo give 400 / 4 = 100.
        EXPECT_EQ(Soxi("-s", wav), std::to_string(sound.samples.size() / sound.BlockAlign()));
        EXPECT_EQ(SamplesBySox(wav), sound.samples);
    }
}

TEST_F(SfxSoxTest, WavFilesWrittenBySoxRebuildIntoTheBank) {
    // Above 16 bits and above two channels sox writes the extensible format chunk of 40
    // bytes followed by a "fact" chunk.
    Sox({"-n", "-r", "16000", "-b", "24", "-c", "1", "deep.wav", "synth", "0.05", "sine", "440"});
    Sox({"-n", "-r", "8000", "-b", "16", "-c", "4", "quad.wav", "synth", "0.03", "square", "300"});
    Sox({"-n", "-r", "22050", "-b", "8", "-c", "2", "plain.wav", "synth", "0.02", "sawtooth", "200"});
    // Byte 16 is the low byte of the format chunk's size, after 12 bytes of RIFF header and the 4
    // of "fmt ". A short chunk would hold 16, and the test would then no longer cover the long
    // form.
    ASSERT_EQ(test::ReadFileBytes(folder_.Path() / "deep.wav").at(16), 40) << "sox no longer writes a long fmt chunk";
    const Bytes deep = SamplesBySox("deep.wav");
    const Bytes quad = SamplesBySox("quad.wav");
    const Bytes plain = SamplesBySox("plain.wav");
    test::WriteFileText("SFXDATA.TXT", "3\r\ndeep.wav\r\nquad.wav\r\nplain.wav\r\n");

    ASSERT_TRUE(Shown(RebuildSfxFile()));
    EXPECT_TRUE(ui_.Events().empty());
    // The format tag is left at the fixture's default for all three, so the bank must not show
    // which files had the extensible chunk.
    const std::vector<SoundFixture> expected = {
        {.channels = 1, .samplesPerSecond = 16000, .bitsPerSample = 24, .samples = deep},
        {.channels = 4, .samplesPerSecond = 8000, .bitsPerSample = 16, .samples = quad},
        {.channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 8, .samples = plain},
    };
    // 0.05 s at 16000 samples a second is 800 samples of 3 bytes. This guards against sox giving
    // back nothing, which would make the comparison below prove little.
    EXPECT_EQ(deep.size(), 800u * 3);
    EXPECT_EQ(test::ReadFileBytes(folder_.Path() / "music.sfx"), test::SoundBankBytes(expected));
}

}  // namespace
}  // namespace tarnwick
