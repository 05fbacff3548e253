// The menus behind the menu handles, shared by the two files of menus:
// menu_items.cpp keeps the handles and the items' state, menu.cpp shows
// them as a window's bar and its popups. Nothing else includes this.
#pragma once

#include <string>
#include <vector>

#include "platform/win/win16.h"

struct Item {
    std::string text;
    UINT id = 0;
    UINT flags = 0;
    HMENU popup = 0;
};

struct Menu {
    std::vector<Item> items;
};

// The menu a handle names; null once it is destroyed or never was.
Menu *menu_of(HMENU h);
// A new menu from a menu table, its popups made as menus of their own; 0
// when the handles are used up.
HMENU menu_build(const MENUITEMDEF *items);
// Frees every menu, for the layer's reset.
void forget_menus();
