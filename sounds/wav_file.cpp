#include "sounds/wav_file.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"
#include "formats/checked_reader.h"
#include "platform/system_error.h"
#include "platform/text.h"

namespace tarnwick {

namespace {

struct ChunkHeader {
    char id[4];
    std::uint32_t size;
};
static_assert(sizeof(ChunkHeader) == 8);

struct RiffHeader {
    char riff[4];
    std::uint32_t size;
    char wave[4];
};
static_assert(sizeof(RiffHeader) == 12);

// The plain file the extract writes: RIFF header, a 16-byte "fmt " chunk, the "data" chunk.
struct CanonicalWavHeader {
    RiffHeader riff;
    ChunkHeader formatChunk;
    WaveFormat format;
    ChunkHeader dataChunk;
};
static_assert(sizeof(CanonicalWavHeader) == 44);

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The plain fields, then the size of the bytes a format adds to them (cbSize).
constexpr std::size_t kExtraSizeOffset = 16;
// The extensible form: the plain fields, then the extension size, valid bits, channel mask
// and the sub-format GUID, whose first two bytes are the ordinary format tag.
constexpr std::size_t kExtensibleFormatSize = 40;
constexpr std::size_t kSubFormatOffset = 24;

bool HasId(const char (&id)[4], const char* expected) { return std::memcmp(id, expected, 4) == 0; }

void SetId(char (&id)[4], const char* text) { std::memcpy(id, text, 4); }

// What a "fmt " chunk says beyond the fields a bank's entry keeps.
struct FormatChunk {
    WaveFormat format;
    // The bytes the format adds after the plain fields, which the entry has no room for.
    std::uint16_t extraSize = 0;
};

// Reads a "fmt " chunk body of `size` bytes at `at`; false when the file holds too little of
// it for the format fields.
bool ReadFormatChunk(CheckedReader& reader, std::uint64_t at, std::uint32_t size, FormatChunk& chunk) {
    std::uint8_t body[kExtensibleFormatSize] = {};
    const std::uint64_t left = reader.Length() - std::min(at, reader.Length());
    const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>({size, sizeof body, left}));
    if (got < sizeof(WaveFormat) || !reader.ReadAt(at, got, body)) return false;
    std::memcpy(&chunk.format, body, sizeof chunk.format);
    if (got >= kExtraSizeOffset + sizeof chunk.extraSize) {
        std::memcpy(&chunk.extraSize, body + kExtraSizeOffset, sizeof chunk.extraSize);
    }
    if (chunk.format.formatTag == kFormatExtensible && got == kExtensibleFormatSize) {
        std::memcpy(&chunk.format.formatTag, body + kSubFormatOffset, sizeof chunk.format.formatTag);
    }
    return true;
}

// The name a sound editor gives a format, for the messages.
std::wstring FormatName(std::uint16_t tag) {
    static constexpr struct {
        std::uint16_t tag;
        const wchar_t* name;
    } kNames[] = {
        {0x0002, L"Microsoft ADPCM"},
        {0x0003, L"IEEE float"},
        {0x0006, L"A-law"},
        {0x0007, L"mu-law"},
        {0x0011, L"IMA ADPCM"},
        {0x0031, L"GSM 6.10"},
        {0x0040, L"G.721 ADPCM"},
        {0x0050, L"MPEG audio"},
        {0x0055, L"MP3"},
        {0x0161, L"Windows Media Audio"},
        {0x1610, L"AAC"},
        {0xF1AC, L"FLAC"},
        // An extensible format chunk too short to hold its sub-format.
        {0xFFFE, L"an extensible format without its sub-format"},
    };
    for (const auto& known : kNames) {
        if (known.tag == tag) return known.name;
    }
    return Format(L"format 0x%04X", {static_cast<long long>(tag)});
}

// A bank's entry holds the plain format fields and nothing after them: PCM needs no more,
// and neither does any format that adds no bytes. A format that adds bytes (the block layout
// of ADPCM, the frame fields of MP3) would pack a sound no program can play back.
StepResult FitsBankEntry(const FormatChunk& chunk, const std::wstring& name) {
    if (chunk.format.formatTag == kFormatPcm || chunk.extraSize == 0) return StepResult::Success();
    return StepResult::Refused(Format(L"'%s' is %s: the bank holds PCM sounds; save it as PCM.",
                                      {ShownName(name), FormatName(chunk.format.formatTag)}));
}

// RF64 is the form of WAV files whose sizes need 64 bits.
bool IsWaveHeader(const RiffHeader& riff) {
    return (HasId(riff.riff, "RIFF") || HasId(riff.riff, "RF64")) && HasId(riff.wave, "WAVE");
}

}  // namespace

std::optional<std::uint64_t> SoundMilliseconds(const WaveFormat& format, std::uint64_t dataSize) {
    if (format.averageBytesPerSecond == 0) return std::nullopt;
    return dataSize * 1000 / format.averageBytesPerSecond;
}

bool StartsAsWav(BinaryFile& file) {
    file.Seek(0);
    RiffHeader riff{};
    return file.Read(&riff, sizeof riff) == sizeof riff && IsWaveHeader(riff);
}

void WriteWavHeader(BinaryFile& file, const WaveFormat& format, std::uint32_t dataSize) {
    CanonicalWavHeader header{};
    SetId(header.riff.riff, "RIFF");
    header.riff.size = dataSize + 36;
    SetId(header.riff.wave, "WAVE");
    SetId(header.formatChunk.id, "fmt ");
    header.formatChunk.size = sizeof(WaveFormat);
    header.format = format;
    SetId(header.dataChunk.id, "data");
    header.dataChunk.size = dataSize;
    file.Write(&header, sizeof header);
}

StepResult ReadWavLayout(BinaryFile& file, const std::wstring& name, WavLayout& layout) {
    CheckedReader reader(file);
    return ReadWavLayout(reader, name, layout);
}

StepResult ReadWavLayout(CheckedReader& reader, const std::wstring& name, WavLayout& layout) {
    const std::uint64_t length = reader.Length();
    if (length == 0) {
        return StepResult::Refused(
            SystemErrorMessage(kErrorHandleEof, Format(L"reading file '%s'", {ShownName(name)})));
    }
    RiffHeader riff{};
    const bool whole = reader.ReadRecordAt(0, riff);
    if (whole && IsWaveHeader(riff) && HasId(riff.riff, "RF64")) {
        return StepResult::Refused(Format(L"'%s' is an RF64 file, whose sizes the bank can't hold; save it as a "
                                          L"plain WAV file.",
                                          {ShownName(name)}));
    }
    if (!whole || !IsWaveHeader(riff)) {
        return StepResult::Refused(Format(L"The file '%s' is not a WAV file.", {ShownName(name)}));
    }

    // Writers that stream leave the RIFF size wrong, so the chunks are walked to the end of
    // the file instead.
    FormatChunk format;
    bool haveFormat = false;
    bool haveData = false;
    std::uint32_t claimed = 0;
    std::uint64_t position = sizeof riff;
    while (!(haveFormat && haveData) && position + sizeof(ChunkHeader) <= length) {
        ChunkHeader chunk{};
        if (!reader.ReadRecordAt(position, chunk)) break;
        const std::uint64_t body = position + sizeof chunk;
        if (!haveFormat && HasId(chunk.id, "fmt ")) {
            haveFormat = ReadFormatChunk(reader, body, chunk.size, format);
        } else if (!haveData && HasId(chunk.id, "data")) {
            layout.dataOffset = body;
            claimed = chunk.size;
            haveData = true;
        }
        // Chunks are padded to an even size; the pad byte is not part of the chunk.
        position = body + chunk.size + (chunk.size & 1u);
    }
    if (!haveFormat) return StepResult::Refused(Format(L"The WAV file '%s' has no format chunk.", {ShownName(name)}));
    if (!haveData) return StepResult::Refused(Format(L"The WAV file '%s' has no data chunk.", {ShownName(name)}));
    if (StepResult fits = FitsBankEntry(format, name); !fits) return fits;
    // The pad byte after an odd-sized last chunk may be missing; a sample byte may not.
    const std::uint64_t held = length - layout.dataOffset;
    if (claimed > held) {
        return StepResult::Refused(Format(L"'%s' is cut short: its data chunk gives %u bytes of sound, and the file "
                                          L"holds %llu of them.",
                                          {ShownName(name), static_cast<unsigned long long>(claimed),
                                           static_cast<unsigned long long>(held)}));
    }
    layout.format = format.format;
    layout.dataSize = claimed;
    return StepResult::Success();
}

}  // namespace tarnwick
