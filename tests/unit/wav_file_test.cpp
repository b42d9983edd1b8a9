/*
 * Checks that WAV headers are written byte for byte, that the layout reader finds the format and
 * the samples wherever their chunks lie, and that it refuses other files with one exact message.
 * Small builders assemble WAV images in memory, and ReadLayout puts such an image on disk, opens
 * it and hands it to ReadWavLayout. Each case pairs an image with the offset and size, or the
 * message, expected of it. The builders share kStereo's 40 sample bytes, and the sizes and offsets
 * in the cases are written out by hand, so a change to that fixture must be carried through all of
 * them.
 */
#include "sounds/wav_file.h"

#include <gtest/gtest.h>

#include "formats/checked_reader.h"
#include "tests/support/bank_fixtures.h"
#include "tests/support/test_support.h"

namespace tarnwick {
namespace {

using test::ByteWriter;
using test::Bytes;
using test::ErrorMessage;

// 40 bytes are 10 frames of 4 bytes (2 channels of 16 bits), and 11025 frames a second make the
// 44100 bytes a second that the format chunks below spell out.
const test::SoundFixture kStereo{.formatTag = 1, .channels = 2, .samplesPerSecond = 11025, .bitsPerSample = 16,
                                 .samples = test::RampBytes(40, 3)};

// A format chunk body of 16 bytes for kStereo.
ByteWriter& PlainFormat(ByteWriter& w) {
    // The fields take 2 + 2 + 4 + 4 + 2 + 2 bytes. The caller writes the chunk's name and size
    // first, and may append more fields to the returned writer, as LongFormatAndDataFirst does.
    return w.U16(1).U16(2).U32(11025).U32(44100).U16(4).U16(16);
}

Bytes WithRiffHeader(const Bytes& chunks) {
    ByteWriter w;
    // The RIFF size counts "WAVE" and the chunks but not the 8 bytes before them, hence the 4. The
    // first chunk therefore starts at offset 12, the 12 that opens the offset sums in the cases.
    w.Ascii("RIFF").U32(static_cast<std::uint32_t>(chunks.size() + 4)).Ascii("WAVE").Append(chunks);
    return w.Data();
}

StepResult ReadLayout(const Bytes& bytes, WavLayout& layout) {
    // Declared before the file, so that it is destroyed after it: the file object is gone before
    // its folder is.
    test::TempFolder folder;
    test::WriteFileBytes("sound.wav", bytes);
    BinaryFile file;
    // An ASSERT can't be used here, because it returns without a value and this function returns a
    // StepResult.
    EXPECT_TRUE(file.OpenForReading(L"sound.wav"));
    return ReadWavLayout(file, L"sound.wav", layout);
}

TEST(WavFile, WritesTheCanonicalHeader) {
    test::TempFolder folder;
    BinaryFile file;
    ASSERT_TRUE(file.Create(L"out.wav"));
    // The header is given the data size before any sample is written, so the 40 has to match the
    // number of bytes written next.
    WriteWavHeader(file, WaveFormat{1, 2, 11025, 44100, 4, 16}, 40);
    file.Write(kStereo.samples.data(), kStereo.samples.size());
    // Closed before the comparison, which opens the file again by name.
    file.Close();
    EXPECT_EQ(test::ReadFileBytes("out.wav"), test::CanonicalWavBytes(kStereo));
}

// What the reader should report for one image. Only the fields that differ between cases are here;
// the test holds the others as constants, so a new case must keep 2 channels, 11025 Hz, 44100
// bytes a second and a block of 4.
struct LayoutCase {
    const char* what;
    Bytes file;
    std::uint16_t formatTag;
    std::uint16_t bitsPerSample;
    // Counts from the start of the file to the first sample, past the data chunk's own 8-byte
    // header.
    std::uint64_t dataOffset;
    std::uint32_t dataSize;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.what; }

class WavLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(WavLayoutTest, FindsFormatAndSamples) {
    const LayoutCase& c = GetParam();
    WavLayout layout;
    ASSERT_TRUE(ReadLayout(c.file, layout));
    EXPECT_EQ(layout.format.formatTag, c.formatTag);
    EXPECT_EQ(layout.format.channels, 2);
    EXPECT_EQ(layout.format.samplesPerSecond, 11025u);
    EXPECT_EQ(layout.format.averageBytesPerSecond, 44100u);
    EXPECT_EQ(layout.format.blockAlign, 4);
    EXPECT_EQ(layout.format.bitsPerSample, c.bitsPerSample);
    EXPECT_EQ(layout.dataOffset, c.dataOffset);
    EXPECT_EQ(layout.dataSize, c.dataSize);
}

// The size 17 is 4 (INFO) + 4 (ICMT) + 4 (the inner size) + 5 (hello), and leaves out the pad
// byte. With its 8-byte header and the pad the chunk fills 26 bytes; a reader that skipped only 25
// would miss the chunk after it.
ByteWriter ListChunk() {
    ByteWriter w;
    w.Ascii("LIST").U32(17).Ascii("INFOICMT").U32(5).Ascii("hello").U8(0);  // odd size, one pad byte
    return w;
}

Bytes CanonicalFile() { return test::CanonicalWavBytes(kStereo); }

Bytes ListBeforeFormat() {
    ByteWriter w = ListChunk();
    PlainFormat(w.Ascii("fmt ").U32(16));
    w.Ascii("data").U32(40).Append(kStereo.samples);
    return WithRiffHeader(w.Data());
}

// The format chunk fills 8 + 40 bytes and the fact chunk 8 + 4, so the samples start at 12 + 48 +
// 12 + 8 = 80. The case expects format tag 1, taken from the subformat, and not the 0xFFFE in the
// tag field.
Bytes ExtensibleWithFact() {
    ByteWriter w;
    w.Ascii("fmt ").U32(40).U16(0xFFFE).U16(2).U32(11025).U32(44100).U16(4).U16(16);
    w.U16(22).U16(16).U32(3).U16(1).U16(0).U32(0x00100000).U32(0xAA000080).U32(0x719B3800);  // PCM GUID
    w.Ascii("fact").U32(4).U32(10);
    w.Ascii("data").U32(40).Append(kStereo.samples);
    return WithRiffHeader(w.Data());
}

// The samples start at 12 + 8 = 20. The reader can't stop at the data chunk: it has to step over
// the 40 bytes to reach the format behind them.
Bytes LongFormatAndDataFirst() {
    ByteWriter w;
    w.Ascii("data").U32(40).Append(kStereo.samples);
    PlainFormat(w.Ascii("fmt ").U32(18)).U16(0);
    return WithRiffHeader(w.Data());
}

Bytes DataLongerThanFile() {
    ByteWriter w;
    PlainFormat(w.Ascii("fmt ").U32(16));
    w.Ascii("data").U32(4000).Append(kStereo.samples);
    return WithRiffHeader(w.Data());
}

// An odd-sized chunk before the data keeps its pad byte; the data chunk, last, lacks its own.
Bytes OddDataAtTheEnd() {
    ByteWriter w;
    PlainFormat(w.Ascii("fmt ").U32(16));
    // The file ends at 12 + 24 + 8 + 39 = 83 bytes. A reader that insisted on the even end, 84,
    // would refuse it as cut short.
    w.Ascii("data").U32(39).Append(Bytes(kStereo.samples.begin(), kStereo.samples.end() - 1));
    return WithRiffHeader(w.Data());
}

// A format other than PCM that adds no bytes to the format fields: the entry holds it whole.
Bytes FloatAddingNothing() {
    ByteWriter w;
    w.Ascii("fmt ").U32(18).U16(3).U16(2).U32(11025).U32(44100).U16(4).U16(32).U16(0);
    w.Ascii("data").U32(40).Append(kStereo.samples);
    return WithRiffHeader(w.Data());
}

Bytes WrongRiffSize() {
    Bytes bytes = CanonicalFile();
    // Bytes 4 to 7 are the RIFF size. The expected layout is still the canonical one, so the chunk
    // walk mustn't depend on that field.
    bytes[4] = bytes[5] = bytes[6] = bytes[7] = 0xFF;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WavLayoutTest,
    testing::Values(LayoutCase{"canonical", CanonicalFile(), 1, 16, 44, 40},
                    LayoutCase{"list chunk first", ListBeforeFormat(), 1, 16, 12 + 26 + 24 + 8, 40},
                    LayoutCase{"extensible with fact", ExtensibleWithFact(), 1, 16, 12 + 48 + 12 + 8, 40},
                    LayoutCase{"data before a long fmt", LongFormatAndDataFirst(), 1, 16, 20, 40},
                    LayoutCase{"odd data chunk without its pad byte", OddDataAtTheEnd(), 1, 16, 44, 39},
                    LayoutCase{"float in a long fmt", FloatAddingNothing(), 3, 32, 12 + 26 + 8, 40},
                    LayoutCase{"streamed riff size", WrongRiffSize(), 1, 16, 44, 40}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and wants each
        // one once. Only spaces are replaced here, so a case's text must be free of hyphens and
        // other punctuation.
        std::string name = info.param.what;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

struct BadCase {
    const char* what;
    Bytes file;
    std::wstring problem;  // for the file 'sound.wav'
};

// The samples start at 44, and 44 + 4294967295 in 32 bits wraps round to 43, which lies inside
// this 108-byte file. The claim shows as too long only if the end is worked out in 64 bits.
Bytes ClaimingFourGigabytes() {
    ByteWriter w;
    PlainFormat(w.Ascii("fmt ").U32(16));
    w.Ascii("data").U32(0xFFFFFFFF).Zeros(64);
    return WithRiffHeader(w.Data());
}

// Only the first four bytes differ from a good file, so the signature alone must bring the RF64
// message instead of the one for files that aren't WAV.
Bytes Rf64() {
    Bytes bytes = CanonicalFile();
    bytes[0] = 'R';
    bytes[1] = 'F';
    bytes[2] = '6';
    bytes[3] = '4';
    return bytes;
}

// A "fmt " chunk of format `tag` with `extra` bytes after the plain fields, as the editors
// write them, before 40 bytes of data.
Bytes WithFormat(std::uint16_t tag, const Bytes& extra) {
    ByteWriter w;
    // 16 bytes of plain fields, 2 for the count of extra bytes, then the extra bytes: two of them
    // give a chunk size of 20. No pad byte is written, so `extra` needs an even length.
    w.Ascii("fmt ").U32(static_cast<std::uint32_t>(18 + extra.size()));
    w.U16(tag).U16(2).U32(11025).U32(44100).U16(4).U16(16).U16(static_cast<std::uint16_t>(extra.size())).Append(extra);
    w.Ascii("data").U32(40).Append(kStereo.samples);
    return WithRiffHeader(w.Data());
}

// The subformat is the first two bytes of the 16-byte GUID, whose other bytes stay fixed: 3 is
// reported as IEEE float, and 1 passes as PCM.
Bytes Extensible(std::uint16_t subFormat) {
    ByteWriter w;
    w.Ascii("fmt ").U32(40).U16(0xFFFE).U16(2).U32(11025).U32(44100).U16(4).U16(16);
    w.U16(22).U16(16).U32(3).U16(subFormat).U16(0).U32(0x00100000).U32(0xAA000080).U32(0x719B3800);
    w.Ascii("data").U32(40).Append(kStereo.samples);
    return WithRiffHeader(w.Data());
}

// Refusal takes both a format other than PCM and extra bytes after the fields. PCM with extra
// bytes passes, and so does tag 0x11 with a count of 0; an extensible chunk is judged by its
// subformat.
TEST(WavFile, FormatsThatNeedMoreThanTheFormatFieldsAreRefusedByName) {
    const struct {
        const char* what;
        Bytes file;
        const wchar_t* problem;  // none: the sound packs
    } cases[] = {
        {"IMA ADPCM", WithFormat(0x11, {0xF9, 0x01}), L"'sound.wav' is IMA ADPCM: the bank holds PCM sounds; save it as PCM."},
        {"Microsoft ADPCM", WithFormat(0x02, Bytes(32, 1)),
         L"'sound.wav' is Microsoft ADPCM: the bank holds PCM sounds; save it as PCM."},
        {"MP3", WithFormat(0x55, Bytes(12, 1)), L"'sound.wav' is MP3: the bank holds PCM sounds; save it as PCM."},
        {"GSM", WithFormat(0x31, {0x40, 0x01}), L"'sound.wav' is GSM 6.10: the bank holds PCM sounds; save it as PCM."},
        {"an unknown format", WithFormat(0x1234, {1, 2}),
         L"'sound.wav' is format 0x1234: the bank holds PCM sounds; save it as PCM."},
        {"extensible, IEEE float", Extensible(3), L"'sound.wav' is IEEE float: the bank holds PCM sounds; save it as PCM."},
        {"extensible, PCM", Extensible(1), nullptr},
        {"PCM with bytes after its fields", WithFormat(1, {0, 0}), nullptr},
        {"ADPCM claiming no bytes", WithFormat(0x11, {}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WavLayout layout;
        const StepResult read = ReadLayout(c.file, layout);
        if (c.problem == nullptr) {
            EXPECT_TRUE(read);
            EXPECT_EQ(layout.dataSize, 40u);
            continue;
        }
        EXPECT_FALSE(read);
        // Stops the whole test, later cases included, because indexing an empty list on the next
        // line would be undefined.
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].text, c.problem);
    }
}

TEST(WavFile, NamesWhatIsMissing) {
    ByteWriter shortFormat;
    // Without the bits per sample the body is 14 bytes, and a format chunk that short counts as
    // none, even with a data chunk after it.
    shortFormat.Ascii("fmt ").U32(14).U16(1).U16(2).U32(11025).U32(44100).U16(4);
    shortFormat.Ascii("data").U32(4).U32(0);
    ByteWriter formatOnly;
    PlainFormat(formatOnly.Ascii("fmt ").U32(16));
    ByteWriter dataOnly;
    dataOnly.Ascii("data").U32(4).U32(0);
    ByteWriter cutFormat;
    // Gives a size of 16 but holds 4 bytes, so the file ends inside the chunk.
    cutFormat.Ascii("fmt ").U32(16).U16(1).U16(2);
    ByteWriter notWave;
    notWave.Ascii("RIFF").U32(4).Ascii("AVI ");
    ByteWriter notRiff;
    // 44 bytes, as long as a canonical header, so the refusal comes from the signature and not
    // from the length.
    notRiff.Ascii("TGA?").Zeros(40);

    // Each file must yield exactly one problem. With both chunks missing, the format chunk is the
    // one named. An empty file gives a read error, while one of four bytes is already "not a WAV
    // file".
    const BadCase cases[] = {
        {"empty file", {}, ErrorMessage(38, L"reading file 'sound.wav'")},
        {"shorter than a header", Bytes{'R', 'I', 'F', 'F'}, L"The file 'sound.wav' is not a WAV file."},
        {"not RIFF", notRiff.Data(), L"The file 'sound.wav' is not a WAV file."},
        {"RIFF but not WAVE", notWave.Data(), L"The file 'sound.wav' is not a WAV file."},
        {"no chunks", WithRiffHeader({}), L"The WAV file 'sound.wav' has no format chunk."},
        {"fmt shorter than 16", WithRiffHeader(shortFormat.Data()), L"The WAV file 'sound.wav' has no format chunk."},
        {"fmt cut by the end of file", WithRiffHeader(cutFormat.Data()), L"The WAV file 'sound.wav' has no format chunk."},
        {"no data chunk", WithRiffHeader(formatOnly.Data()), L"The WAV file 'sound.wav' has no data chunk."},
        {"no fmt chunk", WithRiffHeader(dataOnly.Data()), L"The WAV file 'sound.wav' has no format chunk."},
        {"data longer than the file", DataLongerThanFile(),
         L"'sound.wav' is cut short: its data chunk gives 4000 bytes of sound, and the file holds 40 of them."},
        {"4 GB of data claimed, 64 held", ClaimingFourGigabytes(),
         L"'sound.wav' is cut short: its data chunk gives 4294967295 bytes of sound, and the file holds 64 of them."},
        {"RF64", Rf64(), L"'sound.wav' is an RF64 file, whose sizes the bank can't hold; save it as a plain WAV file."},
    };
    for (const BadCase& c : cases) {
        WavLayout layout;
        const StepResult read = ReadLayout(c.file, layout);
        EXPECT_FALSE(read) << c.what;
        ASSERT_EQ(read.problems.size(), 1u) << c.what;
        EXPECT_EQ(read.problems[0].text, c.problem) << c.what;
    }
}

// A WAV member of an archive is read where it lies: offsets count from its first byte, and
// its chunks end where the member ends, not where the archive does.
TEST(WavFile, ReadsALayoutWithinARangeOfALargerFile) {
    struct Case {
        const char* what;
        Bytes wav;
        std::uint64_t dataOffset;
        std::uint32_t dataSize;
    };
    const Case cases[] = {
        {"list chunk first", ListBeforeFormat(), 12 + 26 + 24 + 8, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFolder folder;
        const Bytes before(100, 0x11);
        const Bytes after(500, 0x22);
        test::WriteFileBytes("archive.azp", ByteWriter().Append(before).Append(c.wav).Append(after).Data());
        BinaryFile file;
        ASSERT_TRUE(file.OpenForReading(L"archive.azp"));
        // The member starts at 100 and is 110 bytes long. The layout should give 70 for the
        // samples, though they lie at 170 in the archive.
        CheckedReader member(file, before.size(), c.wav.size());
        WavLayout layout;
        ASSERT_TRUE(ReadWavLayout(member, L"sound.wav", layout));
        EXPECT_EQ(layout.format.samplesPerSecond, 11025u);
        EXPECT_EQ(layout.dataOffset, c.dataOffset);
        EXPECT_EQ(layout.dataSize, c.dataSize);
        Bytes samples;
        // Passes the layout's offset back to the same reader, which adds the member's start
        // itself; adding it here would count it twice.
        ASSERT_TRUE(member.ReadBytesAt(layout.dataOffset, layout.dataSize, samples));
        EXPECT_EQ(samples, kStereo.samples);
    }
}

// The length is bytes * 1000 / byte rate: 66150 * 1000 / 44100 = 1500. In the last case a 32-bit
// product would wrap and give 536870 instead of 536870911.
TEST(WavFile, SoundLengthIsTheSampleBytesAtTheByteRate) {
    EXPECT_EQ(SoundMilliseconds(WaveFormat{1, 2, 11025, 44100, 4, 16}, 66150), 1500u);
    EXPECT_EQ(SoundMilliseconds(WaveFormat{1, 2, 11025, 44100, 4, 16}, 44099), 999u) << "truncated, not rounded";
    // A zero byte rate gives no length at all: it isn't made up from the sample rate and the block
    // size, and nothing is divided by zero.
    EXPECT_EQ(SoundMilliseconds(WaveFormat{1, 1, 48000, 0, 2, 16}, 1000), std::nullopt) << "no byte rate";
    // A bank's sizes reach four gigabytes, whose thousandfold needs 64 bits.
    EXPECT_EQ(SoundMilliseconds(WaveFormat{1, 1, 8000, 8000, 1, 8}, 0xFFFFFFFFu), 0xFFFFFFFFull * 1000 / 8000);
}

}  // namespace
}  // namespace tarnwick
