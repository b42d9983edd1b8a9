/*
 * Plays one block of samples at a time on the default audio device. Play stops what is running,
 * checks the device and the format, and then hands the bytes through a buffer to a new sink, which
 * pulls them as it plays. Stop takes that chain down from the sink backwards, and the destructor
 * goes the same way.
 */
#include "app/qt_sound_output.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace tarnwick {

namespace {

constexpr std::uint16_t kIntegerPcm = 1;
constexpr std::uint16_t kFloatPcm = 3;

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
                // Unknown makes the format invalid, so Play gives up before it touches the buffer;
                // 24-bit integer samples end here.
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
    if (!audioFormat.isValid() || !device.isFormatSupported(audioFormat)) return;
    // fromRawData doesn't copy: the buffer points into bytes_, which must stay unchanged until the
    // sink is gone.
    bytes_ = std::move(samples);
    samples_.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()),
                                             static_cast<qsizetype>(bytes_.size())));
    samples_.open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, audioFormat);
    sink_->start(&samples_);
}

void QtSoundOutput::Stop() {
    if (sink_) sink_->stop();
    sink_.reset();
    samples_.close();
    samples_.setData(QByteArray());
    bytes_.clear();
}

bool QtSoundOutput::HasDevice() const { return !QMediaDevices::defaultAudioOutput().isNull(); }

bool QtSoundOutput::IsPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

}  // namespace tarnwick
