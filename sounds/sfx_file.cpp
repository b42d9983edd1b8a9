#include "sounds/sfx_file.h"

#include <new>

#include "platform/binary_file.h"
#include "formats/byte_order.h"
#include "platform/folder.h"
#include "formats/manifest_fields.h"
#include "formats/record_reader.h"
#include "platform/replacement_file.h"
#include "platform/system_error.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "platform/user_interface.h"
#include "sounds/wav_file.h"

namespace tarnwick {

namespace {

constexpr const wchar_t* kManifestName = L"SFXDATA.TXT";
constexpr const wchar_t* kDefaultBankName = L"music.sfx";
constexpr const wchar_t* kCannotCreateBank = L"Could not create new SFX file. Is the original open or read-only?";
constexpr std::uint64_t kEntrySize = sizeof(SoundEntry);
// A rebuilt bank holds fewer sounds than this.
constexpr std::int32_t kRebuildSoundLimit = 32767;

void ClearDirectory(SoundBank& bank) {
    bank.header.numSounds = 0;
    bank.entries.clear();
}

std::uint64_t EntryPosition(std::size_t index) { return sizeof(SfxHeader) + kEntrySize * index; }

// Writes one sound to its WAV file; false when it could not be written whole.
bool ExtractSound(BinaryFile& bank, std::uint64_t bankLength, const SoundEntry& entry, int index) {
    BinaryFile wav;
    if (!wav.Create(SoundFileName(index), ShareMode::Exclusive)) return false;
    if (entry.dataSize == 0) return false;
    if (!SamplesLieInBank(entry, bankLength)) {
        ShowModuleMessage(Format(L"The samples of sound %d lie outside the SFX file.", {static_cast<long long>(index)}));
        return false;
    }
    const WaveFormat format{entry.formatTag, entry.channels, entry.samplesPerSecond, entry.averageBytesPerSecond,
                            entry.blockAlign, entry.bitsPerSample};
    WriteWavHeader(wav, format, entry.dataSize);
    bank.Seek(entry.dataOffset);
    return CopyBytes(bank, wav, entry.dataSize) == entry.dataSize;
}

// Finds the format and samples of a WAV file; false after saying what is wrong with it.
bool ReadSoundLayout(BinaryFile& wav, const std::string& name, WavLayout& layout) {
    switch (ReadWavLayout(wav, layout)) {
        case WavReadResult::Ok:
            break;
        case WavReadResult::Empty:
            SetLastSystemError(kErrorHandleEof);
            ShowModuleMessage(Format(L"Error %d reading file '%hs'.", {static_cast<long long>(LastSystemError()), name}));
            return false;
        case WavReadResult::NotWave:
            ShowModuleMessage(Format(L"The file '%hs' is not a WAV file.", {name}));
            return false;
        case WavReadResult::NoFormat:
            ShowModuleMessage(Format(L"The WAV file '%hs' has no format chunk.", {name}));
            return false;
        case WavReadResult::NoData:
            ShowModuleMessage(Format(L"The WAV file '%hs' has no data chunk.", {name}));
            return false;
    }
    if (layout.dataSize == 0) {
        ShowModuleMessage(Format(L"The WAV file '%hs' holds no samples.", {name}));
        return false;
    }
    return true;
}

// Packs the WAV file `name` as sound `index` at `dataPosition`; false after showing what
// went wrong, if anything.
bool PackSound(BinaryFile& bank, SoundEntry& entry, std::size_t index, const std::string& name,
               std::uint64_t& dataPosition) {
    BinaryFile wav;
    if (!wav.OpenForReading(AnsiToWide(name), ShareMode::DenyWrite)) {
        ShowModuleMessage(Format(L"Error %d opening file '%hs'.", {static_cast<long long>(LastSystemError()), name}));
        return false;
    }
    WavLayout layout;
    if (!ReadSoundLayout(wav, name, layout)) return false;
    if (dataPosition + layout.dataSize > UINT32_MAX) {
        ShowModuleMessage(Format(L"The SFX file would grow past 4 GB with '%hs'.", {name}));
        return false;
    }
    entry = SoundEntry{};
    entry.dataSize = layout.dataSize;
    entry.dataOffset = static_cast<std::uint32_t>(dataPosition);
    entry.formatTag = layout.format.formatTag;
    entry.channels = layout.format.channels;
    entry.samplesPerSecond = layout.format.samplesPerSecond;
    entry.averageBytesPerSecond = layout.format.averageBytesPerSecond;
    entry.blockAlign = layout.format.blockAlign;
    entry.bitsPerSample = layout.format.bitsPerSample;
    bank.Seek(static_cast<std::int64_t>(EntryPosition(index)));
    bank.Write(&entry, sizeof entry);
    wav.Seek(static_cast<std::int64_t>(layout.dataOffset));
    bank.Seek(entry.dataOffset);
    if (CopyBytes(wav, bank, entry.dataSize) != entry.dataSize) return false;
    dataPosition += entry.dataSize;
    return true;
}

}  // namespace

SoundBank& TheSoundBank() {
    static SoundBank bank;
    return bank;
}

void ResetSoundBank() { TheSoundBank() = SoundBank{}; }

bool SamplesLieInBank(const SoundEntry& entry, std::uint64_t bankLength) {
    return std::uint64_t{entry.dataOffset} + entry.dataSize <= bankLength;
}

bool ReadSoundSamples(std::size_t index, std::vector<std::uint8_t>& samples) {
    const SoundBank& bank = TheSoundBank();
    if (index >= bank.entries.size()) return false;
    const SoundEntry& entry = bank.entries[index];
    BinaryFile file;
    if (entry.dataSize == 0 || !file.OpenForReading(bank.sfxFileName, ShareMode::DenyNone) ||
        !SamplesLieInBank(entry, file.Length())) {
        return false;
    }
    std::vector<std::uint8_t> read;
    try {
        read.resize(entry.dataSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    file.Seek(entry.dataOffset);
    if (file.Read(read.data(), read.size()) != read.size()) return false;
    samples = std::move(read);
    return true;
}

std::wstring SoundFileName(int index) { return Format(L"sound_%03d.wav", {static_cast<long long>(index)}); }

void SetSfxFilePath(const std::wstring& path) {
    SoundBank& bank = TheSoundBank();
    bank.sfxFileName = path;
    bank.sfxManifestName = FolderPart(path) + kManifestName;
}

bool LoadSfxFile(const std::wstring& path) {
    SoundBank& bank = TheSoundBank();
    if (path.empty()) return false;
    BinaryFile file;
    if (!file.OpenForReading(path, ShareMode::DenyNone)) return false;
    SfxHeader header;
    if (file.Read(&header, sizeof header) != sizeof header || header.numSounds <= 0) return false;
    ClearDirectory(bank);
    std::vector<SoundEntry> entries;
    if (!ReadRecords(file, static_cast<std::uint64_t>(header.numSounds), entries)) return false;
    bank.header = header;
    bank.entries = std::move(entries);
    SetSfxFilePath(path);
    return true;
}

bool ExtractSfxFile() {
    const SoundBank& bank = TheSoundBank();
    if (bank.entries.empty()) return false;
    BinaryFile sfx;
    if (!sfx.OpenForReading(bank.sfxFileName, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open SFX file.");
        return false;
    }
    TextFile manifest;
    if (!manifest.Create(bank.sfxManifestName, ShareMode::Exclusive)) {
        ShowModuleMessage(L"Could not create SFXDATA.TXT.");
        return false;
    }
    const int count = static_cast<int>(bank.entries.size());
    manifest.Write(FormatAnsi(L"%d\n", {static_cast<long long>(count)}));
    const std::uint64_t bankLength = sfx.Length();
    // Every sound is tried, whatever became of the ones before it.
    bool failed = false;
    for (int i = 0; i < count; ++i) {
        manifest.Write(WideToAnsi(SoundFileName(i)) + "\n");
        if (!ExtractSound(sfx, bankLength, bank.entries[static_cast<std::size_t>(i)], i)) failed = true;
        Ui().Progress(L"Extracting", i + 1, count);
    }
    if (failed) ShowModuleMessage(L"Error creating output files.");
    manifest.Close();
    return !failed;
}

bool RebuildSfxFile() {
    SoundBank& bank = TheSoundBank();
    if (bank.sfxManifestName.empty()) bank.sfxManifestName = kManifestName;
    if (bank.sfxFileName.empty()) bank.sfxFileName = kDefaultBankName;
    TextFile manifest;
    if (!manifest.OpenForReading(bank.sfxManifestName, ShareMode::DenyNone)) {
        ShowModuleMessage(L"Could not open SFXDATA.TXT.");
        return false;
    }
    ReplacementFile output;
    if (!output.Create(bank.sfxFileName)) {
        ShowModuleMessage(kCannotCreateBank);
        return false;
    }
    ClearDirectory(bank);
    const std::int32_t count = ReadManifestCount(manifest, kRebuildSoundLimit);
    if (count == 0) return false;
    std::vector<SoundEntry> entries;
    try {
        entries.assign(static_cast<std::size_t>(count), SoundEntry{});
    } catch (const std::bad_alloc&) {
        ShowModuleMessage(L"Out of memory.");
        return false;
    }
    SfxHeader header = bank.header;
    header.numSounds = count;
    BinaryFile& file = output.File();
    file.Write(&header, sizeof header);
    std::uint64_t dataPosition = EntryPosition(entries.size());
    std::string line;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!manifest.ReadLine(line)) {
            ShowModuleMessage(Format(L"SFXDATA.TXT lists %d sounds but names only %d.",
                                     {static_cast<long long>(count), static_cast<long long>(i)}));
            return false;
        }
        if (!PackSound(file, entries[i], i, Trim(line), dataPosition)) return false;
        Ui().Progress(L"Packing", static_cast<int>(i + 1), count);
    }
    if (!output.Commit()) {
        ShowModuleMessage(kCannotCreateBank);
        return false;
    }
    bank.header = header;
    bank.entries = std::move(entries);
    return true;
}

}  // namespace tarnwick
