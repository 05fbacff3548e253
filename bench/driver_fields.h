// What the benchmark drivers of the window programs share: typing a text
// into one of the main window's fields through the test driver, the way a
// user replaces what the field held.
#pragma once

#include "platform/win/test_driver.h"

inline void retype(HWND main, int id, const char *text)
{
    driver_click(driver_find(id, main));
    driver_key(VK_END);
    driver_key(VK_HOME, DRIVER_SHIFT);
    driver_type(text);
}
