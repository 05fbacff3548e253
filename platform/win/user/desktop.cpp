// What the layer tells the desktop about a top-level window when it makes
// it: the program it belongs to, whether the program placed it, its owner,
// its icon at every desktop size, and the frame and caption a window
// manager's decoration stands in for. The display passes this on to a
// window manager, or ignores it.
#include <cctype>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user_internal.h"

std::string program_name(const RESOURCETABLE *module)
{
    std::string name = module && module->module_name ? module->module_name : "";
    for (char &c : name)
        c = (char)std::tolower((unsigned char)c);
    return name;
}

void tell_desktop(Window *w, bool placed)
{
    Instance *inst = instance_of(w->instance);
    std::string name = program_name(inst ? inst->module : nullptr);
    display::WindowHints hints;
    hints.program = name.empty() ? nullptr : name.c_str();
    hints.placed = placed;
    Window *owner = w->owner ? window_of(w->owner) : nullptr;
    hints.owner = owner ? owner->display_id : 0;
    hints.dialog = w->cls && w->cls->name == DIALOG_CLASS;
    // A window without a caption (a menu's popup) is no window of the
    // manager's: it has no frame to replace and no icon to show.
    if ((w->style & WS_CAPTION) != WS_CAPTION) {
        the_display()->set_hints(w->display_id, hints);
        return;
    }
    client_insets(w, &hints.frame_left, &hints.frame_top, &hints.frame_right, &hints.frame_bottom);
    hints.frame_top -= menu_bar_height(w);
    // A dialog shows its owner's icon in the task list, as it shows none of its own.
    HICON icon = w->cls ? w->cls->icon : 0;
    if (!icon && owner && owner->cls)
        icon = owner->cls->icon;
    for (int size : gdi::icon_sizes) {
        std::vector<uint32_t> pixels = gdi::icon_argb(icon, size);
        if (pixels.empty())
            break;
        hints.icon.push_back((uint32_t)size);
        hints.icon.push_back((uint32_t)size);
        hints.icon.insert(hints.icon.end(), pixels.begin(), pixels.end());
    }
    the_display()->set_hints(w->display_id, hints);
}
