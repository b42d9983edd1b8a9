#pragma once
#include <string>

#include "commands/family.h"

// Which family opens a file that is named on the command line or dropped on the window.
namespace tarnwick {

// The family whose file dialog would offer the file: a pattern of its filter matches the
// name, letter case ignored; Sprite also takes ".spr" and ".stm" files. An AZP archive
// belongs to FX File when it holds the effect data block "FXData.fx", else to Tanks / Guns /
// Shadows. Null when no family takes the name.
const Family* FamilyForFile(const std::wstring& path);

// The text shown when no family takes the file.
std::wstring UnknownFileKindMessage(const std::wstring& path);

}  // namespace tarnwick
