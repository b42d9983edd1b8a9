#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the Sprite menu and the vehicle-art archives do with a sprite file: extract it into its
// description and frame files, and rebuild it from them.
namespace tarnwick {

// Loads the sprite file at `path` (a full path, or a name in the current folder) and writes
// its description and frame files. No message of its own.
bool ExtractSpriteFile(const std::wstring& path);
// The same for a member of an archive, read where it lies (LoadSpriteMember).
bool ExtractSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                         std::uint64_t length);

// Reads the description `path` + ".txt" and the frame files it names, and writes the sprite
// file at `path`, replacing the file there only when the new one was written whole. Shows
// the message of a frame file it can't load or of a description the file can't hold.
bool RebuildSpriteFile(const std::wstring& path);

// Rebuilds the sprite file held, as the Sprite menu's Rebuild command does.
bool RebuildHeldSpriteFile();

// The list-box items of the sprite file held: "Sequence %03d" for each sequence, then
// "Roto %03d" for each roto sprite.
std::vector<std::wstring> SpriteListItems();

}  // namespace tarnwick
