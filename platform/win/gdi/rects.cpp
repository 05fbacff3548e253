// The RECT helpers: pure arithmetic on rectangles.
#include <algorithm>

#include "platform/win/win16.h"

// Computes on rectangles whose right and bottom edges are exclusive. Results built from new
// coordinates are stored through here, which narrows each one to 16 bits.
void SetRect(RECT *rect, int left, int top, int right, int bottom)
{
    rect->left = (int16_t)left;
    rect->top = (int16_t)top;
    rect->right = (int16_t)right;
    rect->bottom = (int16_t)bottom;
}

void SetRectEmpty(RECT *rect)
{
    SetRect(rect, 0, 0, 0, 0);
}

BOOL IsRectEmpty(const RECT *rect)
{
    // A rectangle with its edges crossed counts as empty too, which IntersectRect relies on.
    return rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT *rect, POINT point)
{
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

void InflateRect(RECT *rect, int dx, int dy)
{
    // Both sides move, so the width changes by twice dx; negative amounts shrink it.
    SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

void OffsetRect(RECT *rect, int dx, int dy)
{
    SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

BOOL IntersectRect(RECT *dest, const RECT *a, const RECT *b)
{
    // Working in a local lets dest be the same rectangle as a or b.
    RECT r;
    SetRect(&r, std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

BOOL UnionRect(RECT *dest, const RECT *a, const RECT *b)
{
    // An empty rectangle is left out, so its coordinates can't stretch the union.
    if (IsRectEmpty(a)) {
        *dest = *b;
    } else if (IsRectEmpty(b)) {
        *dest = *a;
    } else {
        SetRect(dest, std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom));
    }
    return !IsRectEmpty(dest);
}
