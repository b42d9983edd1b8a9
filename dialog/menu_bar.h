#pragma once
#include <vector>

// The menu bar: the File menu, then one menu per family with its Open, Extract and Rebuild,
// each item with its command number and its state when the program starts. The Qt window
// builds its menus from this; the Win32 window's resource script holds the same.
namespace tarnwick {

struct MenuItemLayout {
    const wchar_t* text;
    int command;
    unsigned initialState;
    bool checkable = false;  // an item that is on or off
};

struct MenuPopupLayout {
    const wchar_t* title;
    std::vector<MenuItemLayout> items;
};

// The seven menus in order.
std::vector<MenuPopupLayout> MenuBarLayout();

// The Work menu, which the windows put after the seven: where the loose files of the open
// packed file go and come from (its work folder), an extract of the selected members, and
// whether a change of its loose files that settles rebuilds it by itself.
// Its items are enabled while a file is listed.
MenuPopupLayout WorkMenuLayout();

// The list box's context menu: the member under the pointer opened in its own program, taken out or put in alone, the
// open file checked, then the Work menu's items. Its items are enabled while a file is listed.
std::vector<MenuItemLayout> MemberMenuLayout();

}  // namespace tarnwick
