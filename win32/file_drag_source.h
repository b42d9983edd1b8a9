#pragma once
#include <string>
#include <vector>

// Files dragged out of the window to the shell or another program, as copies: the system's
// drag loop with a data object that offers the files as a drop of files.
namespace tarnwick {

// Runs the drag of the files at `paths` (full paths) until the user drops or cancels it;
// true when they were dropped somewhere. Needs OLE on the calling thread.
bool DragFilesOut(const std::vector<std::wstring>& paths);

}  // namespace tarnwick
