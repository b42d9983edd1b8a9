/*
 * Plays one sound at a time from memory. Play ends the previous sound, opens the device for the
 * new format and queues the whole buffer; playback then runs on its own while IsPlaying polls the
 * header's flags. The device stays open after the sound ends, until the next Play or Stop.
 */
#include "win32/wave_out_sound.h"

namespace tarnwick {

bool WaveOutSound::HasDevice() const { return waveOutGetNumDevs() > 0; }

void WaveOutSound::Play(const SoundFormat& format, std::vector<std::uint8_t> samples) {
    Stop();
    if (format.channels == 0 || format.bitsPerSample % 8 != 0 || samples.empty() || samples.size() > MAXDWORD) return;
    WAVEFORMATEX wave{};
    wave.wFormatTag = format.formatTag;
    wave.nChannels = format.channels;
    wave.nSamplesPerSec = format.samplesPerSecond;
    wave.wBitsPerSample = format.bitsPerSample;
    // Bytes per frame: 16-bit stereo gives 2 * (16 / 8) = 4.
    wave.nBlockAlign = static_cast<WORD>(format.channels * (format.bitsPerSample / 8));
    wave.nAvgBytesPerSec = format.samplesPerSecond * wave.nBlockAlign;
    if (waveOutOpen(&device_, WAVE_MAPPER, &wave, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        device_ = nullptr;
        return;
    }
    samples_ = std::move(samples);
    header_ = {};
    header_.lpData = reinterpret_cast<LPSTR>(samples_.data());
    header_.dwBufferLength = static_cast<DWORD>(samples_.size());
    if (waveOutPrepareHeader(device_, &header_, sizeof(header_)) != MMSYSERR_NOERROR ||
        waveOutWrite(device_, &header_, sizeof(header_)) != MMSYSERR_NOERROR) {
        Stop();
    }
}

void WaveOutSound::Stop() {
    if (device_ == nullptr) return;
    // The reset hands the queued buffer back; while it is still queued, unpreparing and closing
    // would fail.
    waveOutReset(device_);
    if (header_.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header_, sizeof(header_));
    waveOutClose(device_);
    device_ = nullptr;
    header_ = {};
    samples_.clear();
}

bool WaveOutSound::IsPlaying() const { return device_ != nullptr && (header_.dwFlags & WHDR_DONE) == 0; }

}  // namespace tarnwick
