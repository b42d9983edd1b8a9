#pragma once

// Dialog units to pixels. The dialog's template is laid out in dialog units of its font,
// 8-point "MS Shell Dlg"; on a 96-DPI screen that font's base units are 6 × 13 pixels. They
// are fixed here rather than measured, so the window has the same size wherever it runs.
namespace tarnwick {

inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 13;

// value × numerator / denominator, rounded half away from zero, as the window system does.
constexpr int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

constexpr int DluToPixelsX(int dlu) { return MulDiv(dlu, kDialogBaseUnitX, 4); }
constexpr int DluToPixelsY(int dlu) { return MulDiv(dlu, kDialogBaseUnitY, 8); }

}  // namespace tarnwick
