// The previews of the PIX and SFX views: pictures drawn from the bank's bytes with their
// caption, and sounds played from the bank's bytes through the sound output.
#include <gtest/gtest.h>

#include "pictures/pix_file.h"
#include "pictures/pix_preview.h"
#include "sounds/sfx_file.h"
#include "sounds/sound_preview.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/recording_sound.h"
#include "tests/support/recording_ui.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using test::Bytes;

// A window of 863 × 600 with a caption bar and a border.
Canvas WindowCanvas() {
    Canvas canvas;
    // The second rectangle is the client area: 860 - 3 = 857 wide and 597 - 26 = 571 high.
    canvas.SetWindowGeometry({0, 0, 863, 600}, {3, 26, 860, 597});
    return canvas;
}

// Two 32-bit pixels: opaque red, and white at half alpha.
const test::PictureFixture kTitle{"Title", 2, 1, {0, 0, 255, 255, 255, 255, 255, 128}};
// Two 16-bit pixels: full white (drawn 248 a channel) and full blue.
const test::PictureFixture kKey{"Key", 2, 1, ByteWriter().U16(0x7FFF).U16(0x001F).Data()};

// The loaded picture bank outlives a test, so it is reset both before and after each one. Banks
// are written under a bare name and loaded through folder_, which works because the temporary
// folder is the current one while folder_ lives.
class PicturePreviewTest : public testing::Test {
protected:
    void SetUp() override {
        ResetPictureBank();
        test::WriteFileBytes("KRImages.pix", test::PixBankBytes({kTitle, kKey}));
        ASSERT_TRUE(LoadPixFile(folder_.File("KRImages.pix")));
        // A mark inside the later preview area: it vanishes when a preview clears the area and
        // stays when nothing is drawn.
        canvas_.FillRect({600, 300, 610, 310}, 0x123456);
    }
    void TearDown() override { ResetPictureBank(); }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
    Canvas canvas_ = WindowCanvas();
};

TEST_F(PicturePreviewTest, ShowsThePictureBelowItsCaptionOverAClearedArea) {
    ASSERT_TRUE(ShowPicture(&canvas_, 0));
    ASSERT_EQ(canvas_.TextRuns().size(), 1u);
    EXPECT_EQ(canvas_.TextRuns()[0].text, L"2 x 1, 32 bit");
    // A third of the whole window's width, 863 / 3 = 287; the client width of 857 would give 285.
    EXPECT_EQ(canvas_.TextRuns()[0].x, 863 / 3);
    EXPECT_EQ(canvas_.TextRuns()[0].y, 48);
    // The half-transparent white is blended over the preview grey.
    EXPECT_EQ(canvas_.PixelAt(240, 80), 0xFF0000u);
    // White at alpha 128 adds 128 to each channel and the grey beneath it the other 63, together
    // 191 or 0xBF.
    EXPECT_EQ(canvas_.PixelAt(241, 80), 0xBFBFBFu);
    // The area from (240, 48), the client area's size, is cleared: the earlier drawing is gone.
    EXPECT_TRUE(canvas_.IsPainted(240, 48));
    EXPECT_NE(canvas_.PixelAt(605, 305), 0x123456u);
    EXPECT_EQ(canvas_.PixelAt(605, 305), canvas_.PixelAt(240, 48));
    // One pixel left of the area: the clearing must not spill over its left edge at x = 240.
    EXPECT_FALSE(canvas_.IsPainted(239, 100));
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(PicturePreviewTest, ShowsA16BitPictureAsItIs) {
    ASSERT_TRUE(ShowPicture(&canvas_, 1));
    EXPECT_EQ(canvas_.TextRuns()[0].text, L"2 x 1, 16 bit");
    // Each five-bit channel is only shifted up: 31 * 8 = 248 or 0xF8. Filling the low bits as well
    // would give 0xFF and fail here.
    EXPECT_EQ(canvas_.PixelAt(240, 80), 0xF8F8F8u);
    EXPECT_EQ(canvas_.PixelAt(241, 80), 0x0000F8u);
}

TEST_F(PicturePreviewTest, DrawsNothingWhenThereIsNoPictureToShow) {
    struct Case {
        const char* what;
        Bytes bank;
        std::size_t index;
    };
    Bytes outside = test::PixBankBytes({kTitle});
    // One byte short, so the last pixel is incomplete. Such a bank still loads; it is ShowPicture
    // that has to refuse the picture.
    outside.resize(outside.size() - 1);
    const std::vector<Case> cases = {
        {"an index past the last picture", test::PixBankBytes({kTitle, kKey}), 2},
        {"pixels that reach past the bank's end", outside, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes("KRImages.pix", c.bank);
        ASSERT_TRUE(LoadPixFile(folder_.File("KRImages.pix")));
        EXPECT_FALSE(ShowPicture(&canvas_, c.index));
        EXPECT_TRUE(canvas_.TextRuns().empty());
        // The mark is still there, so a refused picture does not even clear the area. Both cases
        // share this canvas, which also shows that the first left it alone.
        EXPECT_EQ(canvas_.PixelAt(605, 305), 0x123456u);
    }
    EXPECT_FALSE(ShowPicture(nullptr, 0));
    EXPECT_TRUE(ui_.Events().empty());
}

// The second sound has frames of 2 * 4 = 8 bytes, so its 32 bytes are four frames. It differs from
// the first in every format field, so a mix-up of the two shows.
const std::vector<test::SoundFixture> kSounds = {
    {.formatTag = 1, .channels = 1, .samplesPerSecond = 11025, .bitsPerSample = 8, .samples = test::RampBytes(20, 1)},
    {.formatTag = 3, .channels = 2, .samplesPerSecond = 48000, .bitsPerSample = 32, .samples = test::RampBytes(32, 2)},
};

// Like the picture bank, the sound bank is shared state that is reset around each test. sound_
// records what is played and stopped, so the tests can count both.
class SoundPreviewTest : public testing::Test {
protected:
    void SetUp() override { ResetSoundBank(); }
    void TearDown() override { ResetSoundBank(); }

    void LoadBank(const Bytes& bytes) {
        test::WriteFileBytes("music.sfx", bytes);
        ASSERT_TRUE(LoadSfxFile(folder_.File("music.sfx")));
    }

    test::TempFolder folder_;
    ScopedRecordingUi ui_;
    ScopedRecordingSound sound_;
};

TEST_F(SoundPreviewTest, PlaysTheSoundsSamplesInItsFormat) {
    LoadBank(test::SoundBankBytes(kSounds));
    ASSERT_TRUE(PreviewSound(1, false));
    ASSERT_EQ(sound_.PlayedSounds().size(), 1u);
    const RecordingSoundOutput::Played& played = sound_.PlayedSounds()[0];
    EXPECT_EQ(played.format.formatTag, 3);
    EXPECT_EQ(played.format.channels, 2);
    EXPECT_EQ(played.format.samplesPerSecond, 48000u);
    EXPECT_EQ(played.format.bitsPerSample, 32);
    EXPECT_EQ(played.samples, kSounds[1].samples);
    EXPECT_TRUE(sound_.IsPlaying());
}

TEST_F(SoundPreviewTest, SelectingAgainStopsThePlayingSoundAndAnotherReplacesIt) {
    LoadBank(test::SoundBankBytes(kSounds));
    PreviewSound(0, false);
    // The flag says that the sound was selected again. With it, a playing sound is stopped and the
    // call still returns true; a sound that is not playing starts anew.
    EXPECT_TRUE(PreviewSound(0, true));
    EXPECT_FALSE(sound_.IsPlaying());
    EXPECT_EQ(sound_.PlayedSounds().size(), 1u);
    // Once stopped, or played to its end, selecting it again plays it again.
    PreviewSound(0, true);
    EXPECT_TRUE(sound_.IsPlaying());
    sound_.End();
    PreviewSound(0, true);
    EXPECT_EQ(sound_.PlayedSounds().size(), 3u);
    // Another sound stops the one playing.
    PreviewSound(1, false);
    // One stop from selecting the playing sound again, one from replacing sound 0 by sound 1. The
    // sound that ended by itself before adds none.
    EXPECT_EQ(sound_.Stops(), 2);
    ASSERT_EQ(sound_.PlayedSounds().size(), 4u);
    EXPECT_EQ(sound_.PlayedSounds()[3].samples, kSounds[1].samples);
    EXPECT_TRUE(ui_.Events().empty());
}

TEST_F(SoundPreviewTest, ASoundThatCantBeReadPlaysNothingAndStopsTheOneBefore) {
    Bytes bank = test::SoundBankBytes(kSounds);
    // Only the last sound loses a byte, so sound 0 of the same bank still plays.
    bank.resize(bank.size() - 1);
    LoadBank(bank);
    ASSERT_TRUE(PreviewSound(0, false));
    EXPECT_FALSE(PreviewSound(1, false)) << "its samples reach past the bank's end";
    EXPECT_FALSE(PreviewSound(2, false)) << "there is no third sound";
    EXPECT_EQ(sound_.PlayedSounds().size(), 1u);
    // The refused calls started nothing, yet the sound that was playing before them has been
    // stopped.
    EXPECT_FALSE(sound_.IsPlaying());
    EXPECT_TRUE(ui_.Events().empty());
}

TEST(SoundDescriptionTest, SaysLengthRateChannelsAndBits) {
    struct Case {
        WaveFormat format;
        std::uint64_t dataSize;
        const wchar_t* description;
    };
    // The length is the data size divided by the bytes per second, the fourth field: 110250 /
    // 88200 = 1.25. Thousandths are cut off, not rounded: 20 / 11025 is about 0.0018 and shows as
    // 0.001. In the third case the size times 1000 is 86,400,000,000, too large for 32 bits. A
    // rate of 0 gives no length, so nothing may be divided by it.
    const Case cases[] = {
        {{1, 2, 22050, 88200, 4, 16}, 110250, L"1.250 s, 22050 Hz, 2 channels, 16 bit"},
        {{1, 1, 11025, 11025, 1, 8}, 20, L"0.001 s, 11025 Hz, 1 channel, 8 bit"},
        {{3, 6, 48000, 1152000, 24, 32}, 1152000 * 75, L"75.000 s, 48000 Hz, 6 channels, 32 bit"},
        {{1, 1, 44100, 0, 2, 16}, 1000, L"length unknown, 44100 Hz, 1 channel, 16 bit"},
    };
    for (const Case& c : cases) EXPECT_EQ(SoundDescription(c.format, c.dataSize), c.description);
}

TEST_F(SoundPreviewTest, TheBanksSoundIsDescribedAboveThePreviewArea) {
    LoadBank(test::SoundBankBytes(kSounds));
    Canvas canvas = WindowCanvas();
    canvas.FillRect({600, 300, 610, 310}, 0x123456);
    ASSERT_TRUE(ShowBankSoundDescription(&canvas, 1));
    ASSERT_EQ(canvas.TextRuns().size(), 1u);
    // Sounds are numbered from 0 in three digits. Four frames at 48000 Hz last less than a
    // thousandth of a second, hence 0.000.
    EXPECT_EQ(canvas.TextRuns()[0].text, L"sound_001.wav: 0.000 s, 48000 Hz, 2 channels, 32 bit");
    EXPECT_EQ(canvas.TextRuns()[0].x, 863 / 3);
    EXPECT_EQ(canvas.TextRuns()[0].y, 48);
    EXPECT_NE(canvas.PixelAt(605, 305), 0x123456u) << "the preview area is cleared";
    // Emptied first, so that IsEmpty below proves the two refused calls drew nothing.
    canvas.Erase();
    EXPECT_FALSE(ShowBankSoundDescription(&canvas, 2));
    EXPECT_FALSE(ShowBankSoundDescription(nullptr, 0));
    EXPECT_TRUE(canvas.IsEmpty());
}

}  // namespace
}  // namespace tarnwick
