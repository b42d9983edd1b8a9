#pragma once
#include <cstdint>
#include <vector>

#include "platform/sound_output.h"

namespace tarnwick {

// The test form of the sound output: records what it is asked to play and plays each sound
// until it is stopped or the test lets it end.
class RecordingSoundOutput : public SoundOutput {
public:
    struct Played {
        SoundFormat format;
        std::vector<std::uint8_t> samples;
    };

    void Play(const SoundFormat& format, std::vector<std::uint8_t> samples) override {
        played_.push_back({format, std::move(samples)});
        playing_ = true;
    }
    void Stop() override {
        if (playing_) ++stops_;
        playing_ = false;
    }
    bool IsPlaying() const override { return playing_; }
    bool HasDevice() const override { return hasDevice_; }

    // A machine without an audio device.
    void RemoveDevice() { hasDevice_ = false; }
    // The sound plays to its end.
    void End() { playing_ = false; }
    const std::vector<Played>& PlayedSounds() const { return played_; }
    // How many times a sound that played was stopped.
    int Stops() const { return stops_; }

private:
    std::vector<Played> played_;
    bool playing_ = false;
    int stops_ = 0;
    bool hasDevice_ = true;
};

// Installs a recorder for the life of a scope and puts the previous output back after.
class ScopedRecordingSound : public RecordingSoundOutput {
public:
    ScopedRecordingSound() : previous_(&Sound()) { SetSoundOutput(this); }
    ~ScopedRecordingSound() override { SetSoundOutput(previous_); }
    ScopedRecordingSound(const ScopedRecordingSound&) = delete;
    ScopedRecordingSound& operator=(const ScopedRecordingSound&) = delete;

private:
    SoundOutput* previous_;
};

}  // namespace tarnwick
