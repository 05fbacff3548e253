// GDI objects: the stock pens, brushes and fonts and those a program
// creates, by handle; selecting them into a context; the system colours.
#include "platform/win/gdi/objects.h"

namespace gdi {

namespace {

// Every pen, brush and font lives in this one vector, and a handle is its index plus object_base.
// The first stock_count slots belong to the stock, which init_stock fills on first use; created
// objects follow them. Contexts hold handles, not pointers, and object() looks a handle up at each
// use, so a deleted object is simply no longer found. A pointer from object() holds only until the
// vector grows or is cleared. GetSysColor stands apart, with a fixed table of its own.
std::vector<Object> objects; // index = handle - object_base

} // namespace

void init_stock()
{
    // A filled table marks the work as done, so after objects_reset the next call builds the stock
    // again.
    if (!objects.empty())
        return;
    // Fifteen of the 17 slots are assigned below; the others keep Kind::none, and both object()
    // and GetStockObject refuse them.
    objects.resize(stock_count);
    auto brush = [](int i, COLORREF c, int null) { objects[i] = Object{Kind::brush, c, null, FontKind::system, true}; };
    auto pen = [](int i, COLORREF c, int style) { objects[i] = Object{Kind::pen, c, style, FontKind::system, true}; };
    auto font = [](int i, FontKind f) { objects[i] = Object{Kind::font, 0, 0, f, true}; };
    brush(WHITE_BRUSH, RGB(255, 255, 255), 0);
    brush(LTGRAY_BRUSH, RGB(192, 192, 192), 0);
    brush(GRAY_BRUSH, RGB(128, 128, 128), 0);
    brush(DKGRAY_BRUSH, RGB(64, 64, 64), 0);
    brush(BLACK_BRUSH, RGB(0, 0, 0), 0);
    brush(NULL_BRUSH, 0, 1);
    pen(WHITE_PEN, RGB(255, 255, 255), PS_SOLID);
    pen(BLACK_PEN, RGB(0, 0, 0), PS_SOLID);
    pen(NULL_PEN, 0, PS_NULL);
    font(OEM_FIXED_FONT, FontKind::fixed);
    font(ANSI_FIXED_FONT, FontKind::fixed);
    font(ANSI_VAR_FONT, FontKind::system);
    font(SYSTEM_FONT, FontKind::system);
    font(DEVICE_DEFAULT_FONT, FontKind::system);
    font(SYSTEM_FIXED_FONT, FontKind::fixed);
}

Object *object(HGDIOBJ h)
{
    init_stock();
    // Handle 0 falls below object_base, so an unset handle gives null. The stock takes 0x1000 to
    // 0x1010, and the first created object gets 0x1011.
    if (h < object_base || h - object_base >= (int)objects.size())
        return nullptr;
    Object *o = &objects[h - object_base];
    return o->kind == Kind::none ? nullptr : o;
}

HGDIOBJ new_object(const Object &o)
{
    init_stock();
    // Freed slots are used again before the table grows, so the number of a deleted handle can
    // later name another object.
    for (size_t i = stock_count; i < objects.size(); i++) {
        if (objects[i].kind == Kind::none) {
            objects[i] = o;
            return (HGDIOBJ)(object_base + i);
        }
    }
    // At 0x1000 entries the last handle is 0x1FFF, just below dc_base, which keeps object handles
    // apart from those of contexts.
    if (objects.size() >= 0x1000)
        return 0;
    objects.push_back(o);
    return (HGDIOBJ)(object_base + objects.size() - 1);
}

void objects_reset()
{
    objects.clear();
}

Font *font_of(Context *dc)
{
    Object *o = object(dc->font);
    // A context with no font selected, or with one since deleted, falls back to the system font.
    return Font::get(o ? o->font : FontKind::system);
}

void font_metrics(int stock_font, TEXTMETRIC *metrics)
{
    init_stock();
    Object *o = object((HGDIOBJ)(object_base + stock_font));
    *metrics = Font::get(o && o->kind == Kind::font ? o->font : FontKind::system)->metrics();
}

} // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int which)
{
    init_stock();
    if (which < 0 || which >= stock_count || objects[which].kind == Kind::none)
        return 0;
    return (HGDIOBJ)(object_base + which);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    Context *dc = context(hdc);
    Object *o = object(h);
    if (!dc || !o)
        return 0;
    HGDIOBJ old = 0;
    // The object's kind decides which of the context's three handles is replaced; the earlier one
    // is answered so that the caller can select it back.
    switch (o->kind) {
    case Kind::brush:
        old = dc->brush;
        dc->brush = h;
        break;
    case Kind::pen:
        old = dc->pen;
        dc->pen = h;
        break;
    case Kind::font:
        old = dc->font;
        dc->font = h;
        break;
    case Kind::none:
        break;
    }
    return old;
}

BOOL DeleteObject(HGDIOBJ h)
{
    Object *o = object(h);
    if (!o)
        return FALSE;
    // A stock object stays as it is, yet the call succeeds. Others are blanked in place, since
    // removing the entry would shift the index behind every later handle.
    if (!o->stock)
        *o = Object();
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return new_object(Object{Kind::brush, colour, 0, FontKind::system, false});
}

HPEN CreatePen(int style, int, COLORREF colour)
{
    // The width is ignored, and each style but PS_NULL becomes solid, so the drawing calls need to
    // tell only two cases apart.
    return new_object(Object{Kind::pen, colour, style == PS_NULL ? PS_NULL : PS_SOLID, FontKind::system, false});
}

DWORD GetSysColor(int index)
{
    static const COLORREF colours[] = {
        RGB(192, 192, 192), // COLOR_SCROLLBAR
        RGB(192, 192, 192), // COLOR_BACKGROUND
        RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
        RGB(255, 255, 255), // COLOR_INACTIVECAPTION
        RGB(255, 255, 255), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(0, 0, 0),       // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(255, 255, 255), // COLOR_CAPTIONTEXT
        RGB(192, 192, 192), // COLOR_ACTIVEBORDER
        RGB(192, 192, 192), // COLOR_INACTIVEBORDER
        RGB(255, 255, 255), // COLOR_APPWORKSPACE
        RGB(0, 0, 128),     // COLOR_HIGHLIGHT
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192), // COLOR_BTNFACE
        RGB(128, 128, 128), // COLOR_BTNSHADOW
        RGB(128, 128, 128), // COLOR_GRAYTEXT
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    };
    // The position in the table is the index, 0 to 20; outside it the answer is 0, which is also
    // the value of black.
    if (index < 0 || index >= (int)(sizeof colours / sizeof colours[0]))
        return 0;
    return colours[index];
}
