#pragma once
#include <cstddef>

#include "platform/canvas.h"

// The picture preview of the PIX view: the picture chosen in the list, read from the bank's
// bytes, drawn at its own size below a caption of its size and depth, as the gadget preview
// shows a gadget's image.
namespace tarnwick {

// Clears the preview area and draws picture `index` of the bank held; pictures with alpha are
// drawn over the preview grey. False, with nothing drawn, when there is no such picture or its
// pixels can't be read.
bool ShowPicture(Canvas* canvas, std::size_t index);

}  // namespace tarnwick
