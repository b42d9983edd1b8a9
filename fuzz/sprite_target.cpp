/*
 * Takes one input from disk through loading, preview and extraction, stopping early if the load
 * fails.
 */
#include "fuzz/sprite_target.h"

#include "platform/canvas.h"
#include "platform/text.h"
#include "sprites/sprite_commands.h"
#include "sprites/sprite_description.h"
#include "sprites/sprite_file.h"
#include "sprites/sprite_preview.h"
#include "sprites/sprite_store.h"

namespace tarnwick::fuzz {

void RunSpriteFile(const std::wstring& name, Input input) {
    WriteFile(WideToUtf8(name), input);
    // Earlier inputs ran in this same process and may have left sprites loaded.
    ResetSpriteStore();
    if (!LoadSpriteFile(name)) return;
    Canvas canvas;
    canvas.SetWindowGeometry({0, 0, 641, 481}, {3, 26, 638, 478});
    const std::size_t items = SpriteListItems().size();
    // The caps hold one input to 32 items of 70 steps, 2240 steps at most.
    for (std::size_t i = 0; i < items && i < 32; ++i) {
        ShowSpriteListItem(&canvas, static_cast<int>(i));
        for (int step = 0; step < 70 && StepSpriteAnimation(&canvas); ++step) {
        }
    }
    WriteSpriteDescription();
}

}  // namespace tarnwick::fuzz
