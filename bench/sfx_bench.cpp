/*
 * Makes a sound bank for timing: noise is written as loose WAV files, listed in SFXDATA.TXT and
 * packed into the target by the bank's own rebuild. A sound's file name comes from its index, and
 * the manifest lists the names in that order.
 */
#include <string>

#include "bench/bench_makers.h"
#include "platform/binary_file.h"
#include "platform/text.h"
#include "samples/sample_support.h"
#include "sounds/sfx_file.h"
#include "sounds/wav_file.h"

namespace tarnwick::bench {

bool MakeSfxBench(const std::filesystem::path& target, const BenchSize& size) {
    samples::ScratchFolder scratch(target.parent_path() / ".making-sfx-bench");
    constexpr WaveFormat kStereo{1, 2, 44100, 44100 * 4, 4, 16};
    std::string manifest = std::to_string(size.count) + "\r\n";
    for (int i = 0; i < size.count; ++i) {
        const std::wstring name = SoundFileName(i);
        // Sample bytes are cut to whole 4-byte stereo blocks: 1003 becomes 1000, and 3 becomes 0,
        // which the next line raises to one block.
        std::uint64_t bytes = MemberSize(size, i) / kStereo.blockAlign * kStereo.blockAlign;
        if (bytes == 0) bytes = kStereo.blockAlign;
        const std::vector<std::uint8_t> samples = Noise(static_cast<std::size_t>(bytes), static_cast<std::uint32_t>(i) + 1);
        BinaryFile wav;
        if (!wav.Create(name)) return false;
        WriteWavHeader(wav, kStereo, static_cast<std::uint32_t>(samples.size()));
        wav.Write(samples.data(), samples.size());
        manifest += WideToAnsi(name) + "\r\n";
    }
    samples::WriteText("SFXDATA.TXT", manifest);
    ResetSoundBank();
    SetSfxFilePath(target.wstring());
    TheSoundBank().manifestPath = L"SFXDATA.TXT";
    return RebuildSfxFile().succeeded;
}

}  // namespace tarnwick::bench
