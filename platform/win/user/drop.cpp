// Files dropped from the desktop, as the shell library of the system gives
// them to a program: a window that called DragAcceptFiles gets WM_DROPFILES
// with a drop handle, asks it for the files (host paths, as a file manager
// names them) and the point, and frees it with DragFinish. The drop goes to
// the window under the point that takes files, else to its nearest
// ancestor that does.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win/user/user_internal.h"

namespace {

struct DropRecord {
    std::vector<std::string> files;
    POINT point{};  // in the client area of the window it went to
    bool in_client = false;
};

std::map<HDROP, DropRecord> drops;
HDROP last_drop = 0;

HDROP new_drop()
{
    // Never 0, and never one still held.
    do
        last_drop = (HDROP)(last_drop + 1);
    while (last_drop == 0 || drops.count(last_drop));
    return last_drop;
}

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    Window *w = window_of(hwnd);
    if (!w)
        return;
    w->accepts_files = accept != FALSE;
    Window *top = top_of(w);
    if (top->display_id && (top == w || accept))
        the_display()->accept_drops(top->display_id, accept != FALSE);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    auto it = drops.find(drop);
    if (it == drops.end())
        return 0;
    const std::vector<std::string> &files = it->second.files;
    if (index == 0xFFFF)
        return (UINT)files.size();
    if (index >= files.size())
        return 0;
    const std::string &file = files[index];
    if (!buffer)
        return (UINT)file.size();
    if (size == 0)
        return 0;
    size_t n = std::min(file.size(), (size_t)size - 1);
    std::memcpy(buffer, file.data(), n);
    buffer[n] = '\0';
    return (UINT)n;
}

BOOL DragQueryPoint(HDROP drop, POINT *point)
{
    auto it = drops.find(drop);
    if (it == drops.end() || !point)
        return FALSE;
    *point = it->second.point;
    return it->second.in_client;
}

void DragFinish(HDROP drop)
{
    drops.erase(drop);
}

void files_dropped(Window *top, const display::Event &e)
{
    // A point on the frame or the caption is the top-level window's.
    Window *w = window_of(window_from_surface_point(top, e.x, e.y));
    if (!w)
        w = top;
    while (w && !w->accepts_files)
        w = w->parent ? window_of(w->parent) : nullptr;
    if (!w || e.files.empty())
        return;
    DropRecord record;
    record.files = e.files;
    POINT at{(int16_t)(top->rect.left + e.x), (int16_t)(top->rect.top + e.y)};
    ScreenToClient(w->handle, &at);
    RECT client;
    GetClientRect(w->handle, &client);
    record.point = at;
    record.in_client = PtInRect(&client, at);
    HDROP drop = new_drop();
    drops[drop] = record;
    if (!PostMessage(w->handle, WM_DROPFILES, (WPARAM)drop, 0L))
        drops.erase(drop);
}

void drops_reset()
{
    drops.clear();
    last_drop = 0;
}
