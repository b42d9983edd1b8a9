/*
 * Keeps the effect module's single instance and builds the name index over its block on demand;
 * whoever changes the block's names must forget the index, or lookups follow the old names.
 */
#include "effects/fx_module.h"

#include <cstring>

namespace tarnwick {

FxModule& TheFxModule() {
    static FxModule module;
    return module;
}

void ResetFxModule() {
    FxModule& module = TheFxModule();
    std::memset(&module.block, 0, sizeof module.block);
    module.player.Reset();
    module.sequenceIndex.reset();
}

const FxSequenceIndex& TheFxSequenceIndex() {
    FxModule& module = TheFxModule();
    if (!module.sequenceIndex) module.sequenceIndex.emplace(module.block);
    return *module.sequenceIndex;
}

void ForgetFxSequenceIndex() { TheFxModule().sequenceIndex.reset(); }

}  // namespace tarnwick
