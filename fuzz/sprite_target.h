#pragma once
#include <string>

#include "fuzz/fuzz_target.h"

namespace tarnwick::fuzz {

// Writes `input` as the sprite file `name` (".stm" makes it one of that layout), loads it as
// Sprite Open does, shows every list item and steps its animation, then extracts it.
void RunSpriteFile(const std::wstring& name, Input input);

}  // namespace tarnwick::fuzz
