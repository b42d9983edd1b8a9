/*
 * Plays samples from memory, one sound at a time, on the default audio device. Play first stops
 * what is playing, then builds a sink that owns a copy of the samples; sink_ points to the current
 * one until Stop.
 */
#include "app/qt_sound_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace tarnwick {

namespace {

constexpr std::uint16_t kIntegerPcm = 1;
constexpr std::uint16_t kFloatPcm = 3;

// An unlisted combination, such as 24-bit integer samples, gives Unknown; the format is then
// invalid and Play returns without a sound.
QAudioFormat::SampleFormat SampleFormatOf(const SoundFormat& format) {
    if (format.formatTag == kIntegerPcm) {
        switch (format.bitsPerSample) {
            case 8:
                return QAudioFormat::UInt8;
            case 16:
                return QAudioFormat::Int16;
            case 32:
                return QAudioFormat::Int32;
            default:
                return QAudioFormat::Unknown;
        }
    }
    if (format.formatTag == kFloatPcm && format.bitsPerSample == 32) return QAudioFormat::Float;
    return QAudioFormat::Unknown;
}

}  // namespace

QtSoundOutput::QtSoundOutput() = default;

QtSoundOutput::~QtSoundOutput() { Stop(); }

void QtSoundOutput::Play(const SoundFormat& format, std::vector<std::uint8_t> samples) {
    Stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return;
    QAudioFormat audioFormat;
    audioFormat.setSampleRate(static_cast<int>(format.samplesPerSecond));
    audioFormat.setChannelCount(format.channels);
    audioFormat.setSampleFormat(SampleFormatOf(format));
    // The earlier sound has been stopped by now, so a refused format leaves silence.
    if (!audioFormat.isValid() || !device.isFormatSupported(audioFormat)) return;
    sink_ = new QAudioSink(device, audioFormat, &sinks_);
    auto* buffer = new QBuffer(sink_);
    // setData copies the bytes, as the vector ends with this call while the sink reads on.
    buffer->setData(reinterpret_cast<const char*>(samples.data()), static_cast<qsizetype>(samples.size()));
    buffer->open(QIODevice::ReadOnly);
    sink_->start(buffer);
}

void QtSoundOutput::Stop() {
    if (sink_ == nullptr) return;
    sink_->stop();
    sink_->deleteLater();
    // Cleared at once, so a new sink can start while the old one waits for its deletion.
    sink_ = nullptr;
}

bool QtSoundOutput::HasDevice() const { return !QMediaDevices::defaultAudioOutput().isNull(); }

// A sink that has run out of samples turns idle, so this is false although sink_ is still set.
bool QtSoundOutput::IsPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

}  // namespace tarnwick
