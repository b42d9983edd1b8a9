#include "dialog/preview_pane.h"

#include <algorithm>

#include "dialog/dialog_units.h"
#include "resources/resource.h"

namespace tarnwick {

namespace {

// The first window at 96 DPI: its frame and caption with the menu bar around the template's
// client area, the list box 7 dialog units from the left and as far again to its right.
constexpr int kFrame = 3;
constexpr int kClientTop = 46;
constexpr int kPaneLeft =
    kFrame + DluToPixelsX(resource::kListLeftDlu + resource::kListWidthDlu + resource::kListLeftDlu);

}  // namespace

int TemplatePaneWidth() { return DluToPixelsX(resource::kDialogWidthDlu) - (kPaneLeft - kFrame); }
int TemplatePaneHeight() { return DluToPixelsY(resource::kDialogHeightDlu); }

PreviewPaneGeometry PreviewPaneFor(int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    const Rect shown{kPaneLeft, kClientTop, kPaneLeft + width, kClientTop + height};
    return {{0, 0, shown.right + kFrame, shown.bottom + kFrame}, {kFrame, kClientTop, shown.right, shown.bottom}, shown};
}

}  // namespace tarnwick
