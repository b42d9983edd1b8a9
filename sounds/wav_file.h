#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "formats/step_result.h"

#include "platform/binary_file.h"

// WAV files as the sound bank meets them: the extract writes the plain 44-byte form, and the
// rebuild reads whatever a sound editor saved, finding the "fmt " and "data" chunks wherever
// they stand among the file's other chunks.
namespace tarnwick {

class CheckedReader;

// The format fields that open a "fmt " chunk, the same in the file and in memory.
struct WaveFormat {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};
static_assert(sizeof(WaveFormat) == 16);

// How long `dataSize` sample bytes play at the format's byte rate, in milliseconds; nothing
// when the format gives no byte rate.
std::optional<std::uint64_t> SoundMilliseconds(const WaveFormat& format, std::uint64_t dataSize);

// Writes the 44-byte header of a WAV file holding `dataSize` sample bytes, which follow it.
void WriteWavHeader(BinaryFile& file, const WaveFormat& format, std::uint32_t dataSize);

// Where a WAV file keeps its sound.
struct WavLayout {
    WaveFormat format;
    std::uint64_t dataOffset = 0;
    // The sample bytes of the "data" chunk, all of them in the file; none for a silent sound.
    std::uint32_t dataSize = 0;
};

// Reads the chunk headers of the WAV file open in `file`, named `name` in messages, from its
// start. A format chunk in the extensible form gives the format tag of its sub-format, since a
// plain format record can't carry the extension. Fails saying what the file lacks: any byte,
// the "RIFF" ... "WAVE" header (an RF64 file is named as one), a "fmt " chunk of at least 16
// bytes, a "data" chunk, the sample bytes that chunk claims. Refuses, naming it, a format other
// than PCM that adds bytes to the format fields (cbSize): ADPCM, MP3, GSM and the like, whose
// sound a bank's entry can't describe.
StepResult ReadWavLayout(BinaryFile& file, const std::wstring& name, WavLayout& layout);
// The same for the WAV file that `reader` reads, such as a member of an archive where it lies;
// the data offset counts from the reader's first byte.
StepResult ReadWavLayout(CheckedReader& reader, const std::wstring& name, WavLayout& layout);

// Whether the file open in `file` starts as a WAV file does ("RIFF" or "RF64", then "WAVE"),
// whatever follows: what ReadWavLayout says of one that fails is about a sound, not about a
// file of another kind.
bool StartsAsWav(BinaryFile& file);

}  // namespace tarnwick
