#pragma once
#include <cstdint>
#include <vector>

// The machine's sound output, for the sound preview. The desktop program plays through the
// system's audio; tarnwick-cli and a machine without an audio device play nothing.
namespace tarnwick {

// The shape of a sound's sample bytes, as a wave format record gives it.
struct SoundFormat {
    std::uint16_t formatTag = 0;  // 1 integer PCM, 3 IEEE float; others are not played
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint16_t bitsPerSample = 0;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Stops the sound that plays, if any, and starts playing `samples`. A format the output
    // can't play is not played.
    virtual void Play(const SoundFormat& format, std::vector<std::uint8_t> samples) = 0;
    virtual void Stop() = 0;
    // Whether a sound is still playing: false once it has played to its end or was stopped.
    virtual bool IsPlaying() const = 0;
    // Whether the machine has an audio device to play on; without one nothing plays.
    virtual bool HasDevice() const = 0;
};

// The output in use. Until a front end installs its own, nothing is played.
SoundOutput& Sound();
void SetSoundOutput(SoundOutput* output);

}  // namespace tarnwick
