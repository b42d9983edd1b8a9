/*
 * Builds the menus as tables of text, command number and starting state, made afresh on each call.
 * The Work menu's table also feeds the member menu, so an item added there appears in both unless
 * it is checkable.
 */
#include "dialog/menu_bar.h"

#include "commands/family.h"
#include "commands/menu_commands.h"

namespace tarnwick {

std::vector<MenuPopupLayout> MenuBarLayout() {
    std::vector<MenuPopupLayout> popups = {{kFileMenuTitle, {{kFileExitText, kCmdFileExit, kMenuEnabled}}}};
    for (const Family& family : Families()) {
        // Open starts enabled for each family; the family itself gives the starting states of the
        // other two.
        popups.push_back({family.menuTitle,
                          {{family.openText, family.openCommand, kMenuEnabled},
                           {family.extractText, family.extractCommand, family.initialExtractState},
                           {family.rebuildText, family.rebuildCommand, family.initialRebuildState}}});
    }
    return popups;
}

MenuPopupLayout WorkMenuLayout() {
    return {L"&Work",
            {{L"Extract &To...", kCmdWorkExtractTo, kMenuDisabled | kMenuGrayed},
             {L"Extract &Selected", kCmdWorkExtractSelected, kMenuDisabled | kMenuGrayed},
             {L"Rebuild &From...", kCmdWorkRebuildFrom, kMenuDisabled | kMenuGrayed},
             {L"Rebuild on Sa&ve", kCmdWorkRebuildOnSave, kMenuDisabled | kMenuGrayed, true}}};
}

std::vector<MenuItemLayout> MemberMenuLayout() {
    std::vector<MenuItemLayout> items = {{L"&Edit", kCmdMemberEdit, kMenuEnabled},
                                         {L"E&xtract This Member...", kCmdMemberExtract, kMenuEnabled},
                                         {L"&Replace Member...", kCmdMemberReplace, kMenuEnabled},
                                         {L"&Verify", kCmdMemberVerify, kMenuEnabled}};
    for (const MenuItemLayout& item : WorkMenuLayout().items) {
        // The Work items start disabled and grayed, so their state is replaced here, not copied.
        // The checkable one is skipped, which makes four items plus three, seven in all.
        if (!item.checkable) items.push_back({item.text, item.command, kMenuEnabled});
    }
    return items;
}

}  // namespace tarnwick
