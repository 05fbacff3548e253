// Drawing, checked by pixels: the rectangle rules of pens and brushes the
// progress bar relies on, text in the stock fonts, clipping to a window and
// its siblings, the Windows 3.1 look of controls, and PNG snapshots.
#include <cstdio>
#include <filesystem>

#include <png.h>

#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

constexpr COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), grey = RGB(192, 192, 192);

class DrawingTest : public Fixture {
protected:
    HWND canvas = 0;
    std::function<void(HDC)> paint;

    // A child window of 200 x 100 whose painting the test gives.
    void start_canvas(std::function<void(HDC)> p)
    {
        paint = std::move(p);
        start([this](HWND hwnd) {
            WNDCLASS wc{};
            wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m != WM_PAINT)
                    return DefWindowProc(h, m, w, l);
                PAINTSTRUCT ps;
                HDC hdc = BeginPaint(h, &ps);
                current->paint(hdc);
                EndPaint(h, &ps);
                return 0;
            };
            wc.hInstance = GetWindowWord(hwnd, GWW_HINSTANCE);
            wc.hbrBackground = GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = "Canvas";
            RegisterClass(&wc);
            canvas = child(hwnd, "Canvas", "", 0, 1, 20, 20, 200, 100);
        });
    }

    void SetUp() override { current = this; }
    static inline DrawingTest *current = nullptr;
};

TEST_F(DrawingTest, RectangleRulesOfPensAndBrushes)
{
    start_canvas([](HDC hdc) {
        SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, 10, 10, 110, 34); // outline only
        SelectObject(hdc, GetStockObject(NULL_PEN));
        SelectObject(hdc, GetStockObject(BLACK_BRUSH));
        Rectangle(hdc, 10, 10, 60, 23); // no pen: one pixel less each way
        SelectObject(hdc, GetStockObject(LTGRAY_BRUSH));
        Rectangle(hdc, 10, 22, 40, 34);
        SelectObject(hdc, GetStockObject(BLACK_PEN));
        SelectObject(hdc, GetStockObject(WHITE_BRUSH));
        Rectangle(hdc, 150, 10, 160, 20);
    });
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    const Probe probes[] = {
        {10, 10, black}, {109, 10, black}, {10, 33, black}, {109, 33, black}, // the outline, right and bottom included
        {110, 10, white}, {10, 34, white},                                   // and no further
        {58, 21, black},  {59, 21, white}, {58, 22, white}, {38, 22, grey}, // the black half ends one short
        {38, 32, grey},   {39, 32, white}, {100, 20, white},                 // the grey quarter likewise
        {150, 10, black}, {151, 11, white}, {159, 19, black},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(driver_pixel(canvas, p.x, p.y), p.colour);
    }
}

TEST_F(DrawingTest, StockFontsAndText)
{
    TEXTMETRIC fixed{}, system{};
    DWORD fixed_extent = 0, system_extent = 0;
    start_canvas([&](HDC hdc) {
        GetTextMetrics(hdc, &system);
        system_extent = GetTextExtent(hdc, "Splitting the file", 18);
        SetTextColor(hdc, black);
        SetBkColor(hdc, white);
        TextOut(hdc, 0, 0, "WWWW", 4);
        SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
        GetTextMetrics(hdc, &fixed);
        fixed_extent = GetTextExtent(hdc, "iiii", 4);
    });
    EXPECT_EQ(fixed.tmAveCharWidth, 8);
    EXPECT_EQ(fixed.tmHeight, 16);
    EXPECT_EQ(LOWORD(fixed_extent), 32); // every character of the fixed font is one cell
    EXPECT_EQ(system.tmHeight, 16);
    EXPECT_EQ(system.tmAveCharWidth, 7);
    EXPECT_GT(LOWORD(system_extent), 18 * 4);
    EXPECT_LT(LOWORD(system_extent), 18 * 9);
    EXPECT_EQ(HIWORD(system_extent), 16);
    // Ink within the text's extent, none beyond it.
    int ink = 0, outside = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 60; x++) {
            bool dark = driver_pixel(canvas, x, y) == black;
            (x < 4 * 12 ? ink : outside) += dark;
        }
    EXPECT_GT(ink, 40);
    EXPECT_EQ(outside, 0);
    // The screen's context measures as a window's does and draws nowhere.
    HDC screen = GetDC(0);
    TEXTMETRIC tm{};
    EXPECT_TRUE(GetTextMetrics(screen, &tm));
    EXPECT_EQ(tm.tmHeight, system.tmHeight);
    EXPECT_TRUE(TextOut(screen, 0, 0, "x", 1));
    ReleaseDC(0, screen);
}

// Text is UTF-8: é measures and draws as one glyph, the width of e, not as
// two bytes; a character no installed font has (U+0378 is unassigned)
// shows as a box, ink on the edges of its cell and none inside.
TEST_F(DrawingTest, TextIsDecodedAsUtf8)
{
    DWORD e = 0, e_acute = 0, missing = 0;
    start_canvas([&](HDC hdc) {
        e = GetTextExtent(hdc, "e", 1);
        e_acute = GetTextExtent(hdc, "\xc3\xa9", 2);
        missing = GetTextExtent(hdc, "\xcd\xb8", 2);
        SetTextColor(hdc, black);
        SetBkColor(hdc, white);
        TextOut(hdc, 0, 0, "\xcd\xb8", 2);
        TextOut(hdc, 0, 20, "\xc3\xa9", 2);
    });
    EXPECT_EQ(LOWORD(e_acute), LOWORD(e));
    ASSERT_EQ(LOWORD(missing), 8);
    EXPECT_EQ(driver_pixel(canvas, 1, 12), black);
    EXPECT_EQ(driver_pixel(canvas, 6, 12), black);
    EXPECT_EQ(driver_pixel(canvas, 3, 8), white);
    int ink = 0;
    for (int y = 20; y < 36; y++)
        for (int x = 0; x < LOWORD(e); x++)
            ink += driver_pixel(canvas, x, y) == black;
    EXPECT_GT(ink, 10);
}

// Text in grey levels: the edges of the glyphs are blends of the ink and
// what lies under it, channel by channel (so black on the button face stays
// grey, no coloured fringe), with levels between the two; the extent is the
// black-and-white one and the ink stays within it.
TEST_F(DrawingTest, SmoothTextBlendsInkWithWhatLiesUnder)
{
    driver_smooth_text(1);
    const COLORREF navy = RGB(0, 0, 128);
    DWORD smooth_extent = 0;
    start_canvas([&](HDC hdc) {
        smooth_extent = GetTextExtent(hdc, "Split", 5);
        for (const auto &[rect, colour] : {std::pair{RECT{0, 20, 200, 40}, grey}, std::pair{RECT{0, 48, 200, 68}, navy}}) {
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(hdc, &rect, brush);
            DeleteObject(brush);
        }
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, black);
        TextOut(hdc, 0, 22, "Split", 5);
        SetBkMode(hdc, OPAQUE);
        SetTextColor(hdc, white);
        SetBkColor(hdc, navy);
        TextOut(hdc, 0, 50, "Split", 5);
    });
    struct band {
        int top;
        COLORREF under, ink;
    } bands[] = {{22, grey, black}, {50, navy, white}};
    for (const band &b : bands) {
        SCOPED_TRACE(b.top);
        int levels = 0, beyond = 0;
        for (int y = b.top; y < b.top + 16; y++)
            for (int x = 0; x < 80; x++) {
                COLORREF p = driver_pixel(canvas, x, y);
                if (p == b.under)
                    continue;
                if (x > LOWORD(smooth_extent))
                    beyond++;
                // One cover for all three channels: each lies the same way
                // between what was under it and the ink.
                int cover = -1;
                for (int shift : {0, 8, 16}) {
                    int u = (int)(b.under >> shift) & 0xFF, i = (int)(b.ink >> shift) & 0xFF, v = (int)(p >> shift) & 0xFF;
                    if (u == i) {
                        EXPECT_EQ(v, u);
                        continue;
                    }
                    int c = (v - u) * 255 / (i - u);
                    EXPECT_GE(c, 0);
                    EXPECT_LE(c, 255);
                    if (cover >= 0) {
                        EXPECT_NEAR(c, cover, 2);
                    }
                    cover = c;
                }
                levels += p != b.ink;
            }
        EXPECT_GT(levels, 10);
        EXPECT_EQ(beyond, 0);
    }
    driver_reset();
    DWORD mono_extent = 0;
    start_canvas([&](HDC hdc) { mono_extent = GetTextExtent(hdc, "Split", 5); });
    EXPECT_EQ(smooth_extent, mono_extent);
}

TEST_F(DrawingTest, DrawingIsClippedToTheWindowAndSiblingsAbove)
{
    HWND cover = 0;
    start_canvas([](HDC hdc) {
        RECT all;
        SetRect(&all, -50, -50, 500, 500);
        FillRect(hdc, &all, GetStockObject(BLACK_BRUSH));
    });
    cover = child(test_program::main_window, "static", "", SS_WHITERECT, 9, 100, 50, 40, 40);
    driver_pump();
    InvalidateRect(canvas, nullptr, TRUE);
    driver_pump();
    HWND main = driver_main_window(task);
    EXPECT_EQ(driver_pixel(main, 20, 20), black);   // the canvas' corner
    EXPECT_EQ(driver_pixel(main, 219, 119), black);
    EXPECT_EQ(driver_pixel(main, 19, 20), white);   // the parent around it is untouched
    EXPECT_EQ(driver_pixel(main, 220, 20), white);
    EXPECT_EQ(driver_pixel(main, 20, 120), white);
    EXPECT_EQ(driver_pixel(main, 110, 60), white);  // the sibling above is not painted over
    EXPECT_NE(cover, 0);
}

TEST_F(DrawingTest, SiblingsBeneathAWindowThatGoesArePaintedAgain)
{
    HWND list = 0;
    start([&](HWND hwnd) { list = child(hwnd, "listbox", "", WS_BORDER, 2, 10, 10, 160, 100); });
    HWND cover = child(test_program::main_window, "static", "", SS_BLACKRECT, 9, 150, 30, 80, 40);
    driver_pump();
    HWND main = driver_main_window(task);
    EXPECT_EQ(driver_pixel(main, 155, 40), black);
    EXPECT_EQ(driver_pixel(main, 200, 40), black);
    DestroyWindow(cover);
    driver_pump();
    EXPECT_EQ(driver_pixel(main, 155, 40), white); // the list box beneath
    EXPECT_EQ(driver_pixel(main, 200, 40), white); // the parent beside it
    EXPECT_EQ(driver_pixel(main, 169, 40), black); // the list box's border is drawn again too
}

TEST_F(DrawingTest, ControlsHaveTheWindows31Look)
{
    HWND def = 0, plain = 0, edit = 0;
    start([&](HWND hwnd) {
        def = child(hwnd, "button", "Accept", BS_DEFPUSHBUTTON, 5, 10, 10, 72, 28);
        plain = child(hwnd, "button", "Cancel", BS_PUSHBUTTON, 6, 100, 10, 72, 28);
        edit = child(hwnd, "edit", "", WS_BORDER, 0, 10, 50, 100, 24);
    });
    struct Probe {
        HWND *w;
        int x, y;
        COLORREF colour;
    };
    // Client coordinates of each control (the edit's border lies outside them).
    const Probe probes[] = {
        {&def, 0, 0, white},      // cut corner
        {&def, 1, 0, black},      {&def, 1, 1, black}, // the default button's edge is two pixels
        {&def, 2, 2, white},      {&def, 36, 14, grey}, // highlight and face
        {&plain, 1, 0, black},    {&plain, 1, 1, white}, {&plain, 70, 26, RGB(128, 128, 128)},
        {&edit, 0, 0, white},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(driver_pixel(*p.w, p.x, p.y), p.colour);
    }
    RECT r;
    GetWindowRect(edit, &r);
    POINT o{0, 0};
    ClientToScreen(edit, &o);
    EXPECT_EQ(o.x - r.left, 1); // one-pixel black border
    EXPECT_EQ(driver_pixel(driver_main_window(task), 10, 50), black);
}

TEST_F(DrawingTest, ListBoxShowsTheFocusWithOrWithoutASelection)
{
    HWND list = 0, button = 0;
    start([&](HWND hwnd) {
        list = child(hwnd, "listbox", "", WS_BORDER | LBS_NOTIFY, 2, 10, 10, 120, 100);
        button = child(hwnd, "button", "OK", BS_PUSHBUTTON, 5, 150, 10, 72, 28);
        for (const char *s : {"alpha", "bravo", "charlie"})
            SendMessage(list, LB_ADDSTRING, 0, s);
    });
    const COLORREF high = GetSysColor(COLOR_HIGHLIGHT);
    const int ih = HIWORD(GetTextExtent(0, "X", 1));
    struct Look {
        const char *what;
        int y;                // a row's top edge, client coordinates
        COLORREF dot, between; // at x 0 and x 1: a dotted frame shows as two colours
    };
    auto act = [&](const char *what) {
        std::string w = what;
        if (w == "click below the entries")
            driver_click_at(list, 60, 90);
        else if (w == "down")
            driver_key(VK_DOWN);
        else if (w == "focus away")
            driver_click(button);
    };
    const Look looks[] = {
        {"click below the entries", 0, black, white}, // nothing selected: the frame on the first row
        {"down", 0, white, high},                     // the selection carries the frame
        {"down", ih, white, high},
        {"down", 0, white, white},                    // the first row lost it
        {"focus away", 2 * ih, high, high},           // the selection stays, the frame goes
    };
    for (const Look &l : looks) {
        SCOPED_TRACE(l.what);
        act(l.what);
        EXPECT_EQ(driver_pixel(list, 0, l.y), l.dot);
        EXPECT_EQ(driver_pixel(list, 1, l.y), l.between);
    }
}

TEST_F(DrawingTest, SnapshotWritesTheWholeWindowAsPng)
{
    start();
    std::string path = (std::filesystem::temp_directory_path() / ("kerfa_snap_" + std::to_string(getpid()) + ".png")).string();
    HWND main = driver_main_window(task);
    ASSERT_EQ(driver_snapshot(main, path.c_str()), 1);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ((int)image.width, r.right - r.left);
    EXPECT_EQ((int)image.height, r.bottom - r.top);
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // The caption of the active window is dark blue, its frame black.
    int caption_y = GetSystemMetrics(SM_CYFRAME) + 5, mid = (int)image.width / 2 - 60;
    const png_byte *p = &pixels[((size_t)caption_y * image.width + mid) * 3];
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 128);
    EXPECT_EQ(pixels[0], 0);
    std::remove(path.c_str());
}

} // namespace
