/*
 * Gives a selected sound its caption and its playback, as two separate paths. The caption is built
 * from the format and size in the directory entry, without reading samples. Playback first stops
 * the current sound, then reads the samples from the bank's file and moves them to the shared
 * sound output.
 */
#include "sounds/sound_preview.h"

#include <vector>

#include "imaging/preview_drawing.h"
#include "platform/file_error.h"
#include "platform/sound_output.h"
#include "platform/text.h"
#include "sounds/sfx_file.h"

namespace tarnwick {

std::wstring SoundDescription(const WaveFormat& format, std::uint64_t dataSize) {
    const std::optional<std::uint64_t> milliseconds = SoundMilliseconds(format, dataSize);
    // The remainder is padded to three digits: 1250 ms gives "1.250 s" and 2005 ms gives "2.005
    // s", not "2.5 s".
    const std::wstring length =
        milliseconds ? Format(L"%llu.%03llu s", {*milliseconds / 1000, *milliseconds % 1000}) : L"length unknown";
    const long long channels = format.channels;
    return Format(L"%s, %u Hz, %d %s, %d bit",
                  {length, static_cast<unsigned long long>(format.samplesPerSecond), channels,
                   std::wstring(channels == 1 ? L"channel" : L"channels"),
                   static_cast<long long>(format.bitsPerSample)});
}

void ShowSoundDescription(Canvas* canvas, const std::wstring& name, const WaveFormat& format, std::uint64_t dataSize) {
    BeginCaptionedPreview(canvas, ShownName(name) + L": " + SoundDescription(format, dataSize));
}

bool StopSoundForSelection(bool selectedAgain) {
    SoundOutput& output = Sound();
    // Must be asked before Stop, after which the answer would be lost.
    const bool wasPlaying = output.IsPlaying();
    output.Stop();
    return selectedAgain && wasPlaying;
}

void PlaySamples(const WaveFormat& format, std::vector<std::uint8_t> samples) {
    Sound().Play({format.formatTag, format.channels, format.samplesPerSecond, format.bitsPerSample},
                 std::move(samples));
}

bool PreviewSound(std::size_t index, bool selectedAgain) {
    if (StopSoundForSelection(selectedAgain)) return true;
    std::vector<std::uint8_t> samples;
    try {
        if (!ReadSoundSamples(index, samples)) return false;
    } catch (const FileError&) {
        // A preview says nothing; the bank's faults show when it is extracted.
        return false;
    }
    // ReadSoundSamples has already refused an index outside the directory, so this lookup is in
    // range.
    PlaySamples(SoundFormatOf(TheSoundBank().entries[index]), std::move(samples));
    return true;
}

// A null canvas also gives false. A silent sound still gets its caption, although PreviewSound
// returns false for it unless the selection only stopped playback.
bool ShowBankSoundDescription(Canvas* canvas, std::size_t index) {
    const SoundBank& bank = TheSoundBank();
    if (canvas == nullptr || index >= bank.entries.size()) return false;
    const SoundEntry& entry = bank.entries[index];
    ShowSoundDescription(canvas, SoundFileName(static_cast<int>(index)), SoundFormatOf(entry), entry.dataSize);
    return true;
}

}  // namespace tarnwick
