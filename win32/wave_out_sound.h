#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "platform/sound_output.h"

namespace tarnwick {

// The sound output of Windows: the samples are handed from memory to the default wave output
// device. Without a device, or for a format the device can't take, nothing plays.
class WaveOutSound : public SoundOutput {
public:
    bool HasDevice() const override;
    bool IsPlaying() const override;
    void Play(const SoundFormat& format, std::vector<std::uint8_t> samples) override;
    void Stop() override;

    // A sound still playing stops with the output, which owns one device and one buffer.
    ~WaveOutSound() override { Stop(); }
    WaveOutSound() = default;
    WaveOutSound(const WaveOutSound&) = delete;
    WaveOutSound& operator=(const WaveOutSound&) = delete;

private:
    HWAVEOUT device_ = nullptr;
    // The device reads the samples through the header while it plays; neither may move.
    WAVEHDR header_{};
    std::vector<std::uint8_t> samples_;
};

}  // namespace tarnwick
