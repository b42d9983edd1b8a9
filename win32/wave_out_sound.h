#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "platform/sound_output.h"

namespace tarnwick {

// The sound output of Windows: the samples are handed from memory to the default wave output
// device. Without a device, or for a format the device can't take, nothing plays.
class WaveOutSound : public SoundOutput {
public:
    WaveOutSound() = default;
    ~WaveOutSound() override;
    WaveOutSound(const WaveOutSound&) = delete;
    WaveOutSound& operator=(const WaveOutSound&) = delete;

    void Play(const SoundFormat& format, std::vector<std::uint8_t> samples) override;
    void Stop() override;
    bool IsPlaying() const override;
    bool HasDevice() const override;

private:
    // The device reads the samples through the header while it plays.
    std::vector<std::uint8_t> samples_;
    WAVEHDR header_{};
    HWAVEOUT device_ = nullptr;
};

}  // namespace tarnwick
