#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "effects/sequence_frames.h"

// The effect preview. Selecting a member of the effects archive that is one of the block's
// sequences plays that sequence once into the window: a line of text that names it, then its
// frames one after the other, each drawn over grey with its anchor on the window's centre,
// stepped by timer 1 and never more often than every 100 milliseconds.
namespace tarnwick {

class Canvas;

inline constexpr int kFxPreviewTimer = 1;
// A frame is drawn only when more than this many milliseconds have passed since the last one.
inline constexpr std::uint32_t kFxFrameInterval = 100;

// The player: the module's one set of loaded frames with the preview's state.
FxSequenceFrames& TheFxPlayer();

// The FX view's answer to the selection of list item `itemText`: stops what plays, and when
// the item is a sequence whose frame file loads, shows its text line and starts it. Returns
// the period of timer 1 to start, or nothing when no timer is wanted.
std::optional<int> SelectFxListItem(Canvas& canvas, const std::wstring& itemText);

// Starts playing the loaded frames into `dc`: draws the text line and takes the first step.
// False without a canvas, or when playback has already ended (no frames, or a rate that is
// not positive: such a sequence shows its line and plays nothing).
bool StartFxPlayback(Canvas* dc);

// One tick of timer 1: draws the next frame when its time has come. False when the sequence
// has ended or nothing plays.
bool StepFxPlayback();

}  // namespace tarnwick
