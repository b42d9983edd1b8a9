#include "dialog/preview_pane.h"

#include <algorithm>

#include "resources/resource.h"

namespace tarnwick {

namespace {

// The first window at 96 DPI: its frame and caption with the menu bar around the template's
// client area of 571 × 327 dialog units (6 × 13 pixels to 4 × 8 units), the list box 7 units
// from the left and as wide again to its right.
constexpr int kFrame = 3;
constexpr int kClientTop = 46;
constexpr int DluX(int dlu) { return (dlu * 6 + 2) / 4; }
constexpr int DluY(int dlu) { return (dlu * 13 + 4) / 8; }
constexpr int kPaneLeft =
    kFrame + DluX(resource::kListLeftDlu + resource::kListWidthDlu + resource::kListLeftDlu);

}  // namespace

int TemplatePaneWidth() { return DluX(resource::kDialogWidthDlu) - (kPaneLeft - kFrame); }
int TemplatePaneHeight() { return DluY(resource::kDialogHeightDlu); }

PreviewPaneGeometry PreviewPaneFor(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    const Rect shown{kPaneLeft, kClientTop, kPaneLeft + width, kClientTop + height};
    return {{0, 0, shown.right + kFrame, shown.bottom + kFrame}, {kFrame, kClientTop, shown.right, shown.bottom}, shown};
}

}  // namespace tarnwick
