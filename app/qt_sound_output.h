#pragma once
#include <QBuffer>
#include <memory>

#include "platform/sound_output.h"

class QAudioSink;

namespace tarnwick {

// The sound output of the desktop: Qt Multimedia's audio sink on the system's default audio
// device, fed from memory. Without an audio device, or for a format the device can't take,
// nothing plays and nothing is said.
class QtSoundOutput : public SoundOutput {
public:
    QtSoundOutput();
    ~QtSoundOutput() override;
    QtSoundOutput(const QtSoundOutput&) = delete;
    QtSoundOutput& operator=(const QtSoundOutput&) = delete;

    void Play(const SoundFormat& format, std::vector<std::uint8_t> samples) override;
    void Stop() override;
    bool IsPlaying() const override;
    bool HasDevice() const override;

private:
    // The sink reads the samples through the buffer while it plays; it goes first.
    std::vector<std::uint8_t> bytes_;
    QBuffer samples_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace tarnwick
