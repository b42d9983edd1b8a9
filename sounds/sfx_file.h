#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/step_result.h"
#include "sounds/wav_file.h"

// SFX sound banks: a count, three header words, a directory of unnamed sounds, each with its
// PCM format, and the raw samples. The module holds the directory of one bank and unpacks it
// into WAV files "sound_000.wav", "sound_001.wav"... with the manifest "SFXDATA.TXT", or
// packs the bank again from the WAV files the manifest names.
namespace tarnwick {

class OutputGate;

struct SfxHeader {
    std::int32_t numSounds = 0;
    // Not interpreted; a rebuild writes back those of the bank last loaded.
    std::uint32_t headerWords[3] = {1, 0, 0};
};
static_assert(sizeof(SfxHeader) == 16);

// One directory entry, 28 bytes, the same in the file and in memory. From `formatTag` to
// `extraSize` it is the system's extended wave format record.
struct SoundEntry {
    std::uint32_t dataSize;
    std::uint32_t dataOffset;  // of the first sample byte in the bank
    std::uint16_t formatTag;
    std::uint16_t channels;
    std::uint32_t samplesPerSecond;
    std::uint32_t averageBytesPerSecond;
    std::uint16_t blockAlign;
    std::uint16_t bitsPerSample;
    std::uint16_t extraSize;
    std::uint16_t reserved;
};
static_assert(sizeof(SoundEntry) == 28);

struct SoundBank {
    // Of the bank loaded, carried into a rebuilt one; 1, 0, 0 until a bank is loaded.
    std::uint32_t headerWords[3] = {1, 0, 0};
    std::vector<SoundEntry> entries;  // the directory, in sound order
    std::wstring packedFilePath;  // the SFX file loaded or last rebuilt
    std::wstring manifestPath;  // "SFXDATA.TXT" beside it
};

// The sound bank of the program, and a fresh start for it.
SoundBank& TheSoundBank();
void ResetSoundBank();

// The wave format of a directory entry, as its WAV file carries it.
WaveFormat SoundFormatOf(const SoundEntry& entry);

// The name of the WAV file that holds sound `index` after an extract.
std::wstring SoundFileName(int index);

// Reads the sample bytes of sound `index` of the bank held from its file; false when there is
// no such sound, it holds no samples or they can't be read. Read errors throw FileError.
bool ReadSoundSamples(std::size_t index, std::vector<std::uint8_t>& samples);

// Reads the header and directory of the bank at `path`; no messages.
bool LoadSfxFile(const std::wstring& path);
// Writes every sound to its WAV file and "SFXDATA.TXT" in the current folder.
StepResult ExtractSfxFile();
// Puts the files the extract will write before the command's output gate.
void PlanSfxExtract(OutputGate& gate);
// Packs the WAV files named in the manifest into the bank again.
StepResult RebuildSfxFile();
// Writes the bank held anew with sound `index` packed from the WAV file `source` and every
// other byte as it was, but the offsets of the samples after its own.
StepResult ReplaceSfxSound(std::size_t index, const std::wstring& source);
// Writes the WAV file of sound `index` in the current folder, as an extract does.
StepResult ExtractSfxSound(std::size_t index);
// Makes a rebuild write `path` and read the manifest beside it, as a load of it would.
void SetSfxFilePath(const std::wstring& path);

}  // namespace tarnwick
