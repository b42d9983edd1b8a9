#pragma once

// The numbers of the program's resources: the main dialog's template, its menu, its icon,
// the list box and the menu commands. Both windows and the resource script of the Windows
// build take them from here; the command numbers are what menu items are enabled and greyed by.
#define IDD_TARNWICK_DIALOG 102
#define IDI_TARNWICK 128
#define IDR_MAINMENU 129
#define IDC_LIST 1000
// The filter field over the list.
#define IDC_FILTER 1002

#define ID_FILE_EXIT 32774
#define ID_TANKS_OPEN 32778
#define ID_TANKS_EXTRACT 32779
#define ID_TANKS_REBUILD 32780
#define ID_FX_OPEN 32781
#define ID_FX_EXTRACT 32782
#define ID_FX_REBUILD 32783
#define ID_GADGET_OPEN 32785
#define ID_GADGET_EXTRACT 32786
#define ID_GADGET_REBUILD 32787
#define ID_SPRITE_OPEN 32789
#define ID_SPRITE_EXTRACT 32790
#define ID_SPRITE_REBUILD 32791
#define ID_PIX_OPEN 32792
#define ID_PIX_EXTRACT 32793
#define ID_PIX_REBUILD 32794
#define ID_SFX_OPEN 32795
#define ID_SFX_EXTRACT 32796
#define ID_SFX_REBUILD 32797
// The list box's context menu.
#define ID_MEMBER_EXTRACT 32800
#define ID_MEMBER_REPLACE 32801
#define ID_MEMBER_VERIFY 32802
#define ID_MEMBER_EDIT 32803
// The Work menu, after the family menus, and the same items in the list box's context menu.
#define ID_WORK_EXTRACT_TO 32810
#define ID_WORK_EXTRACT_SELECTED 32811
#define ID_WORK_REBUILD_FROM 32812
#define ID_WORK_REBUILD_ON_SAVE 32813

// The template's size and the list box's place, in dialog units.
#define TARNWICK_DIALOG_WIDTH_DLU 571
#define TARNWICK_DIALOG_HEIGHT_DLU 327
#define TARNWICK_LIST_LEFT_DLU 7
#define TARNWICK_LIST_TOP_DLU 7
#define TARNWICK_LIST_WIDTH_DLU 128
#define TARNWICK_LIST_HEIGHT_DLU 314

#ifndef RC_INVOKED
namespace tarnwick::resource {

inline constexpr int kListBox = IDC_LIST;

inline constexpr int kDialogWidthDlu = TARNWICK_DIALOG_WIDTH_DLU;
inline constexpr int kDialogHeightDlu = TARNWICK_DIALOG_HEIGHT_DLU;
inline constexpr int kListLeftDlu = TARNWICK_LIST_LEFT_DLU;
inline constexpr int kListTopDlu = TARNWICK_LIST_TOP_DLU;
inline constexpr int kListWidthDlu = TARNWICK_LIST_WIDTH_DLU;
inline constexpr int kListHeightDlu = TARNWICK_LIST_HEIGHT_DLU;

}  // namespace tarnwick::resource
#endif
