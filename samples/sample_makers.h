#pragma once
#include <filesystem>

// One maker per family: each writes its sample packed file at `target` (its folder exists)
// and returns whether it was written.
namespace tarnwick::samples {

bool MakeFxSample(const std::filesystem::path& target);
bool MakeGdgSample(const std::filesystem::path& target);
bool MakePixSample(const std::filesystem::path& target);
bool MakeSfxSample(const std::filesystem::path& target);
// An archive of vehicle art: a 17-image texture of 16- and 32-bit images, an SPR sprite
// member, a shadow texture without extension, a one-image texture and a plain text member.
bool MakeVehicleSample(const std::filesystem::path& target);
// The sprite family's three: a version-2 SPR file of a walking figure and a turret, a legacy
// run-length SPR file of terrain pieces, and an STM file of translucent terrain marks.
bool MakeSoldierSample(const std::filesystem::path& target);
bool MakeTerrainSample(const std::filesystem::path& target);
bool MakeTerrainAlphaSample(const std::filesystem::path& target);

}  // namespace tarnwick::samples
