#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/step_result.h"
#include "imaging/tga_image.h"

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
//
// The pixels stay in the file until something needs them (see StoredSpriteReader and
// SpriteImage); the load checks only that the file holds what they are decoded from.
bool LoadSpriteFile(const std::wstring& path);
// The same for the sprite file `name` whose bytes are the `length` bytes at `start` of the
// packed file `packedFilePath`: a member read where it lies in its archive, its stored pixels
// too.
bool LoadSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                      std::uint64_t length);
// The same into `store`, a store of the caller's own: the vehicle view plays a sprite member
// from one while the program's store stays the extract's and rebuild's.
bool LoadSpriteMember(const std::wstring& name, const std::wstring& packedFilePath, std::uint64_t start,
                      std::uint64_t length, SpriteStore& store);

// Whether a sprite has pixels, held or stored.
bool HasPixels(const Sprite& sprite);

// Reads the stored pixels of the store's sprites from the file they lie in, opened once for all
// of them. Sprites whose pixels are held are read from memory.
class StoredSpriteReader {
public:
    StoredSpriteReader();
    // Reads the stored pixels of `store`'s sprites instead.
    explicit StoredSpriteReader(const SpriteStore& store);
    ~StoredSpriteReader();
    StoredSpriteReader(const StoredSpriteReader&) = delete;
    StoredSpriteReader& operator=(const StoredSpriteReader&) = delete;

    // Decodes the stored pixels of `sprite` into `pixels`, width × height × 4 bytes; false
    // when the file can't be read or no longer holds them.
    bool Decode(const Sprite& sprite, std::uint8_t* pixels);
    // Writes the frame file of a sprite with pixels: a 32-bit TGA, rows top to bottom. Raw
    // pixels go from the sprite file to the frame file without passing through memory; others
    // are decoded into a buffer kept for the next sprite, and written with one call. The file
    // `fileName` is created through the command's output gate (CreateOutput). Write errors
    // throw FileError.
    TgaSaveResult SaveFrameFile(const Sprite& sprite, const std::wstring& fileName);

private:
    struct Source;
    std::unique_ptr<Source> source_;
    std::vector<std::uint8_t> data_;  // a run-length block being decoded
    std::vector<std::uint8_t> frame_;  // a frame file's header and decoded pixels
};

// The pixels of a sprite of the store: held ones, or the stored ones, decoded the first time
// they are asked for and held from then on. Null for a sprite without pixels, or when the file
// no longer holds them.
const TgaImage* SpriteImage(Sprite& sprite);
// The same for a sprite of `store`.
const TgaImage* SpriteImage(Sprite& sprite, const SpriteStore& store);

// Writes a sprite file one sprite at a time, so that a rebuild holds one frame at a time: Begin
// once the store holds the header, the sequences and the roto sprites, Put every sprite in
// order, then Finish. The file is the store's `spriteFileName` (settled first from the
// description's name when it is empty), in the STM layout when the name ends ".stm", else in
// the SPR layout, version 2; it replaces the old one only when Finish succeeds, so a writer
// dropped before that leaves the old file as it was. Each step that fails says why: the new
// file could not be created or put in place, an STM file can't hold the store's sequences or
// roto sprites, a sprite would lie past the 4 GB the file can address, or the file the store's
// sprites were read from no longer holds their pixels. With no file name there is nothing to
// say.
class SpriteFileWriter {
public:
    SpriteFileWriter();
    ~SpriteFileWriter();
    SpriteFileWriter(const SpriteFileWriter&) = delete;
    SpriteFileWriter& operator=(const SpriteFileWriter&) = delete;

    StepResult Begin(std::size_t spriteCount);
    bool Begun() const { return output_ != nullptr; }
    StepResult Put(const Sprite& sprite);
    // Where the pixels of the sprite Put last lie in the new file, and how.
    struct Placed {
        StoredPixels stored = StoredPixels::None;
        std::uint64_t pixelOffset = 0;
    };
    Placed LastPlaced() const { return lastPlaced_; }
    // Once the file is in place, the store's stored pixels are read from it.
    StepResult Finish();

private:
    struct Output;
    std::unique_ptr<Output> output_;
    Placed lastPlaced_;
};

// Writes the store to `spriteFileName` (settled first from the description's name when it is
// empty): in the STM layout when the name ends ".stm", else in the SPR layout, version 2. The
// new file replaces the old one only when it was written whole; the sprites then know where
// their pixels lie in it.
StepResult WriteSpriteFile();
// WriteSpriteFile for a caller that has nobody to tell why it failed.
bool SaveSpriteFile();

// Whether an STM file can hold the store: one sequence per sprite, in order, each of one
// frame showing its own sprite with no type, mode or orientation, and no roto sprites.
bool StmCanHold(const SpriteStore& store);

}  // namespace tarnwick
