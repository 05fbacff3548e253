#include "platform/win/display/display.h"
namespace display {
std::unique_ptr<Display> make_x11()
{
    return nullptr;
}
} // namespace display
