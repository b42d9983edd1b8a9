#include "sounds/wav_file.h"

#include <algorithm>
#include <cstring>

#include "formats/byte_order.h"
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

constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The extensible form: the plain fields, then the extension size, valid bits, channel mask
// and the sub-format GUID, whose first two bytes are the ordinary format tag.
constexpr std::size_t kExtensibleFormatSize = 40;
constexpr std::size_t kSubFormatOffset = 24;

bool HasId(const char (&id)[4], const char* expected) { return std::memcmp(id, expected, 4) == 0; }

void SetId(char (&id)[4], const char* text) { std::memcpy(id, text, 4); }

// Reads a "fmt " chunk body of `size` bytes at the file's position; false when it is too
// short to hold the format fields.
bool ReadFormatChunk(BinaryFile& file, std::uint32_t size, WaveFormat& format) {
    std::uint8_t body[kExtensibleFormatSize] = {};
    const std::size_t wanted = std::min<std::size_t>(size, sizeof body);
    const std::size_t got = file.Read(body, wanted);
    if (got < sizeof(WaveFormat)) return false;
    std::memcpy(&format, body, sizeof format);
    if (format.formatTag == kFormatExtensible && got == kExtensibleFormatSize) {
        std::memcpy(&format.formatTag, body + kSubFormatOffset, sizeof format.formatTag);
    }
    return true;
}

}  // namespace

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
    const std::uint64_t length = file.Length();
    file.Seek(0);
    RiffHeader riff{};
    const std::size_t got = file.Read(&riff, sizeof riff);
    if (got == 0) {
        return StepResult::Refused(
            SystemErrorMessage(kErrorHandleEof, Format(L"reading file '%s'", {ShownName(name)})));
    }
    if (got < sizeof riff || !HasId(riff.riff, "RIFF") || !HasId(riff.wave, "WAVE")) {
        return StepResult::Refused(Format(L"The file '%s' is not a WAV file.", {ShownName(name)}));
    }

    // Writers that stream leave the RIFF size wrong, so the chunks are walked to the end of
    // the file instead.
    bool haveFormat = false;
    bool haveData = false;
    std::uint64_t position = sizeof riff;
    while (!(haveFormat && haveData) && position + sizeof(ChunkHeader) <= length) {
        file.Seek(static_cast<std::int64_t>(position));
        ChunkHeader chunk{};
        if (file.Read(&chunk, sizeof chunk) != sizeof chunk) break;
        const std::uint64_t body = position + sizeof chunk;
        if (!haveFormat && HasId(chunk.id, "fmt ")) {
            haveFormat = ReadFormatChunk(file, chunk.size, layout.format);
        } else if (!haveData && HasId(chunk.id, "data")) {
            layout.dataOffset = body;
            layout.dataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk.size, length - body));
            haveData = true;
        }
        // Chunks are padded to an even size.
        position = body + chunk.size + (chunk.size & 1u);
    }
    if (!haveFormat) return StepResult::Refused(Format(L"The WAV file '%s' has no format chunk.", {ShownName(name)}));
    if (!haveData) return StepResult::Refused(Format(L"The WAV file '%s' has no data chunk.", {ShownName(name)}));
    return StepResult::Success();
}

}  // namespace tarnwick
