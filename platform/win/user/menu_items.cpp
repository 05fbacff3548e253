// Menu handles and their items: menus built from the programs' menu
// tables, the items' check marks and enabled state, and the mnemonic marks
// of an item's text. How a menu is shown and tracked is menu.cpp's.
#include <cctype>
#include <memory>
#include <string>

#include "platform/win/user/handles.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/menu_items.h"
#include "platform/win/user/user_internal.h"

namespace {

// 256 menus at a time, handles from 0xA100 to 0xBFFF.
HandleTable<Menu, 0xA000, 8, 5> menus;

} // namespace

Menu *menu_of(HMENU h)
{
    return menus.get(h);
}

HMENU menu_build(const MENUITEMDEF *items)
{
    auto owned = std::make_unique<Menu>();
    Menu *m = owned.get();
    HMENU h = menus.add(std::move(owned));
    if (!h)
        return 0;
    for (const MENUITEMDEF *d = items; d && (d->text || d->flags); d++) {
        Item it;
        it.text = d->text ? d->text : "";
        it.id = d->id;
        it.flags = d->flags;
        if ((d->flags & MF_POPUP) && d->popup)
            it.popup = menu_build(d->popup);
        m->items.push_back(it);
    }
    return h;
}

void forget_menus()
{
    menus.clear();
}

char text_mnemonic(const std::string &text)
{
    for (size_t i = 0; i + 1 < text.size(); i++) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                i++;
                continue;
            }
            return (char)std::toupper((unsigned char)text[i + 1]);
        }
    }
    return 0;
}

std::string menu_plain_text(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '&' && i + 1 < text.size())
            i++;
        out += text[i];
    }
    return out;
}

HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    const MENUDEF *def = resource_menu(instance, name);
    return def ? menu_build(def->items) : 0;
}

BOOL DestroyMenu(HMENU menu)
{
    Menu *m = menu_of(menu);
    if (!m)
        return FALSE;
    std::vector<Item> items = m->items;
    menus.remove(menu);
    for (const Item &it : items)
        if (it.popup)
            DestroyMenu(it.popup);
    return TRUE;
}

namespace {

// The item of menu (or of one of its popups) that id names by command, or by
// position in menu itself with MF_BYPOSITION; null for none.
Item *find_item(HMENU menu, UINT id, UINT flags)
{
    Menu *m = menu_of(menu);
    if (!m)
        return nullptr;
    for (size_t i = 0; i < m->items.size(); i++) {
        Item &it = m->items[i];
        if ((flags & MF_BYPOSITION) ? i == id : it.id == id && !(it.flags & MF_POPUP))
            return &it;
        if (it.popup && !(flags & MF_BYPOSITION))
            if (Item *inner = find_item(it.popup, id, flags))
                return inner;
    }
    return nullptr;
}

} // namespace

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags)
{
    Item *it = find_item(menu, id, flags);
    if (!it)
        return (DWORD)-1;
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~(UINT)MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    Item *it = find_item(menu, id, flags);
    return it ? it->flags : (UINT)-1;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    Item *it = find_item(menu, id, flags);
    if (!it)
        return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}
