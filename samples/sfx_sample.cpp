/*
 * Synthesizes five short sounds and packs them into the sample SFX file through the family's own
 * rebuild. Each table entry pairs a format with a level function, which WriteSound calls for every
 * channel of every frame to produce one WAV file. MakeSfxSample then lists the files in a manifest
 * and hands it to the rebuild through the shared sound bank.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "platform/binary_file.h"
#include "platform/text.h"
#include "samples/sample_makers.h"
#include "samples/sample_support.h"
#include "sounds/sfx_file.h"
#include "sounds/wav_file.h"

namespace tarnwick::samples {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

struct Synth {
    std::string fileName;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint16_t bits;
    double seconds;
    // The level, -1..1, of channel `channel` at time `t` seconds.
    double (*level)(double t, int channel, Random& noise);
};

double Blip(double t, int, Random&) {
    const double square = std::sin(kTwoPi * 880 * t) >= 0 ? 1.0 : -1.0;
    return 0.6 * square * std::exp(-t * 18);
}

double Chirp(double t, int, Random&) {
    // Frequency rises from 200 Hz to 1800 Hz over the half second.
    const double phase = kTwoPi * (200 * t + 1600 * t * t);
    // Fades out over the last 25 ms. The 0.5 has to match the chirp's length in the table, because
    // the factor turns negative beyond it.
    return 0.8 * std::sin(phase) * std::min(1.0, (0.5 - t) * 40);
}

double Chord(double t, int channel, Random&) {
    const double root = std::sin(kTwoPi * 261.63 * t);
    const double third = std::sin(kTwoPi * 329.63 * t);
    const double fifth = std::sin(kTwoPi * 392.00 * t);
    // Channel 0 leans towards the root and the other towards the fifth; the weights add up to 1 on
    // either side.
    const double mix = channel == 0 ? 0.5 * root + 0.3 * third + 0.2 * fifth : 0.2 * root + 0.3 * third + 0.5 * fifth;
    // Rises over 20 ms and falls over the last 50 ms of the 0.4 seconds given in the table.
    return 0.7 * mix * std::min({1.0, t * 50, (0.4 - t) * 20});
}

double Blast(double t, int, Random& noise) {
    // The top 24 bits become a value from -1 up to, but not including, 1. Each channel draws its
    // own number, so the two sides differ.
    const double white = (noise.Next() >> 8) / double(1 << 24) * 2 - 1;
    return white * std::exp(-t * 9) * std::min(1.0, t * 400);
}

double Bell(double t, int, Random&) {
    const double partials = std::sin(kTwoPi * 523 * t) + 0.5 * std::sin(kTwoPi * 1307 * t) * std::exp(-t * 6) +
                            0.25 * std::sin(kTwoPi * 2093 * t) * std::exp(-t * 10);
    return 0.5 * partials * std::exp(-t * 3);
}

// Writes the sound as a plain WAV file: 8-bit samples unsigned around 128, 16-bit signed.
bool WriteSound(const Synth& synth) {
    const auto frames = static_cast<std::uint32_t>(synth.rate * synth.seconds);
    std::vector<std::uint8_t> samples;
    // Starts afresh for each sound, so its noise does not depend on the sounds written before it.
    Random noise(0x51F7u);
    for (std::uint32_t i = 0; i < frames; ++i) {
        for (int channel = 0; channel < synth.channels; ++channel) {
            const double level = std::clamp(synth.level(i / double(synth.rate), channel, noise), -1.0, 1.0);
            if (synth.bits == 8) {
                // Gives 1 to 255, so neither peak wraps around.
                samples.push_back(static_cast<std::uint8_t>(std::lround(128 + 127 * level)));
            } else {
                const auto value = static_cast<std::int16_t>(std::lround(32767 * level));
                // WAV stores the low byte first.
                samples.push_back(static_cast<std::uint8_t>(value));
                samples.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
            }
        }
    }
    // Bytes in one frame: the chord's 2 channels of 16 bits make 4, hence 176400 bytes a second at
    // 44100 Hz.
    const auto blockAlign = static_cast<std::uint16_t>(synth.channels * synth.bits / 8);
    const WaveFormat format{1, synth.channels, synth.rate, synth.rate * blockAlign, blockAlign, synth.bits};
    BinaryFile wav;
    if (!wav.Create(AnsiToWide(synth.fileName))) return false;
    WriteWavHeader(wav, format, static_cast<std::uint32_t>(samples.size()));
    wav.Write(samples.data(), samples.size());
    return true;
}

}  // namespace

bool MakeSfxSample(const std::filesystem::path& target) {
    ScratchFolder scratch(target.parent_path() / ".making-sfx");
    const std::vector<Synth> sounds = {
        {"blip.wav", 1, 11025, 8, 0.25, Blip},
        {"chirp.wav", 1, 22050, 16, 0.5, Chirp},
        {"chord.wav", 2, 44100, 16, 0.4, Chord},
        {"blast.wav", 2, 8000, 8, 0.3, Blast},
        {"bell.wav", 1, 16000, 16, 0.6, Bell},
    };
    std::string manifest = std::to_string(sounds.size()) + "\r\n";
    for (const Synth& sound : sounds) {
        if (!WriteSound(sound)) return false;
        manifest += sound.fileName + "\r\n";
    }
    WriteText("SFXDATA.TXT", manifest);
    ResetSoundBank();
    SetSfxFilePath(target.wstring());
    TheSoundBank().manifestPath = L"SFXDATA.TXT";
    const StepResult built = RebuildSfxFile();
    ShowProblems(built);
    return built.succeeded;
}

}  // namespace tarnwick::samples
