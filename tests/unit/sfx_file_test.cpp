/*
 * Checks the path from a packed sound bank to WAV files and back. Loading reads the header and
 * directory into one bank shared by the whole process; extracting writes a WAV file per sound and
 * a manifest, SFXDATA.TXT; rebuilding packs the files the manifest names. Extract needs a load
 * first, while rebuild falls back to music.sfx without one. The tests compare whole files byte by
 * byte and check that failures give the right messages and leave the old bank file as it was.
 */
#include "sounds/sfx_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/recording_ui.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using test::Bytes;
using test::ErrorMessage;
using test::SoundFixture;
using Texts = std::vector<std::wstring>;

// The sample data differ in length (30, 64 and 50 bytes), so a wrong offset or size can't go
// unnoticed. In a bank of all three they start at 100, 130 and 194.
const std::vector<SoundFixture> kThreeSounds = {
    {.formatTag = 1, .channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = test::RampBytes(30, 1)},
    {.formatTag = 1, .channels = 2, .samplesPerSecond = 22050, .bitsPerSample = 16, .samples = test::RampBytes(64, 2)},
    {.formatTag = 1, .channels = 1, .samplesPerSecond = 44100, .bitsPerSample = 16, .samples = test::RampBytes(50, 3)},
};

// The count comes first, then one file name per line in the order of the sounds, with CR LF line
// ends.
constexpr const char* kThreeSoundManifest = "3\r\nsound_000.wav\r\nsound_001.wav\r\nsound_002.wav\r\n";

class SfxFileTest : public testing::Test {
protected:
    // The bank outlives a test, so a path or entry left by another test would change what extract
    // and rebuild do. The tests of music.sfx depend on starting with nothing loaded.
    void SetUp() override { ResetSoundBank(); }
    void TearDown() override { ResetSoundBank(); }

    // Writes `bytes` as "bank.sfx" and loads it.
    void LoadBank(const Bytes& bytes) {
        test::WriteFileBytes("bank.sfx", bytes);
        ASSERT_TRUE(LoadSfxFile(folder_.File("bank.sfx")));
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
};

TEST_F(SfxFileTest, LoadReadsHeaderAndDirectory) {
    LoadBank(test::SoundBankBytes(kThreeSounds, 7, 8, 9));
    const SoundBank& bank = TheSoundBank();
    EXPECT_EQ(bank.headerWords[0], 7u);
    EXPECT_EQ(bank.headerWords[2], 9u);
    ASSERT_EQ(bank.entries.size(), 3u);
    EXPECT_EQ(bank.entries[1].channels, 2);
    // The header takes 16 bytes, three directory entries 28 each, and the first sound 30, so the
    // second starts at 130.
    EXPECT_EQ(bank.entries[1].dataOffset, 16u + 3 * 28 + 30);
    EXPECT_EQ(bank.packedFilePath, folder_.File("bank.sfx"));
    // The manifest path is set by the load and lies beside the bank.
    EXPECT_EQ(bank.manifestPath, folder_.File("SFXDATA.TXT"));
}

TEST_F(SfxFileTest, ExtractWritesOneWavPerSoundAndTheManifest) {
    LoadBank(test::SoundBankBytes(kThreeSounds));
    ASSERT_TRUE(Shown(ExtractSfxFile()));
    EXPECT_EQ(test::ReadFileText("SFXDATA.TXT"), kThreeSoundManifest);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(test::ReadFileBytes(SoundFileName(i)), test::CanonicalWavBytes(kThreeSounds[static_cast<std::size_t>(i)]))
            << i;
    }
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(SfxFileTest, ExtractThenRebuildGivesTheSameBank) {
    // Unusual header words show that the rebuild carries over what was loaded and doesn't write
    // its own defaults.
    const Bytes original = test::SoundBankBytes(kThreeSounds, 0x1234, 5, 0xFFFFFFFF);
    LoadBank(original);
    ASSERT_TRUE(Shown(ExtractSfxFile()));
    ASSERT_TRUE(Shown(RebuildSfxFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.sfx"), original);
    EXPECT_EQ(TheSoundBank().entries.size(), 3u);
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(SfxFileTest, ExtractTriesEverySoundAndReportsOnce) {
    LoadBank(test::SoundBankBytes(kThreeSounds));
    // A directory of that name makes the second of three sounds fail, so the test sees what
    // happens before and after it.
    std::filesystem::create_directory("sound_001.wav");  // can't be created as a file
    EXPECT_FALSE(Shown(ExtractSfxFile()));
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"Error creating output files."});
    EXPECT_EQ(test::ReadFileBytes("sound_000.wav"), test::CanonicalWavBytes(kThreeSounds[0]));
    EXPECT_EQ(test::ReadFileBytes("sound_002.wav"), test::CanonicalWavBytes(kThreeSounds[2]));
    // The manifest still lists the sound that could not be written.
    EXPECT_EQ(test::ReadFileText("SFXDATA.TXT"), kThreeSoundManifest);
}

TEST_F(SfxFileTest, ExtractRefusesSamplesOutsideTheFile) {
    Bytes bank = test::SoundBankBytes(kThreeSounds);
    // This is the low byte of the offset in the second directory entry: 0x82 becomes 0xF0, so 130
    // becomes 240. With its 64 bytes the sound would end at 304, while the bank has 100 + 30 + 64
    // + 50 = 244.
    bank[16 + 28 + 4] = 0xF0;  // the second sound's offset now lies far beyond the end
    LoadBank(bank);
    EXPECT_FALSE(Shown(ExtractSfxFile()));
    EXPECT_EQ(ui_.MessageTexts(),
              (Texts{L"bank.sfx is cut short at byte 244: sound 1 reaches to byte 304, so it was not extracted.",
                     L"Error creating output files."}));
    EXPECT_FALSE(std::filesystem::exists("sound_001.wav")) << "no empty file for a sound not extracted";
    EXPECT_EQ(test::ReadFileBytes("sound_002.wav"), test::CanonicalWavBytes(kThreeSounds[2]));
}

TEST_F(SfxFileTest, ExtractMessages) {
    EXPECT_FALSE(Shown(ExtractSfxFile()));  // nothing loaded: no message
    EXPECT_TRUE(ui_.Events().empty());

    LoadBank(test::SoundBankBytes(kThreeSounds));
    std::filesystem::create_directory("SFXDATA.TXT");
    EXPECT_FALSE(Shown(ExtractSfxFile()));
    std::filesystem::remove("SFXDATA.TXT");
    // The extract reads the samples from the bank file and not from memory, so it fails once the
    // file is gone, though the bank is still loaded.
    std::filesystem::remove("bank.sfx");
    EXPECT_FALSE(Shown(ExtractSfxFile()));
    // The messages of both failed extracts are here together, as the UI isn't cleared between
    // them.
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"Could not create SFXDATA.TXT.", L"Could not open SFX file."}));
    for (const RecordingUi::Message& m : ui_.Messages()) {
        EXPECT_EQ(m.title, L"Tarnwick");
        EXPECT_EQ(m.owner, MessageOwner::None);
    }
}

TEST_F(SfxFileTest, RebuildWithoutALoadWritesMusicSfx) {
    test::WriteFileText("SFXDATA.TXT", "2\r\na.wav\r\nb.wav\r\n");
    test::WriteFileBytes("a.wav", test::CanonicalWavBytes(kThreeSounds[0]));
    test::WriteFileBytes("b.wav", test::CanonicalWavBytes(kThreeSounds[1]));
    ASSERT_TRUE(Shown(RebuildSfxFile()));
    // With nothing loaded the header words are 1, 0 and 0.
    EXPECT_EQ(test::ReadFileBytes("music.sfx"), test::SoundBankBytes({kThreeSounds[0], kThreeSounds[1]}, 1, 0, 0));
    EXPECT_EQ(TheSoundBank().packedFilePath, L"music.sfx");
    EXPECT_EQ(TheSoundBank().manifestPath, L"SFXDATA.TXT");
}

TEST_F(SfxFileTest, RebuildTakesAnyNamedWavFile) {
    LoadBank(test::SoundBankBytes(kThreeSounds, 4, 5, 6));
    ASSERT_TRUE(Shown(ExtractSfxFile()));
    // With 22 bytes in place of 64 the third sound moves from offset 194 to 152, so the directory
    // has to be worked out anew.
    const SoundFixture replacement{.formatTag = 1, .channels = 2, .samplesPerSecond = 8000, .bitsPerSample = 8,
                                   .samples = test::RampBytes(22, 9)};
    test::WriteFileBytes("Other Sound.wav", test::CanonicalWavBytes(replacement));
    // Blanks and tabs around a name are dropped; the blank inside it belongs to the name.
    test::WriteFileText("SFXDATA.TXT", "3\r\nsound_000.wav\r\n \tOther Sound.wav  \r\nsound_002.wav\r\n");
    ASSERT_TRUE(Shown(RebuildSfxFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.sfx"),
              test::SoundBankBytes({kThreeSounds[0], replacement, kThreeSounds[2]}, 4, 5, 6));
}

TEST_F(SfxFileTest, RebuildStoresTheSoundOfAnEditorsWavFile) {
    const SoundFixture& sound = kThreeSounds[1];
    // Has what a plain 44-byte header lacks: a RIFF size of 0, a chunk before the format, a format
    // chunk of 18 bytes, a "fact" chunk and a chunk after the data. The rebuild must find the
    // format and the data among them and store nothing else. 64 bytes at 4 per sample frame make
    // the 16 in the "fact" chunk.
    ByteWriter wav;
    wav.Ascii("RIFF").U32(0).Ascii("WAVE");
    wav.Ascii("LIST").U32(12).Ascii("INFOISFT").U32(0);
    wav.Ascii("fmt ").U32(18).U16(1).U16(2).U32(22050).U32(88200).U16(4).U16(16).U16(0);
    wav.Ascii("fact").U32(4).U32(16);
    wav.Ascii("data").U32(64).Append(sound.samples);
    wav.Ascii("LIST").U32(4).Ascii("adtl");
    test::WriteFileBytes("edited.wav", wav.Data());
    test::WriteFileText("SFXDATA.TXT", "1\r\nedited.wav\r\n");
    ASSERT_TRUE(Shown(RebuildSfxFile()));
    EXPECT_EQ(test::ReadFileBytes("music.sfx"), test::SoundBankBytes({sound}));
}

TEST_F(SfxFileTest, SilentSoundsExtractAsAHeaderAloneAndRebuildExactly) {
    std::vector<SoundFixture> sounds = kThreeSounds;
    sounds[1].samples.clear();
    const Bytes original = test::SoundBankBytes(sounds);
    LoadBank(original);
    ASSERT_TRUE(Shown(ExtractSfxFile()));
    const Bytes silent = test::ReadFileBytes("sound_001.wav");
    EXPECT_EQ(silent, test::CanonicalWavBytes(sounds[1]));
    // 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header. The last four
    // hold the data size.
    ASSERT_EQ(silent.size(), 44u);
    EXPECT_EQ(silent[40] | silent[41] | silent[42] | silent[43], 0) << "a data chunk of no bytes";
    // The comparison below can then pass only with a newly written file, and the rebuild must
    // manage without the old one.
    std::filesystem::remove("bank.sfx");
    ASSERT_TRUE(Shown(RebuildSfxFile()));
    EXPECT_EQ(test::ReadFileBytes("bank.sfx"), original);
    EXPECT_TRUE(ui_.Events().empty());
}

// An unusable count fails with no message. The bank file stays, but the entries in memory are gone
// afterwards.
TEST_F(SfxFileTest, RebuildRefusesUnusableCountsSilently) {
    LoadBank(test::SoundBankBytes(kThreeSounds));
    const Bytes original = test::ReadFileBytes("bank.sfx");
    // Zero, a count that is too large, a negative one, a word and an empty file.
    for (const char* manifest : {"0\r\n", "32767\r\n", "-1\r\n", "many\r\n", ""}) {
        test::WriteFileText("SFXDATA.TXT", manifest);
        EXPECT_FALSE(Shown(RebuildSfxFile())) << manifest;
        EXPECT_EQ(test::ReadFileBytes("bank.sfx"), original) << manifest;
    }
    EXPECT_TRUE(ui_.Events().empty());
    EXPECT_TRUE(TheSoundBank().entries.empty());
}

TEST_F(SfxFileTest, FailedRebuildsSayWhyAndKeepTheOldBank) {
    LoadBank(test::SoundBankBytes(kThreeSounds));
    ASSERT_TRUE(Shown(ExtractSfxFile()));
    const Bytes original = test::ReadFileBytes("bank.sfx");
    test::WriteFileBytes("empty.wav", {});
    test::WriteFileText("notes.wav", "these are not sounds");
    // Each of these files fails at a different stage: this one has a format and no data, the next
    // one data and no format.
    ByteWriter noData;
    noData.Ascii("RIFF").U32(28).Ascii("WAVE").Ascii("fmt ").U32(16).U16(1).U16(1).U32(8000).U32(8000).U16(1).U16(8);
    test::WriteFileBytes("nodata.wav", noData.Data());
    ByteWriter noFormat;
    noFormat.Ascii("RIFF").U32(16).Ascii("WAVE").Ascii("data").U32(4).U32(0);
    test::WriteFileBytes("noformat.wav", noFormat.Data());
    Bytes cut = test::CanonicalWavBytes(kThreeSounds[2]);
    // The file goes from 94 to 84 bytes, which leaves 40 bytes of samples after the 44 of headers.
    cut.resize(cut.size() - 10);  // the data chunk still claims 50 bytes
    test::WriteFileBytes("cut.wav", cut);
    ByteWriter adpcm;
    // One whole block of IMA ADPCM, format tag 0x11: 4 header bytes hold the first sample and 252
    // bytes hold two each, which makes 505. It is well formed, so the refusal rests on the format
    // alone.
    adpcm.Ascii("RIFF").U32(0).Ascii("WAVE").Ascii("fmt ").U32(20).U16(0x11).U16(1).U32(8000).U32(4055).U16(256);
    adpcm.U16(4).U16(2).U16(505).Ascii("data").U32(256).Zeros(256);
    test::WriteFileBytes("adpcm.wav", adpcm.Data());

    const struct {
        const char* secondLine;
        std::wstring message;
    } cases[] = {
        {"missing.wav", ErrorMessage(2, L"opening file 'missing.wav'")},
        {"empty.wav", ErrorMessage(38, L"reading file 'empty.wav'")},
        {"notes.wav", L"The file 'notes.wav' is not a WAV file."},
        {"nodata.wav", L"The WAV file 'nodata.wav' has no data chunk."},
        {"noformat.wav", L"The WAV file 'noformat.wav' has no format chunk."},
        {"cut.wav", L"'cut.wav' is cut short: its data chunk gives 50 bytes of sound, and the file holds 40 of them."},
        {"adpcm.wav", L"'adpcm.wav' is IMA ADPCM: the bank holds PCM sounds; save it as PCM."},
    };
    for (const auto& c : cases) {
        ui_.Clear();
        // The bad file stands second, after a good sound, so the rebuild has already begun when it
        // fails.
        test::WriteFileText("SFXDATA.TXT", std::string("3\r\nsound_000.wav\r\n") + c.secondLine + "\r\nsound_002.wav\r\n");
        EXPECT_FALSE(Shown(RebuildSfxFile())) << c.secondLine;
        EXPECT_EQ(ui_.MessageTexts(), Texts{c.message});
        EXPECT_EQ(test::ReadFileBytes("bank.sfx"), original) << c.secondLine;
    }

    ui_.Clear();
    test::WriteFileText("SFXDATA.TXT", "3\r\nsound_000.wav\r\nsound_001.wav\r\n");
    EXPECT_FALSE(Shown(RebuildSfxFile()));
    EXPECT_EQ(ui_.MessageTexts(), Texts{L"SFXDATA.TXT lists 3 sounds but names only 2."});
    EXPECT_EQ(test::ReadFileBytes("bank.sfx"), original);
    // No failed rebuild may leave a file with ".new" in its name behind.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
    }
}

TEST_F(SfxFileTest, RebuildMessagesAboutTheManifestAndTheBank) {
    EXPECT_FALSE(Shown(RebuildSfxFile()));
    test::WriteFileText("SFXDATA.TXT", "1\r\nsound_000.wav\r\n");
    // The directory blocks the new bank. sound_000.wav doesn't exist either, yet the message is
    // about the bank, so the bank is created before the sounds are read.
    std::filesystem::create_directory("music.sfx");
    EXPECT_FALSE(Shown(RebuildSfxFile()));
    EXPECT_EQ(ui_.MessageTexts(), (Texts{L"Could not open SFXDATA.TXT.",
                                         L"Could not create new SFX file. Is the original open or read-only?"}));
}

}  // namespace
}  // namespace tarnwick
