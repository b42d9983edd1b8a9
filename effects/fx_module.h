#pragma once
#include <optional>

#include "effects/fx_data.h"
#include "effects/sequence_frames.h"

namespace tarnwick {

// What the effect module keeps for the whole run: the block of the effects archive last
// opened, extracted or rebuilt (all zero at start), and the preview's player.
struct FxModule {
    FxDataBlock block{};
    FxSequenceFrames player;
    // The block's sequences by name, while its names stay as they were (TheFxSequenceIndex).
    std::optional<FxSequenceIndex> sequenceIndex;
};

FxModule& TheFxModule();
// Empties the module, block and player, as at program start.
void ResetFxModule();

}  // namespace tarnwick
