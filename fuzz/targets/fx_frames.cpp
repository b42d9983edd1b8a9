// Frame files: a sequence record of the effect block (its first 1088 bytes) and the frame file
// named after it (the rest), loaded as the effect preview loads them, played into a window,
// and written as frame images as FX Extract writes them.
#include <cstring>

#include "archive/packing_list.h"
#include "effects/fx_data.h"
#include "effects/fx_module.h"
#include "effects/fx_player.h"
#include "effects/sequence_frames.h"
#include "fuzz/fuzz_target.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "formats/checked_reader.h"
#include "samples/sample_makers.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::FxSequence sequence{};
    if (input.size() < sizeof sequence) return;
    std::memcpy(&sequence, input.data(), sizeof sequence);
    tarnwick::fuzz::WriteFile("frames", input.subspan(sizeof sequence));
    tarnwick::BinaryFile file;
    if (!file.OpenForReading(L"frames")) return;
    tarnwick::FxSequenceFrames& frames = tarnwick::TheFxPlayer();
    frames.Reset();
    tarnwick::CheckedReader reader(file);
    if (!tarnwick::LoadSequenceFrames(&sequence, reader, frames)) return;
    std::uint32_t now = 0;
    tarnwick::SetTickSource([&now] { return now; });
    tarnwick::Canvas canvas;
    canvas.SetWindowGeometry({0, 0, 641, 481}, {3, 26, 638, 478});
    if (tarnwick::StartFxPlayback(&canvas)) {
        for (int step = 0; step < tarnwick::kMaxFrames + 1; ++step) {
            now += tarnwick::kFxFrameInterval + 1;
            if (!tarnwick::StepFxPlayback()) break;
        }
    }
    tarnwick::SetTickSource(nullptr);
    tarnwick::ExportFrameImages(frames);
    frames.Reset();
}

// Each sequence of the sample archive's block followed by its frame file.
void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeFxSample(std::filesystem::absolute("Effects.azp"));
    tarnwick::LoadPackingList(L"Effects.azp");
    tarnwick::ExtractAzpArchive();
    tarnwick::ReadFxDataMember();
    const tarnwick::FxDataBlock& block = tarnwick::TheFxModule().block;
    std::filesystem::create_directories(folder);
    for (int i = 0; i < tarnwick::InUseSequenceCount(block); ++i) {
        const tarnwick::FxSequence& sequence = block.sequences[i];
        const std::string name = tarnwick::SequenceName(sequence);
        std::vector<std::uint8_t> seed(reinterpret_cast<const std::uint8_t*>(&sequence),
                                       reinterpret_cast<const std::uint8_t*>(&sequence + 1));
        const std::vector<std::uint8_t> frameFile = tarnwick::fuzz::ReadFile(name);
        seed.insert(seed.end(), frameFile.begin(), frameFile.end());
        tarnwick::fuzz::WriteFile(folder / name, seed);
    }
}

}  // namespace

TARNWICK_FUZZ_TARGET("fx-frames", Run, nullptr, Seeds);
