#pragma once
#include "platform/canvas.h"

// The previews draw into a canvas laid out like the program's first, fixed window: frame,
// caption and menu bar above, the list box at the left, the previews' area right of it. Both
// windows now show that area in a pane of its own, beside the list, of whatever size the user
// gives it; the canvas is sized so that its area right of the list box is the pane, and the
// pane shows that part of it. So every preview draws where it always did relative to the
// top-left corner of its area, and what centres on the window centres in a grown canvas.
namespace tarnwick {

// The pane, and which part of the canvas it shows, in canvas coordinates.
struct PreviewPaneGeometry {
    Rect window;  // the canvas's whole window
    Rect client;  // its client area
    Rect shown;   // the part the pane shows, of the pane's size
};

// The canvas for a pane of `width` × `height` pixels.
PreviewPaneGeometry PreviewPaneFor(int width, int height);

// The pane's size in the first window, on a 96-DPI screen: the canvas of that size is that
// window's.
int TemplatePaneWidth();
int TemplatePaneHeight();

}  // namespace tarnwick
