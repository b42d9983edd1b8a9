#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/step_result.h"

// What the Sprite menu and the vehicle-art archives do with a sprite file: extract it into its
// description and frame files, and rebuild it from them.
namespace tarnwick {

struct SpriteStore;

// Loads the sprite file at `path` (a full path, or a name in the current folder) and writes
// its description and frame files. Fails without a word when the file can't be loaded, and
// with the description's or a frame file's problem when they can't be written.
StepResult ExtractSpriteFile(const std::wstring& path);
// The same for a member of an archive, read where it lies (LoadSpriteMember).
StepResult ExtractSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                               std::uint64_t length);

// Reads the description `path` + ".txt" and the frame files it names, and writes the sprite
// file at `path`, replacing the file there only when the new one was written whole. Fails
// with the problem of a frame file it can't load, of a description the file can't hold or of
// the new file it could not write.
StepResult RebuildSprites(const std::wstring& path);

// Rebuilds the sprite file held, as the Sprite menu's Rebuild command does.
StepResult RebuildHeldSpriteFile();

// The list-box items of the sprite file held: "Sequence %03d" for each sequence, then
// "Roto %03d" for each roto sprite.
std::vector<std::wstring> SpriteListItems();
// The same for the sprite file `store` holds.
std::vector<std::wstring> SpriteListItems(const SpriteStore& store);

}  // namespace tarnwick
