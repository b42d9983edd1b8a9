#pragma once
#include <string>

#include "platform/canvas.h"

// The preview of a member whose loose file holds an edit not packed yet: the loose image as it
// is on disk, read as a rebuild reads it, under a caption that says so.
namespace tarnwick {

// Draws the loose image at `path` (NAME.tga, or NAME.png) into the preview area, captioned
// with `name` as the list shows the member; false, drawing nothing, when it can't be read.
bool DrawLooseImage(Canvas& canvas, const std::wstring& path, const std::wstring& name);

}  // namespace tarnwick
