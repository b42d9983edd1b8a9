#pragma once
#include <QObject>
#include <QPointer>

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
    // Stops the sound at once; the sink and its samples are released once the event loop has
    // the control again, never inside the handler that stops it, which may run inside a
    // menu's or the sink's own handling.
    void Stop() override;
    bool IsPlaying() const override;
    bool HasDevice() const override;

private:
    // Owns every sink not released yet, so that the last goes with the output.
    QObject sinks_;
    // The sink playing, which owns the buffer it reads the samples through.
    QPointer<QAudioSink> sink_;
};

}  // namespace tarnwick
