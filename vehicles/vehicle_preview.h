#pragma once
#include <cstddef>
#include <string>

#include "platform/canvas.h"
#include "sprites/sprite_store.h"

// The Tanks / Guns / Shadows view's previews of its art, each read from the member where it
// lies in the archive. A TEX member shows one image a selection, as the Gadget view shows a
// gadget's: the first, then on each further selection of it the next, then nothing, then the
// first again. A sprite member plays as the Sprite view plays its items, one item a selection:
// its sequences, then its roto sprites. It plays from a sprite store of the preview's own, so
// that the program's store stays the one an extract or rebuild works on.
namespace tarnwick {

struct VehiclePreview {
    SpriteStore sprites;  // the sprite member playing, or played last
};

// The preview of the program, and a fresh start for it.
VehiclePreview& TheVehiclePreview();
void ResetVehiclePreview();

enum class ArtShown {
    Shown,
    NothingMore,  // the member has no image or item of that number
    NotArt,  // its bytes are not what its name says they are
};

// Clears the preview area and shows image `imageNumber` of TEX member `index` of the packing
// list, named `name`, below its caption ("IMAGE 2: 64 x 32, 32 bit"); 32-bit images are drawn
// over the preview grey so that their transparency shows.
ArtShown ShowTexMemberImage(Canvas* canvas, std::size_t index, const std::wstring& name, int imageNumber);

struct SpriteMemberShown {
    ArtShown shown;
    bool animates = false;  // the sprite preview's timer is to run
};

// Plays item `item` of sprite member `index` of the packing list, named `name`, with a caption
// that names the item ("gun.SPR: Sequence 001 (2 of 3)").
SpriteMemberShown PlaySpriteMember(Canvas* canvas, std::size_t index, const std::wstring& name, int item);
// One tick of the sprite preview's timer: the next frame of the sprite member playing; false
// when nothing plays or its sequence has just ended.
bool StepSpriteMemberAnimation(Canvas* canvas);
// Stops the sprite member playing: its next tick finds nothing to play.
void StopSpriteMemberAnimation();

}  // namespace tarnwick
