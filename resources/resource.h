#pragma once

// Numbers of the dialog's resources and commands. Menu commands are enabled and greyed by
// these numbers.
namespace tarnwick::resource {

inline constexpr int kIconApp = 128;
inline constexpr int kDialogMain = 102;
inline constexpr int kMenuMain = 129;
inline constexpr int kListBox = 1000;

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

// The main dialog's template, in dialog units.
inline constexpr const wchar_t* kDialogCaption = L"Tarnwick";
inline constexpr int kDialogWidthDlu = 571;
inline constexpr int kDialogHeightDlu = 327;
inline constexpr int kListLeftDlu = 7;
inline constexpr int kListTopDlu = 7;
inline constexpr int kListWidthDlu = 128;
inline constexpr int kListHeightDlu = 314;

// The File menu; the six family menus follow it, described with the families.
inline constexpr const wchar_t* kFileMenuTitle = L"&File";
inline constexpr const wchar_t* kFileExitText = L"E&xit";

}  // namespace tarnwick::resource
