// Window classes: registration under a module (the system's classes under
// none), the look-up by name that CreateWindow makes, and the class queries.
// A class is found case-blind, the module's own before the system's.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

// Held by pointer so that a class keeps its address while the vector grows; windows store that
// address in cls.
std::vector<std::unique_ptr<WndClass>> classes;

constexpr ATOM atom_base = 0xC000;

} // namespace

// The module's own class wins at once. Failing that comes a system class, and last the first match
// registered by some other module.
WndClass *find_class(LPCSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    Instance *inst = instance_of(instance);
    const RESOURCETABLE *module = inst ? inst->module : nullptr;
    WndClass *system = nullptr, *any = nullptr;
    for (auto &c : classes) {
        if (strcasecmp(c->name.c_str(), name) != 0)
            continue;
        // Without a known instance module is null, so no class counts as the caller's own.
        if (module && c->module == module)
            return c.get();
        if (!c->module)
            system = c.get();
        else if (!any)
            any = c.get();
    }
    return system ? system : any;
}

ATOM RegisterClass(const WNDCLASS *wc)
{
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    Instance *inst = instance_of(wc->hInstance);
    const RESOURCETABLE *module = inst ? inst->module : nullptr;
    // Names clash only within one module. A program may therefore register its own "button" and
    // find it before the system's.
    for (auto &c : classes)
        if (c->module == module && strcasecmp(c->name.c_str(), wc->lpszClassName) == 0)
            return 0;
    auto c = std::make_unique<WndClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = proc_token(wc->lpfnWndProc, 0);
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // Values below 0x10000 are integer resource names, not addresses, and cannot be copied as
    // text.
    if (wc->lpszMenuName && (uintptr_t)wc->lpszMenuName >= 0x10000)
        c->menu_name = wc->lpszMenuName;
    c->instance = wc->hInstance;
    c->module = module;
    classes.push_back(std::move(c));
    return (ATOM)(atom_base + classes.size() - 1);
}

BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance)
{
    Instance *inst = instance_of(instance);
    const RESOURCETABLE *module = inst ? inst->module : nullptr;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if ((*it)->module == module && class_name && strcasecmp((*it)->name.c_str(), class_name) == 0) {
            // Erasing a class in use would leave its windows with a dangling cls.
            if (class_in_use(it->get()))
                return FALSE;
            classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// System classes have a null module and stay. Use is not checked here, so the module's windows
// have to be gone beforehand.
void unregister_module_classes(const RESOURCETABLE *module)
{
    classes.erase(std::remove_if(classes.begin(), classes.end(),
                                 [&](const std::unique_ptr<WndClass> &c) { return c->module && c->module == module; }),
                  classes.end());
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS *wc)
{
    WndClass *c = find_class(class_name, instance);
    if (!c || !wc)
        return FALSE;
    std::memset(wc, 0, sizeof *wc);
    wc->style = c->style;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // Both names point into the class itself and are good only while it stays registered.
    wc->lpszClassName = c->name.c_str();
    wc->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int max_count)
{
    Window *w = window_of(hwnd);
    if (!w || !buffer || max_count <= 0)
        return 0;
    // Leaves room for the final zero: "button" with max_count 4 gives "but" and the answer 3.
    int n = std::min((int)w->cls->name.size(), max_count - 1);
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

void forget_classes()
{
    classes.clear();
}
