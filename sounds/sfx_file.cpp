/*
 * Supplies the SFX steps that the shared bank code reaches through one table of callbacks: reading
 * the directory, unpacking a sound to a WAV file, packing one back and finishing the header of a
 * rebuilt bank. An extract puts a new WAV header in front of bytes copied from the bank; a rebuild
 * goes the other way, from manifest line to WAV file to directory entry and samples. The public
 * functions at the end mostly pair that table with the single bank in memory, which holds the
 * directory and paths but no samples.
 */
#include "sounds/sfx_file.h"

#include <algorithm>

#include "formats/bank_skeleton.h"
#include "formats/member_bake.h"
#include "platform/binary_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sounds/wav_file.h"

namespace tarnwick {

namespace {

// A rebuilt bank holds fewer sounds than this.
constexpr std::int32_t kRebuildSoundLimit = 32767;

// A count of zero or less is refused before the cast, which would turn -1 into an enormous
// unsigned count. The entries follow the 16-byte header directly: 3 sounds take 3 * 28 = 84 bytes,
// at offsets 16 to 99.
bool ReadDirectory(CheckedReader& file, SoundBank& loaded) {
    SfxHeader header;
    if (!file.ReadRecordAt(0, header) || header.numSounds <= 0) return false;
    if (!file.ReadRecordsAt(sizeof header, static_cast<std::uint64_t>(header.numSounds), loaded.entries)) return false;
    std::copy(std::begin(header.headerWords), std::end(header.headerWords), loaded.headerWords);
    return true;
}

// The directory holds no names, so the line is made from the index alone. PackSound later opens
// the file this line names.
std::string ManifestLine(const SoundBank&, std::size_t index) {
    return WideToAnsi(SoundFileName(static_cast<int>(index)));
}

// Writes one sound to its WAV file, a silent one as a header alone; a sound the bank doesn't
// hold whole gets none.
StepResult ExtractSound(BankExtractor& extractor, const SoundBank& bank, std::size_t index) {
    const SoundEntry& entry = bank.entries[index];
    const std::wstring fileName = SoundFileName(static_cast<int>(index));
    // The range is checked before Create, so that a failure here leaves no WAV file behind.
    if (StepResult held = extractor.Holds(entry.dataOffset, entry.dataSize,
                                          Format(L"sound %d", {static_cast<long long>(index)}));
        !held.succeeded) {
        return held;
    }
    BinaryFile wav;
    if (StepResult created = extractor.Create(fileName, wav, ShareMode::Exclusive); !created) return created;
    // The entry already gives the size, so the header can be complete before any sample is copied
    // behind it.
    WriteWavHeader(wav, SoundFormatOf(entry), entry.dataSize);
    return {extractor.Packed().CopyRangeTo(entry.dataOffset, entry.dataSize, wav), {}};
}

// Packs the sound of the WAV file open in `wav`, named `name` in messages. A silent sound, a
// data chunk of no bytes, packs as one: the bank holds it as it holds any other.
StepResult PackWav(BankPacker& packer, BinaryFile& wav, const std::wstring& name, SoundEntry& entry) {
    WavLayout layout;
    if (StepResult read = ReadWavLayout(wav, name, layout); !read) return read;
    // Place has to come before the copy, which writes at the entry's `dataOffset`.
    if (StepResult placed = packer.Place(layout.dataSize, name, entry.dataOffset); !placed) return placed;
    entry.dataSize = layout.dataSize;
    entry.formatTag = layout.format.formatTag;
    entry.channels = layout.format.channels;
    entry.samplesPerSecond = layout.format.samplesPerSecond;
    entry.averageBytesPerSecond = layout.format.averageBytesPerSecond;
    entry.blockAlign = layout.format.blockAlign;
    entry.bitsPerSample = layout.format.bitsPerSample;
    // The format taken from the WAV file is copied without extra format bytes, so none are
    // declared.
    entry.extraSize = 0;
    // CopyAt is given no source offset, so the file must already stand at its first sample byte,
    // past the header and whatever else precedes the data.
    wav.Seek(static_cast<std::int64_t>(layout.dataOffset));
    return {packer.CopyAt(wav, entry.dataOffset, entry.dataSize), {}};
}

// Packs the WAV file that a manifest line names.
StepResult PackSound(BankPacker& packer, const std::string& line, SoundEntry& entry) {
    const std::wstring name = AnsiToWide(line);
    BinaryFile wav;
    if (StepResult opened = packer.OpenLoose(wav, name); !opened) return opened;
    return PackWav(packer, wav, name, entry);
}

// The entry's reserved word stays; the format and samples are the WAV file's.
StepResult PackSoundSource(BankPacker& packer, const std::wstring& source, SoundEntry& entry) {
    BinaryFile wav;
    if (StepResult opened = OpenToRead(wav, source); !opened) return opened;
    return PackWav(packer, wav, source, entry);
}

// Takes the name from SoundFileName, as ExtractSound does, so the file announced is the file
// written.
EntryOutputs SoundOutputs(const SoundBank&, std::size_t index) {
    const std::wstring name = SoundFileName(static_cast<int>(index));
    return {name, {name}};
}

// The whole line is the file name; this conversion has to stay the same as the one in PackSound.
std::wstring SoundLineFileName(const std::string& line) { return AnsiToWide(line); }

// Needs the finished list of entries, since the count is its size. The three header words come
// from the bank held, so values this code doesn't interpret survive a rebuild.
void FinishRebuild(const SoundBank& held, SoundBank& rebuilt, BinaryFile& file) {
    std::copy(std::begin(held.headerWords), std::end(held.headerWords), rebuilt.headerWords);
    SfxHeader header;
    header.numSounds = static_cast<std::int32_t>(rebuilt.entries.size());
    std::copy(std::begin(rebuilt.headerWords), std::end(rebuilt.headerWords), header.headerWords);
    file.Seek(0);
    file.Write(&header, sizeof header);
}

// Unlike the picture bank, the extract tries every sound and reports once.
const BankFormat<SoundBank> kSfxFormat{
    .settings = {.kind = L"SFX",
                 .packedFileNoun = L"SFX file",
                 .entryNoun = L"sound",
                 .entryNounPlural = L"sounds",
                 .manifestName = L"SFXDATA.TXT",
                 .defaultFileName = L"music.sfx",
                 .headerSize = sizeof(SfxHeader),
                 .countLimit = kRebuildSoundLimit,
                 .extractStopsAtFirstFailure = false},
    .readDirectory = ReadDirectory,
    .manifestLine = ManifestLine,
    .extractEntry = ExtractSound,
    .packEntry = PackSound,
    .finishRebuild = FinishRebuild,
    .entryOutputs = SoundOutputs,
    .lineFileName = SoundLineFileName,
    .dataOffset = &SoundEntry::dataOffset,
    .dataSize = &SoundEntry::dataSize,
    .packSource = PackSoundSource,
};

}  // namespace

// Created on the first call and shared by all callers.
SoundBank& TheSoundBank() {
    static SoundBank bank;
    return bank;
}

// Assigns into the same object, so references to the bank stay good, but references to its entries
// don't.
void ResetSoundBank() { TheSoundBank() = SoundBank{}; }

// Opens the packed file anew on each call. An index equal to the number of entries is already out
// of range, and a silent sound returns false before the file is opened.
bool ReadSoundSamples(std::size_t index, std::vector<std::uint8_t>& samples) {
    const SoundBank& bank = TheSoundBank();
    if (index >= bank.entries.size()) return false;
    const SoundEntry& entry = bank.entries[index];
    BinaryFile file;
    if (entry.dataSize == 0 || !file.OpenForReading(bank.packedFilePath, ShareMode::DenyNone)) return false;
    CheckedReader reader(file);
    return reader.ReadBytesAt(entry.dataOffset, entry.dataSize, samples);
}

// The values fill WaveFormat by position, so their order must follow its members.
WaveFormat SoundFormatOf(const SoundEntry& entry) {
    return {entry.formatTag, entry.channels, entry.samplesPerSecond, entry.averageBytesPerSecond, entry.blockAlign,
            entry.bitsPerSample};
}

// Pads to three digits but never cuts: 7 gives "sound_007.wav" and 1234 gives "sound_1234.wav".
std::wstring SoundFileName(int index) { return Format(L"sound_%03d.wav", {static_cast<long long>(index)}); }

void SetSfxFilePath(const std::wstring& path) { SetBankPaths(kSfxFormat.settings, TheSoundBank(), path); }

bool LoadSfxFile(const std::wstring& path) { return LoadBank(kSfxFormat, TheSoundBank(), path); }

void PlanSfxExtract(OutputGate& gate) { PlanBankExtract(kSfxFormat, TheSoundBank(), gate); }

StepResult ExtractSfxFile() { return ExtractBankFiles(kSfxFormat, TheSoundBank()); }

StepResult RebuildSfxFile() { return RebuildBankFile(kSfxFormat, TheSoundBank()); }

// Takes a path instead of a manifest line, which is why the table has PackSoundSource beside
// PackSound.
StepResult ReplaceSfxSound(std::size_t index, const std::wstring& source) {
    return BakeBankMember(kSfxFormat, TheSoundBank(), index, source);
}

StepResult ExtractSfxSound(std::size_t index) { return ExtractBankEntry(kSfxFormat, TheSoundBank(), index); }

}  // namespace tarnwick
