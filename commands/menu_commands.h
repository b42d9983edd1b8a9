#pragma once

// The menu's command numbers and item states. Both front ends and the family table use them;
// menu items are enabled and greyed by these numbers.
namespace tarnwick {

inline constexpr int kCmdFileExit = 32774;
inline constexpr int kCmdTanksOpen = 32778;
inline constexpr int kCmdTanksExtract = 32779;
inline constexpr int kCmdTanksRebuild = 32780;
inline constexpr int kCmdFxOpen = 32781;
inline constexpr int kCmdFxExtract = 32782;
inline constexpr int kCmdFxRebuild = 32783;
inline constexpr int kCmdGadgetOpen = 32785;
inline constexpr int kCmdGadgetExtract = 32786;
inline constexpr int kCmdGadgetRebuild = 32787;
inline constexpr int kCmdSpriteOpen = 32789;
inline constexpr int kCmdSpriteExtract = 32790;
inline constexpr int kCmdSpriteRebuild = 32791;
inline constexpr int kCmdPixOpen = 32792;
inline constexpr int kCmdPixExtract = 32793;
inline constexpr int kCmdPixRebuild = 32794;
inline constexpr int kCmdSfxOpen = 32795;
inline constexpr int kCmdSfxExtract = 32796;
inline constexpr int kCmdSfxRebuild = 32797;

// Menu item states, as the window system combines them: greyed is drawn grey, disabled
// can't be chosen.
inline constexpr unsigned kMenuEnabled = 0;
inline constexpr unsigned kMenuGrayed = 1;
inline constexpr unsigned kMenuDisabled = 2;

// The File menu; the six family menus follow it, described with the families.
inline constexpr const wchar_t* kFileMenuTitle = L"&File";
inline constexpr const wchar_t* kFileExitText = L"E&xit";

}  // namespace tarnwick
