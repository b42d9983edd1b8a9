#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "sounds/wav_file.h"

// The sound previews: selecting a sound (of the SFX bank, or a WAV member of an archive) says
// its length, rate, channels and bits above the preview area and plays it through the
// machine's sound output; selecting it again while it plays stops it, and choosing another
// stops it for the new one.
namespace tarnwick {

// What the preview says of a sound: "1.250 s, 22050 Hz, 2 channels, 16 bit", its length that
// of its `dataSize` sample bytes at the format's byte rate.
std::wstring SoundDescription(const WaveFormat& format, std::uint64_t dataSize);

// Clears the preview area and shows the sound `name` with its description as the caption.
void ShowSoundDescription(Canvas* canvas, const std::wstring& name, const WaveFormat& format, std::uint64_t dataSize);

// A selection stops the sound that plays. True when the same item was `selectedAgain` while
// its sound played: the selection only stopped it.
bool StopSoundForSelection(bool selectedAgain);

// Plays `samples` of `format` through the sound output.
void PlaySamples(const WaveFormat& format, std::vector<std::uint8_t> samples);

// Plays sound `index` of the bank held, or, when the same item was `selectedAgain` and a sound
// plays, stops it. False when there is no such sound or its samples can't be read.
bool PreviewSound(std::size_t index, bool selectedAgain);

// Shows the description of sound `index` of the bank held; false, drawing nothing, when there
// is no such sound.
bool ShowBankSoundDescription(Canvas* canvas, std::size_t index);

}  // namespace tarnwick
