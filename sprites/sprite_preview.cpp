/*
 * Draws the sprite preview and steps its animation. Selecting a sequence with frames records it in
 * the store's playingSequence and draws its current frame; each step then advances that sequence's
 * own currentFrame and draws through the same function. The two fields together are the play
 * state, and a currentFrame of -1 marks a sequence that has stopped.
 */
#include "sprites/sprite_preview.h"

#include "imaging/preview_drawing.h"
#include "sprites/sprite_file.h"

namespace tarnwick {

namespace {

struct Anchor {
    int x;
    int y;
};

Anchor PreviewAnchor(const Canvas& canvas) { return {canvas.ClientRect().Width() / 2, kSpritePreviewAnchorY}; }

// The pixels of sprite `index` when it exists and has pixels to draw.
const TgaImage* DrawableSprite(SpriteStore& store, std::size_t index) {
    return index < store.sprites.size() ? SpriteImage(store.sprites[index], store) : nullptr;
}

}  // namespace

bool DrawRotoSprite(SpriteStore& store, const RotoSprite& roto, Canvas* canvas) {
    if (canvas == nullptr) return false;
    const Anchor anchor = PreviewAnchor(*canvas);
    // Counts image widths left of the anchor: 5 facings give 2, 1, 0, -1, -2, so the third starts
    // at the anchor.
    int k = roto.NumFacings / 2;
    for (const std::uint16_t facing : roto.facings) {
        if (const TgaImage* image = DrawableSprite(store, facing)) {
            Draw(*image, canvas, anchor.x - image->width * k, anchor.y - image->height / 2);
        }
        // Moves on even when a facing has no image, so the others keep their places.
        --k;
    }
    return true;
}

bool DrawSequenceFrame(SpriteStore& store, Sequence& sequence, Canvas* canvas) {
    if (canvas == nullptr) return false;
    const Anchor anchor = PreviewAnchor(*canvas);
    // Only an idle sequence starts over; one selected again at frame 3 goes on from there.
    if (sequence.currentFrame < 0) sequence.currentFrame = 0;
    // An empty sequence ends here too, as frame 0 is already past its end.
    if (static_cast<std::size_t>(sequence.currentFrame) >= sequence.frames.size()) {
        sequence.currentFrame = -1;
        return false;
    }
    const std::uint16_t value = sequence.frames[static_cast<std::size_t>(sequence.currentFrame)];
    if (sequence.Type() == kRotoSequenceType) {
        // An index past the table draws nothing but still counts as a frame, so the animation
        // continues.
        if (value < store.rotoSprites.size()) DrawRotoSprite(store, store.rotoSprites[value], canvas);
        return true;
    }
    if (const TgaImage* image = DrawableSprite(store, value)) {
        Draw(*image, canvas, anchor.x - image->width / 2, anchor.y - image->height / 2);
    }
    return true;
}

bool ShowSpriteListItem(Canvas* canvas, int index) { return ShowSpriteListItem(TheSpriteStore(), canvas, index); }

bool ShowSpriteListItem(SpriteStore& store, Canvas* canvas, int index) {
    const int sequenceCount = static_cast<int>(store.sequences.size());
    // With 3 sequences and 2 roto sprites, items 3 and 4 are the roto sprites and 5 is refused.
    if (canvas == nullptr || index < 0 || index >= sequenceCount + static_cast<int>(store.rotoSprites.size())) {
        return false;
    }
    if (index < sequenceCount) {
        Sequence& sequence = store.sequences[static_cast<std::size_t>(index)];
        if (sequence.NumFrames > 0) store.playingSequence = index;
        return DrawSequenceFrame(store, sequence, canvas);
    }
    // A roto sprite stands still: the sequence played before it is no longer stepped, or its
    // next frame would be drawn over the facings (its own frame stays where it was).
    store.playingSequence = -1;
    return DrawRotoSprite(store, store.rotoSprites[static_cast<std::size_t>(index - sequenceCount)], canvas);
}

bool StepSpriteAnimation(Canvas* canvas) { return StepSpriteAnimation(TheSpriteStore(), canvas); }

bool StepSpriteAnimation(SpriteStore& store, Canvas* canvas) {
    const int playing = store.playingSequence;
    if (playing < 0 || playing >= static_cast<int>(store.sequences.size())) return false;
    Sequence& sequence = store.sequences[static_cast<std::size_t>(playing)];
    // Without this test the increment would turn -1 into 0 and restart a finished sequence.
    if (sequence.currentFrame < 0) return false;
    ++sequence.currentFrame;
    if (!DrawSequenceFrame(store, sequence, canvas)) {
        // Matters for a null canvas, where DrawSequenceFrame returns before touching currentFrame.
        sequence.currentFrame = -1;
        return false;
    }
    return true;
}

}  // namespace tarnwick
