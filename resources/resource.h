#pragma once

// The main dialog's template: its size and the list box's place, in dialog units, and the
// list box's control number.
namespace tarnwick::resource {

inline constexpr int kListBox = 1000;

inline constexpr int kDialogWidthDlu = 571;
inline constexpr int kDialogHeightDlu = 327;
inline constexpr int kListLeftDlu = 7;
inline constexpr int kListTopDlu = 7;
inline constexpr int kListWidthDlu = 128;
inline constexpr int kListHeightDlu = 314;

}  // namespace tarnwick::resource
