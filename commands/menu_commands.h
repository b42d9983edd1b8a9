#pragma once

#include "resources/resource.h"

// The menu's command numbers and item states. Both front ends and the family table use them;
// menu items are enabled and greyed by these numbers.
namespace tarnwick {

inline constexpr int kCmdFileExit = ID_FILE_EXIT;
inline constexpr int kCmdTanksOpen = ID_TANKS_OPEN;
inline constexpr int kCmdTanksExtract = ID_TANKS_EXTRACT;
inline constexpr int kCmdTanksRebuild = ID_TANKS_REBUILD;
inline constexpr int kCmdFxOpen = ID_FX_OPEN;
inline constexpr int kCmdFxExtract = ID_FX_EXTRACT;
inline constexpr int kCmdFxRebuild = ID_FX_REBUILD;
inline constexpr int kCmdGadgetOpen = ID_GADGET_OPEN;
inline constexpr int kCmdGadgetExtract = ID_GADGET_EXTRACT;
inline constexpr int kCmdGadgetRebuild = ID_GADGET_REBUILD;
inline constexpr int kCmdSpriteOpen = ID_SPRITE_OPEN;
inline constexpr int kCmdSpriteExtract = ID_SPRITE_EXTRACT;
inline constexpr int kCmdSpriteRebuild = ID_SPRITE_REBUILD;
inline constexpr int kCmdPixOpen = ID_PIX_OPEN;
inline constexpr int kCmdPixExtract = ID_PIX_EXTRACT;
inline constexpr int kCmdPixRebuild = ID_PIX_REBUILD;
inline constexpr int kCmdSfxOpen = ID_SFX_OPEN;
inline constexpr int kCmdSfxExtract = ID_SFX_EXTRACT;
inline constexpr int kCmdSfxRebuild = ID_SFX_REBUILD;
inline constexpr int kCmdMemberExtract = ID_MEMBER_EXTRACT;
inline constexpr int kCmdMemberReplace = ID_MEMBER_REPLACE;
inline constexpr int kCmdMemberVerify = ID_MEMBER_VERIFY;
inline constexpr int kCmdMemberEdit = ID_MEMBER_EDIT;
inline constexpr int kCmdWorkExtractTo = ID_WORK_EXTRACT_TO;
inline constexpr int kCmdWorkExtractSelected = ID_WORK_EXTRACT_SELECTED;
inline constexpr int kCmdWorkRebuildFrom = ID_WORK_REBUILD_FROM;
inline constexpr int kCmdWorkRebuildOnSave = ID_WORK_REBUILD_ON_SAVE;

// Menu item states, with the window system's own values: greyed is drawn grey, disabled
// can't be chosen.
inline constexpr unsigned kMenuEnabled = 0;
inline constexpr unsigned kMenuGrayed = 1;
inline constexpr unsigned kMenuDisabled = 2;
// Combined with the others: a checkable item drawn checked.
inline constexpr unsigned kMenuChecked = 8;

// The File menu; the six family menus follow it, described with the families.
inline constexpr const wchar_t* kFileMenuTitle = L"&File";
inline constexpr const wchar_t* kFileExitText = L"E&xit";

}  // namespace tarnwick
