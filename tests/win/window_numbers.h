// What places everything a window shows, as numbers, for the tests that
// lay a window out in two ways and compare: the outer and client rectangles
// of the window and of each of its descendants, the extent of each one's
// text in its own font, and the advance of every character of Latin-1 in
// the system and the fixed font (what menus, boxes and lists are measured
// with). Also how many colours the window's client area shows, which tells
// text in grey levels from text in black and white.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "testing/test_driver.h"

namespace window_numbers_detail {

inline void add_window(HWND hwnd, std::vector<long> *numbers)
{
    RECT outer, client;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    for (long n : {outer.left, outer.top, outer.right, outer.bottom, client.right, client.bottom})
        numbers->push_back(n);
    std::string text = driver_text(hwnd);
    HDC hdc = GetDC(hwnd);
    HGDIOBJ font = (HGDIOBJ)SendMessage(hwnd, WM_GETFONT, 0, 0L);
    SelectObject(hdc, font ? font : GetStockObject(SYSTEM_FONT));
    numbers->push_back((long)GetTextExtent(hdc, text.c_str(), (int)text.size()));
    ReleaseDC(hwnd, hdc);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        add_window(child, numbers);
}

} // namespace window_numbers_detail

inline std::vector<long> window_numbers(HWND top)
{
    std::vector<long> numbers;
    window_numbers_detail::add_window(top, &numbers);
    HDC hdc = GetDC(top);
    for (int font : {SYSTEM_FONT, SYSTEM_FIXED_FONT}) {
        SelectObject(hdc, GetStockObject(font));
        for (unsigned c = 0x20; c <= 0xFF; c++) {
            // Latin-1 as the layer's UTF-8.
            std::string utf8 = c < 0x80 ? std::string(1, (char)c)
                                        : std::string{(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
            numbers.push_back((long)GetTextExtent(hdc, utf8.c_str(), (int)utf8.size()));
        }
    }
    ReleaseDC(top, hdc);
    return numbers;
}

inline size_t window_colours(HWND top)
{
    RECT client;
    GetClientRect(top, &client);
    std::set<COLORREF> colours;
    for (int y = 0; y < client.bottom; y++)
        for (int x = 0; x < client.right; x++)
            colours.insert(driver_pixel(top, x, y));
    return colours.size();
}
