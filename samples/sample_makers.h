#pragma once
#include <filesystem>

// One maker per family: each writes its sample packed file at `target` (its folder exists)
// and returns whether it was written.
namespace tarnwick::samples {

bool MakeFxSample(const std::filesystem::path& target);
bool MakeGdgSample(const std::filesystem::path& target);
bool MakePixSample(const std::filesystem::path& target);
bool MakeSfxSample(const std::filesystem::path& target);

}  // namespace tarnwick::samples
