#pragma once

#include "platform/canvas.h"
#include "sprites/sprite_store.h"

// The Sprite view's preview. Selecting a sequence plays it, one frame a tick of timer 2, each
// frame centred on the anchor; selecting a roto sprite shows its facings in one row from the
// anchor. The anchor lies at half the client area's width and 80 pixels down, in window
// coordinates. Nothing is erased between frames; the selection's repaint does that. A null
// canvas stands for a window without one: nothing is drawn.
namespace tarnwick {

inline constexpr int kSpritePreviewTimer = 2;
inline constexpr int kSpritePreviewPeriod = 100;  // milliseconds
inline constexpr int kSpritePreviewAnchorY = 80;

// Shows list item `index` (the sequences, then the roto sprites). True when a frame of the
// selected sequence was due, even one that points at nothing to draw, or when the roto
// sprite was shown: then the preview timer runs.
bool ShowSpriteListItem(Canvas* canvas, int index);
// The same for a store other than the program's, such as a sprite member of a vehicle
// archive being played.
bool ShowSpriteListItem(SpriteStore& store, Canvas* canvas, int index);

// Advances the playing sequence by a frame and draws it; false when nothing plays or the
// sequence has just ended.
bool StepSpriteAnimation(Canvas* canvas);
bool StepSpriteAnimation(SpriteStore& store, Canvas* canvas);

// Draws the sequence of `store` at its current frame (the first when it was idle); false,
// leaving the sequence idle, when its frames are over.
bool DrawSequenceFrame(SpriteStore& store, Sequence& sequence, Canvas* canvas);
// Draws the facings of a roto sprite of `store` side by side, the middle one starting at the
// anchor.
bool DrawRotoSprite(SpriteStore& store, const RotoSprite& roto, Canvas* canvas);

}  // namespace tarnwick
