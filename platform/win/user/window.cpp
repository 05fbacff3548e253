// Windows and their classes: registration, creation and destruction, the
// parent-child tree (siblings in creation order, the last created on top),
// rectangles and coordinates, text, the window longs and words, showing
// and moving, and the clipping a window's drawing obeys.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/handles.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

std::vector<std::unique_ptr<WndClass>> classes;
// 2048 windows at a time; a handle comes back after some 63000 windows.
HandleTable<Window, 0, 11, 5> windows;
std::vector<HWND> top_levels; // creation order

constexpr ATOM atom_base = 0xC000;

display::Rect intersect(const display::Rect &a, const display::Rect &b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool empty(const display::Rect &r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

void subtract(std::vector<display::Rect> &rects, const display::Rect &cut)
{
    std::vector<display::Rect> out;
    for (const display::Rect &r : rects) {
        display::Rect i = intersect(r, cut);
        if (empty(i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top)
            out.push_back({r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back({r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back({r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back({i.right, i.top, r.right, i.bottom});
    }
    rects.swap(out);
}

bool dialog_modal_frame(const Window *w)
{
    return w->cls && w->cls->name == DIALOG_CLASS && (w->style & DS_MODALFRAME);
}

// Frame thickness of a style.
int frame_of(const Window *w)
{
    DWORD s = w->style;
    if (s & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((s & WS_CAPTION) == WS_DLGFRAME || dialog_modal_frame(w))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (s & (WS_BORDER | WS_DLGFRAME))
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

void remove_from(std::vector<HWND> &list, HWND h)
{
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

int default_slot = 0;

} // namespace

Window *window_of(HWND hwnd)
{
    return windows.get(hwnd);
}

Window *top_of(Window *w)
{
    while (w && (w->style & WS_CHILD) && w->parent)
        w = window_of(w->parent);
    return w;
}

void client_insets(const Window *w, int *left, int *top, int *right, int *bottom)
{
    int f = frame_of(w);
    *left = *right = *top = *bottom = f;
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        *top += GetSystemMetrics(SM_CYCAPTION);
    *top += menu_bar_height(w);
    if ((w->style & WS_VSCROLL) && w->vscroll.shown)
        *right += GetSystemMetrics(SM_CXVSCROLL);
    if ((w->style & WS_HSCROLL) && w->hscroll.shown)
        *bottom += GetSystemMetrics(SM_CYHSCROLL);
}

display::Rect surface_rect(Window *w)
{
    if (!(w->style & WS_CHILD) || !w->parent)
        return {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    display::Rect pc = surface_client(window_of(w->parent));
    return {pc.left + w->rect.left, pc.top + w->rect.top, pc.left + w->rect.right, pc.top + w->rect.bottom};
}

display::Rect surface_client(Window *w)
{
    display::Rect r = surface_rect(w);
    int l, t, rr, b;
    client_insets(w, &l, &t, &rr, &b);
    display::Rect c{r.left + l, r.top + t, r.right - rr, r.bottom - b};
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

bool really_visible(Window *w)
{
    for (; w; w = (w->style & WS_CHILD) ? window_of(w->parent) : nullptr)
        if (!w->visible)
            return false;
    return true;
}

gdi::Clip visible_clip(Window *w, bool client)
{
    gdi::Clip clip;
    if (!really_visible(w))
        return clip;
    display::Rect area = client ? surface_client(w) : surface_rect(w);
    clip.rects.push_back(area);
    for (Window *c = w; (c->style & WS_CHILD) && c->parent;) {
        Window *p = window_of(c->parent);
        display::Rect pc = surface_client(p);
        for (display::Rect &r : clip.rects)
            r = intersect(r, pc);
        bool above = false;
        for (HWND s : p->children) {
            if (s == c->handle) {
                above = true;
                continue;
            }
            Window *sw = window_of(s);
            if (above && sw && sw->visible)
                subtract(clip.rects, surface_rect(sw));
        }
        c = p;
    }
    if (client && (w->style & WS_CLIPCHILDREN))
        for (HWND ch : w->children) {
            Window *cw = window_of(ch);
            if (cw && cw->visible)
                subtract(clip.rects, surface_rect(cw));
        }
    clip.rects.erase(std::remove_if(clip.rects.begin(), clip.rects.end(), empty), clip.rects.end());
    return clip;
}

HWND window_from_surface_point(Window *top, int x, int y)
{
    Window *w = top;
    for (;;) {
        display::Rect c = surface_client(w);
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom)
            return w->handle;
        Window *hit = nullptr;
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Window *cw = window_of(*it);
            if (!cw || !cw->visible)
                continue;
            display::Rect r = surface_rect(cw);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                hit = cw;
                break;
            }
        }
        if (!hit)
            return w->handle;
        w = hit;
    }
}

void surface_fit(Window *w)
{
    int width = std::max(1, w->rect.right - w->rect.left), height = std::max(1, w->rect.bottom - w->rect.top);
    if (!w->surface)
        w->surface = std::make_unique<display::Surface>();
    if (w->surface->width == width && w->surface->height == height)
        return;
    w->pixels.assign((size_t)width * height, 0xC0C0C0);
    w->surface->width = width;
    w->surface->height = height;
    w->surface->pixels = w->pixels.data();
    if (w->display_id)
        the_display()->surface_changed(w->display_id, w->surface.get(), w->rect.left, w->rect.top);
}

// ---- classes ----------------------------------------------------------------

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
            bool in_use = false;
            windows.each([&](const Window *w) { in_use = in_use || w->cls == it->get(); });
            if (in_use)
                return FALSE;
            classes.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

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
    wc->lpszClassName = c->name.c_str();
    wc->lpszMenuName = c->menu_name.empty() ? nullptr : c->menu_name.c_str();
    return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int max_count)
{
    Window *w = window_of(hwnd);
    if (!w || !buffer || max_count <= 0)
        return 0;
    int n = std::min((int)w->cls->name.size(), max_count - 1);
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

// ---- creation and destruction ---------------------------------------------

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu_or_id, HINSTANCE instance, void *param)
{
    system_init();
    WndClass *cls = find_class(class_name, instance);
    if (!cls)
        return 0;
    bool child = style & WS_CHILD;
    bool placed = true;
    Window *pw = parent ? window_of(parent) : nullptr;
    if (child && !pw)
        return 0;
    auto owned = std::make_unique<Window>();
    Window *w = owned.get();
    HWND h = windows.add(std::move(owned));
    if (!h)
        return 0;
    w->handle = h;
    w->cls = cls;
    w->style = style;
    w->proc = cls->proc;
    w->instance = instance;
    w->task = current_task() ? current_task() : pw ? pw->task : nullptr;
    w->text = window_name ? window_name : "";
    if (child) {
        w->parent = parent;
        w->id = menu_or_id;
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    } else {
        Window *ow = pw ? top_of(pw) : nullptr;
        w->owner = ow ? ow->handle : 0;
        w->menu = menu_or_id;
        if (!w->menu && !cls->menu_name.empty())
            w->menu = LoadMenu(cls->instance, cls->menu_name.c_str());
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        placed = x != CW_USEDEFAULT;
        if (x == CW_USEDEFAULT) {
            x = 16 + 24 * (default_slot % 6);
            y = 16 + 24 * (default_slot % 6);
            default_slot++;
        }
        if (width == CW_USEDEFAULT) {
            width = sw * 3 / 4;
            height = sh * 3 / 4;
        }
    }
    SetRect(&w->rect, x, y, x + width, y + height);
    if (child)
        pw->children.push_back(h);
    else
        top_levels.push_back(h);
    if (!child) {
        surface_fit(w);
        w->display_id = the_display()->create_surface(w->surface.get(), x, y, w->text.c_str(),
                                                      (style & WS_CAPTION) == WS_CAPTION);
        tell_desktop(w, placed);
    }

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu_or_id;
    cs.hwndParent = parent;
    cs.x = (int16_t)x;
    cs.y = (int16_t)y;
    cs.cx = (int16_t)width;
    cs.cy = (int16_t)height;
    cs.style = (LONG)style;
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    // From here on every message may destroy the window: it is looked up
    // again after each.
    if (!send_pointer(w, WM_NCCREATE, 0, &cs) || !(w = window_of(h)) || send_pointer(w, WM_CREATE, 0, &cs) == -1) {
        if (IsWindow(h))
            DestroyWindow(h);
        return 0;
    }
    if (!(w = window_of(h)))
        return 0;
    w->created = true;
    RECT rc;
    GetClientRect(h, &rc);
    send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
    if ((w = window_of(h)))
        send(w, WM_MOVE, 0, MAKELONG(w->rect.left, w->rect.top));
    if ((w = window_of(h)) && (style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        ShowWindow(h, SW_SHOW);
    }
    return IsWindow(h) ? h : 0;
}

namespace {

void send_destroy(Window *w)
{
    HWND h = w->handle;
    send(w, WM_DESTROY, 0, 0);
    if (!(w = window_of(h)))
        return;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window *kw = window_of(k)) {
            kw->destroying = true;
            send_destroy(kw);
        }
}

void free_window(Window *w)
{
    HWND h = w->handle;
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window *kw = window_of(k))
            free_window(kw);
    if (!(w = window_of(h)))
        return;
    send(w, WM_NCDESTROY, 0, 0);
    if (!(w = window_of(h)))
        return;
    clear_update(w);
    forget_contexts(w);
    if (w->task && w->update)
        w->task->paint_pending--;
    if (Window *p = w->parent ? window_of(w->parent) : nullptr)
        remove_from(p->children, w->handle);
    remove_from(top_levels, w->handle);
    if (w->display_id)
        the_display()->destroy_surface(w->display_id);
    if (w->menu && !(w->style & WS_CHILD))
        DestroyMenu(w->menu);
    windows.remove(w->handle);
}

} // namespace

BOOL DestroyWindow(HWND hwnd)
{
    Window *w = window_of(hwnd);
    if (!w || w->destroying)
        return FALSE;
    bool child = w->style & WS_CHILD;
    if (!child) {
        std::vector<HWND> owned;
        for (HWND t : top_levels)
            if (Window *tw = window_of(t); tw && tw->owner == hwnd)
                owned.push_back(t);
        for (HWND o : owned)
            DestroyWindow(o);
        // The owned windows' procedures may have destroyed this one.
        if (!(w = window_of(hwnd)) || w->destroying)
            return FALSE;
    }
    w->destroying = true;
    if (w->visible) {
        if (child) {
            w->visible = false;
            RECT r = w->rect;
            invalidate_uncovered(window_of(w->parent), &r, hwnd);
        } else {
            ShowWindow(hwnd, SW_HIDE);
        }
    }
    if ((w = window_of(hwnd)))
        focus_forget(w);
    if ((w = window_of(hwnd)))
        send_destroy(w);
    if ((w = window_of(hwnd)))
        free_window(w);
    return TRUE;
}

void destroy_task_windows(Task *task)
{
    std::vector<HWND> mine;
    for (HWND t : top_levels)
        if (Window *tw = window_of(t); tw && tw->task == task)
            mine.push_back(t);
    for (HWND t : mine)
        if (IsWindow(t))
            DestroyWindow(t);
}

void forget_all_windows()
{
    windows.clear();
    top_levels.clear();
    default_slot = 0;
    classes.clear();
}

BOOL IsWindow(HWND hwnd)
{
    return window_of(hwnd) != nullptr;
}

// ---- showing, moving, rectangles -----------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd_show)
{
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    bool was = w->visible;
    bool show = cmd_show != SW_HIDE;
    if (show == was) {
        if (show && !(w->style & WS_CHILD) && cmd_show != SW_SHOWNA && cmd_show != SW_SHOWNOACTIVATE &&
            cmd_show != SW_SHOWMINNOACTIVE)
            activate(w, WA_ACTIVE);
        return was;
    }
    send(w, WM_SHOWWINDOW, show, 0);
    if (!(w = window_of(hwnd)))
        return was;
    w->visible = show;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    bool child = w->style & WS_CHILD;
    if (show) {
        w->frame = true;
        invalidate(w, nullptr, true);
        if (!child) {
            the_display()->show(w->display_id, true);
            // A window activated while hidden (a focus set at WM_CREATE)
            // takes the desktop's keyboard focus now that it can.
            if (cmd_show != SW_SHOWNA && cmd_show != SW_SHOWNOACTIVATE && cmd_show != SW_SHOWMINNOACTIVE) {
                if (active_window() == hwnd)
                    the_display()->raise_and_focus(w->display_id);
                else
                    activate(w, WA_ACTIVE);
            }
        }
    } else {
        clear_update(w);
        if (child) {
            RECT r = w->rect;
            invalidate_uncovered(window_of(w->parent), &r, hwnd);
            focus_forget(w);
        } else {
            the_display()->show(w->display_id, false);
            focus_forget(w);
        }
    }
    return was;
}

BOOL IsIconic(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && really_visible(w);
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    RECT old = w->rect;
    if (flags & SWP_NOMOVE) {
        x = old.left;
        y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = old.right - old.left;
        cy = old.bottom - old.top;
    }
    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;
    SetRect(&w->rect, x, y, x + cx, y + cy);
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = old.right - old.left != cx || old.bottom - old.top != cy;
    bool child = w->style & WS_CHILD;
    if (!child && sized)
        surface_fit(w);
    if (!child && (moved || sized))
        the_display()->surface_changed(w->display_id, w->surface.get(), w->rect.left, w->rect.top);
    if ((moved || sized) && w->visible && !(flags & SWP_NOREDRAW)) {
        if (child)
            invalidate_uncovered(window_of(w->parent), &old, hwnd);
        w->frame = true;
        invalidate(w, nullptr, true);
    }
    if (sized) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
    }
    if (moved && (w = window_of(hwnd)))
        send(w, WM_MOVE, 0, MAKELONG(w->rect.left, w->rect.top));
    if (IsWindow(hwnd) && (flags & SWP_SHOWWINDOW))
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (IsWindow(hwnd) && (flags & SWP_HIDEWINDOW))
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// The screen position of the window's top-left corner.
POINT screen_origin(Window *w)
{
    Window *top = top_of(w);
    display::Rect r = surface_rect(w);
    POINT p;
    p.x = (int16_t)(top->rect.left + r.left);
    p.y = (int16_t)(top->rect.top + r.top);
    return p;
}

POINT client_origin(Window *w)
{
    Window *top = top_of(w);
    display::Rect c = surface_client(w);
    POINT p;
    p.x = (int16_t)(top->rect.left + c.left);
    p.y = (int16_t)(top->rect.top + c.top);
    return p;
}

} // namespace

void GetWindowRect(HWND hwnd, RECT *rect)
{
    Window *w = window_of(hwnd);
    if (!w || !rect)
        return;
    POINT p = screen_origin(w);
    SetRect(rect, p.x, p.y, p.x + w->rect.right - w->rect.left, p.y + w->rect.bottom - w->rect.top);
}

void GetClientRect(HWND hwnd, RECT *rect)
{
    Window *w = window_of(hwnd);
    if (!w || !rect)
        return;
    display::Rect c = surface_client(w);
    SetRect(rect, 0, 0, c.right - c.left, c.bottom - c.top);
}

void ClientToScreen(HWND hwnd, POINT *point)
{
    Window *w = window_of(hwnd);
    if (!w || !point)
        return;
    POINT o = client_origin(w);
    point->x = (int16_t)(point->x + o.x);
    point->y = (int16_t)(point->y + o.y);
}

void ScreenToClient(HWND hwnd, POINT *point)
{
    Window *w = window_of(hwnd);
    if (!w || !point)
        return;
    POINT o = client_origin(w);
    point->x = (int16_t)(point->x - o.x);
    point->y = (int16_t)(point->y - o.y);
}

HWND WindowFromPoint(POINT point)
{
    for (auto it = top_levels.rbegin(); it != top_levels.rend(); ++it) {
        Window *t = window_of(*it);
        if (t && t->visible && point.x >= t->rect.left && point.x < t->rect.right && point.y >= t->rect.top &&
            point.y < t->rect.bottom)
            return window_from_surface_point(t, point.x - t->rect.left, point.y - t->rect.top);
    }
    return 0;
}

HWND GetParent(HWND hwnd)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER)
        return (w->style & WS_CHILD) ? 0 : w->owner;
    const std::vector<HWND> *list = &top_levels;
    if ((w->style & WS_CHILD) && w->parent)
        list = &window_of(w->parent)->children;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return it + 1 < list->end() ? *(it + 1) : 0;
    case GW_HWNDPREV:
        return it > list->begin() ? *(it - 1) : 0;
    }
    return 0;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    Window *w = window_of(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = window_of(w->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    bool was_disabled = !w->enabled;
    if (w->enabled == (enable != 0))
        return was_disabled;
    w->enabled = enable != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable) {
        HWND f = GetFocus();
        if (f && (f == hwnd || IsChild(hwnd, f)))
            SetFocus(0);
        if (!(w = window_of(hwnd)))
            return was_disabled;
    }
    send(w, WM_ENABLE, enable != 0, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && w->enabled;
}

// ---- text, longs and words ---------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text)
{
    SendMessage(hwnd, WM_SETTEXT, 0, (const void *)(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int max_count)
{
    if (!buffer || max_count <= 0)
        return 0;
    buffer[0] = 0;
    return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)max_count, (void *)buffer);
}

int GetWindowTextLength(HWND hwnd)
{
    return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

LONG GetWindowLong(HWND hwnd, int index)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC:
        return (LONG)w->proc;
    case GWL_STYLE:
        return (LONG)w->style;
    case DWL_MSGRESULT:
        return w->dialog_result;
    }
    return 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        w->proc = (FARPROC)value;
        break;
    case GWL_STYLE:
        w->style = (DWORD)value;
        break;
    case DWL_MSGRESULT:
        w->dialog_result = value;
        break;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_ID:
        return w->id;
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return GetParent(hwnd);
    }
    return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    if (index == GWW_ID)
        w->id = value;
    else if (index == GWW_HINSTANCE)
        w->instance = value;
    return old;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window *w = window_of(dialog);
    if (!w)
        return 0;
    for (HWND c : w->children)
        if (Window *cw = window_of(c); cw && cw->id == (WORD)id)
            return c;
    return 0;
}

void *control_state(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w ? w->state : nullptr;
}

void set_control_state(HWND hwnd, void *state)
{
    if (Window *w = window_of(hwnd))
        w->state = state;
}

const std::vector<HWND> &top_level_windows()
{
    return top_levels;
}
