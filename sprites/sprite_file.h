#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "sprites/sprite_store.h"

// Sprite files on disk. An SPR file ("IRPS", version, marker 1000, four counts, then marker
// 1001 and the sprites, 1002 and the sequences, 1003 and the roto sprites) holds sprites of
// raw 32-bit pixels when its version is 2, else legacy run-length sprites. An STM file (magic,
// version, count, then 20-byte sprite records pointing at pixels of colour and transparency
// levels) holds sprites only; each becomes a sequence of its one frame.
namespace tarnwick {

// Reads the file at `path` into the sprite store: the STM layout when the name ends ".stm",
// the SPR layout otherwise. False when the file can't be opened or is not a whole sprite file,
// without a message, and when its sprites would take more memory once decoded than the file
// can account for (see sprite_file.cpp), after saying so; the store then holds no sprites,
// sequences or roto sprites.
bool LoadSpriteFile(const std::wstring& path);

enum class SpriteSaveResult {
    Saved,
    NoFileName,
    CannotCreate,  // the file could not be created or put in place; the old one is unchanged
    StmCannotHold,  // sequences or roto sprites other than one single-frame sequence per sprite
    TooLarge,  // a sprite of 4 GB or more, or STM pixels beyond what its offsets reach
};

// Writes a sprite file one sprite at a time, so that a rebuild holds one frame at a time: Begin
// once the store holds the header, the sequences and the roto sprites, Put every sprite in
// order, then Finish. The file is the store's `spriteFileName` (settled first from the
// description's name when it is empty), in the STM layout when the name ends ".stm", else in
// the SPR layout, version 2; it replaces the old one only when Finish succeeds, so a writer
// dropped before that leaves the old file as it was.
class SpriteFileWriter {
public:
    SpriteFileWriter();
    ~SpriteFileWriter();
    SpriteFileWriter(const SpriteFileWriter&) = delete;
    SpriteFileWriter& operator=(const SpriteFileWriter&) = delete;

    SpriteSaveResult Begin(std::size_t spriteCount);
    bool Begun() const { return output_ != nullptr; }
    SpriteSaveResult Put(const Sprite& sprite);
    SpriteSaveResult Finish();

private:
    struct Output;
    std::unique_ptr<Output> output_;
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
