#pragma once
#include <cstddef>

// The sound preview of the SFX view: selecting a sound plays it from the bank's bytes through
// the machine's sound output; selecting it again while it plays stops it, and choosing another
// stops it for the new one.
namespace tarnwick {

// Plays sound `index` of the bank held, or, when the same item was `selectedAgain` and a sound
// plays, stops it. False when there is no such sound or its samples can't be read.
bool PreviewSound(std::size_t index, bool selectedAgain);

}  // namespace tarnwick
