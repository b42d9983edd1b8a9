#pragma once

namespace tarnwick {

// Which family the list box and the enabled Extract and Rebuild items belong to.
inline constexpr int kViewNone = 0;
inline constexpr int kViewFx = 1;
inline constexpr int kViewTanks = 2;
inline constexpr int kViewGadget = 3;
inline constexpr int kViewSprite = 4;
inline constexpr int kViewPix = 5;
inline constexpr int kViewSfx = 6;

}  // namespace tarnwick
