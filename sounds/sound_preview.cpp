/*
 * Stops the current sound first, then either ends there or reads the chosen sound from the bank's
 * file and plays it in its entry's format.
 */
#include "sounds/sound_preview.h"

#include <vector>

#include "platform/file_error.h"
#include "platform/sound_output.h"
#include "sounds/sfx_file.h"

namespace tarnwick {

bool PreviewSound(std::size_t index, bool selectedAgain) {
    SoundOutput& output = Sound();
    // Must be asked before the stop, which would hide that a sound was playing.
    const bool wasPlaying = output.IsPlaying();
    output.Stop();
    if (selectedAgain && wasPlaying) return true;
    std::vector<std::uint8_t> samples;
    try {
        if (!ReadSoundSamples(index, samples)) return false;
    } catch (const FileError&) {
        // A preview says nothing; the bank's faults show when it is extracted.
        return false;
    }
    // The successful read above has already shown the index to be in range.
    const SoundEntry& entry = TheSoundBank().entries[index];
    output.Play({entry.formatTag, entry.channels, entry.samplesPerSecond, entry.bitsPerSample}, std::move(samples));
    return true;
}

}  // namespace tarnwick
