// Vehicle archives as the Tanks / Guns / Shadows view previews them: each member selected
// three times in a row, as the window reports selections, with the sprite animation stepped
// to its end after each. Textures, sprite members, WAV sounds and text are all read where they
// lie in the archive.
#include <algorithm>

#include "archive/packing_list.h"
#include "commands/family.h"
#include "fuzz/fuzz_target.h"
#include "platform/canvas.h"
#include "platform/text.h"
#include "samples/sample_makers.h"
#include "vehicles/tanks_workflow.h"

namespace {

void Run(tarnwick::fuzz::Input input) {
    tarnwick::fuzz::WriteFile("Vehicles.azp", input);
    tarnwick::ResetVehicleModules();
    if (!tarnwick::LoadPackingList(L"Vehicles.azp")) return;
    const tarnwick::Family& family = *tarnwick::FindFamily("tanks");
    tarnwick::Canvas canvas;
    canvas.SetWindowGeometry({0, 0, 641, 481}, {3, 26, 638, 478});
    const std::vector<std::wstring> items = family.listItems();
    for (std::size_t i = 0; i < std::min<std::size_t>(items.size(), 32); ++i) {
        for (int repeat = 0; repeat < 3; ++repeat) {
            const tarnwick::PreviewRequest request = family.select({canvas, items[i], static_cast<int>(i), repeat});
            if (request.timerId == 0) continue;
            for (int step = 0; step < 70 && family.timerTick(canvas); ++step) {
            }
        }
    }
}

void Seeds(const std::filesystem::path& folder) {
    tarnwick::samples::MakeVehicleSample(std::filesystem::absolute("Vehicles.azp"));
    tarnwick::fuzz::CopySeeds(".", L"Vehicles.azp", folder);
}

}  // namespace

TARNWICK_FUZZ_TARGET("vehicle-previews", Run, nullptr, Seeds);
