#pragma once
#include <string>

#include "sprites/sprite_store.h"

// Sprite files on disk. An SPR file ("IRPS", version, marker 1000, four counts, then marker
// 1001 and the sprites, 1002 and the sequences, 1003 and the roto sprites) holds sprites of
// raw 32-bit pixels when its version is 2, else legacy run-length sprites. An STM file (magic,
// version, count, then 20-byte sprite records pointing at pixels of colour and transparency
// levels) holds sprites only; each becomes a sequence of its one frame.
namespace tarnwick {

// Reads the file at `path` into the sprite store: the STM layout when the name ends ".stm",
// the SPR layout otherwise. False, without a message, when the file can't be opened or is
// not a whole sprite file; the store then holds no sprites, sequences or roto sprites.
bool LoadSpriteFile(const std::wstring& path);

enum class SpriteSaveResult {
    Saved,
    NoFileName,
    CannotCreate,  // the file could not be created or put in place; the old one is unchanged
    StmCannotHold,  // sequences or roto sprites other than one single-frame sequence per sprite
    TooLarge,  // a sprite of 4 GB or more, or STM pixels beyond what its offsets reach
};

// Writes the store to `spriteFileName` (settled first from the description's name when it is
// empty): in the STM layout when the name ends ".stm", else in the SPR layout, version 2. The
// new file replaces the old one only when it was written whole.
SpriteSaveResult WriteSpriteFile();
bool SaveSpriteFile();

// Whether an STM file can hold the store: one sequence per sprite, in order, each of one
// frame showing its own sprite with no type, mode or orientation, and no roto sprites.
bool StmCanHold(const SpriteStore& store);

}  // namespace tarnwick
