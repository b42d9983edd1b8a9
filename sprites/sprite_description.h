#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "formats/step_result.h"
#include "sprites/sprite_store.h"

// The description of a sprite file: a text in the profile ("INI") form beside it, named after
// it with ".txt" added, that lists its header values, sprites, sequences and roto sprites,
// and one TGA frame file per sprite named "<sprite file name>.<index>.<originX>.<originY>.tga"
// in the current folder. Editing these and rebuilding changes the sprite file. The description
// is in the ANSI code page, or in UTF-8 where the sprite file's name needs it (text.h).
//
//   [SpriteFileHeader]      Header=IRPS, Version=2 (and StmHeader, StmVersion for STM files)
//   [SpriteSet]             NumSprites, NumSequences, NumRotoSprites, NumRotoFacings
//   [Sprites]               Sprite0=<frame file name>, Sprite1=...
//   [Sequence0] ...         Type, Mode, Orient, NumFrames, Frame0=<index>, ...
//   [RotoSprite0] ...       NumFacings, Facing0=<sprite index>, ...
namespace tarnwick {

class OutputGate;

// The frame file name of sprite `index` of the sprite file whose name (without folder) is
// `baseName`: "%s.%03d.%d.%d.tga".
std::wstring FrameFileName(std::wstring_view baseName, int index, int originX, int originY);

// The reference point a frame file name gives, taken apart from the right: the last two
// "."-separated fields before the extension, each read as a decimal integer (0 when it
// holds no digits).
struct FrameOrigin {
    int x = 0;
    int y = 0;
    bool operator==(const FrameOrigin&) const = default;
};
FrameOrigin OriginFromFrameFileName(std::wstring_view name);

// Sprite Extract, before anything is written: puts the sprite file, its description and its
// frame files before the command's output gate.
void PlanSpriteExtract(OutputGate& gate);

// Writes the description of the sprite store and a frame file for every sprite with pixels.
// Fails, saying why, when the description can't be created, a frame file can't be saved (the
// others are still written) or the command's output gate refuses one of them (carrying the
// gate's refusal, unless the command said it after planning).
StepResult WriteSpriteDescription();

// Reads the description named in the sprite store, and the frame files it names, into the
// store, which the caller has emptied: the header, the sequences and the roto sprites first,
// then the sprites one by one. Each sprite, once read, goes to `takeFrame`, when given, before
// it joins the store; the taker may write it and let go of its image, and stops the reading
// by returning false. Each frame is cropped to its pixels that are not fully
// transparent, its reference point kept on the same pixel. Fails with "Error loading file %s."
// for a frame file that can't be loaded, with what is wrong with a description it refuses for
// the sake of safety and with "Could not open ..." for a missing description; a missing key
// fails with nothing to say. Running out of memory throws std::bad_alloc, which the command
// reports.
using FrameTaker = std::function<bool(Sprite& sprite)>;
StepResult ReadSpriteDescription(const FrameTaker& takeFrame = nullptr);

}  // namespace tarnwick
