// Instances, modules and the system itself: the instance handles of running
// programs with their resources and local heaps, resource lookup by name
// without regard to case, LocalAlloc and its relatives on the running
// instance's heap, the system's icons and cursors and metrics, the display
// in use, and the start-up that registers the predefined classes.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/win/controls/controls.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

// The index is the handle: slot i answers to 0x6000 + 8 * i, so 0x6010 is slot 2. A freed slot
// stays in the vector as a null pointer, which keeps the handles of the others valid.
std::vector<std::unique_ptr<Instance>> instances;
constexpr HINSTANCE instance_base = 0x6000;
constexpr HINSTANCE instance_step = 8;

std::unique_ptr<display::Display> current_display;
// Does not own anything: it points into current_display while that is a headless display and is
// null while a real one is in use. Whoever replaces current_display must set this with it.
display::Headless *headless = nullptr;
bool classes_registered = false;

bool name_matches(const char *have, LPCSTR want)
{
    // A value below 0x10000 is an integer name and not a pointer, so it is turned away before
    // strcasecmp could read from it.
    if ((uintptr_t)want < 0x10000)
        return false;
    return have && strcasecmp(have, want) == 0;
}

void register_system(const char *name, WINDOWPROC proc, UINT style, HBRUSH background)
{
    WNDCLASS wc{};
    // The zeroed WNDCLASS leaves the class without an owning instance; CS_GLOBALCLASS is what lets
    // windows of other programs use it.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hbrBackground = background;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
}

} // namespace

Instance *instance_of(HINSTANCE handle)
{
    // The range test comes first so that the subtraction cannot go below zero. A handle between
    // two slots, such as 0x6004, is refused by the remainder.
    if (handle < instance_base || (handle - instance_base) % instance_step)
        return nullptr;
    size_t i = (handle - instance_base) / instance_step;
    return i < instances.size() ? instances[i].get() : nullptr;
}

// Sets previous to the handle of the first live instance in slot order that has the same module,
// or to 0, as WinMain's hPrevInstance expects. Modules are compared by address, so null modules
// match each other.
Instance *instance_new(const RESOURCETABLE *module, HINSTANCE *previous)
{
    *previous = 0;
    for (auto &inst : instances)
        if (inst && inst->module == module) {
            *previous = inst->handle;
            break;
        }
    // The first empty slot is taken before the vector grows, so the handle of an ended program can
    // come back for a new one.
    size_t i = 0;
    while (i < instances.size() && instances[i])
        i++;
    if (i == instances.size())
        instances.emplace_back();
    auto inst = std::make_unique<Instance>();
    inst->handle = (HINSTANCE)(instance_base + i * instance_step);
    inst->module = module;
    // An instance without a module gets fixed sizes and no static data. A module that gives a
    // stack size of 0 gets 8192 as well, in the heap's constructor call below.
    uint16_t heap = module ? module->heap_size : 1024;
    uint16_t stack = module ? module->stack_size : 8192;
    uint16_t data = module ? module->static_data_size : 0;
    inst->heap = std::make_unique<LocalHeap>(data, stack ? stack : 8192, heap);
    instances[i] = std::move(inst);
    return instances[i].get();
}

void instance_free(Instance *inst)
{
    // Read before the loop, because resetting the slot destroys inst.
    const RESOURCETABLE *module = inst->module;
    for (auto &i : instances)
        if (i.get() == inst)
            i.reset();
    // Window classes belong to the module and not to one copy of it, so they stay registered while
    // another instance of the module is still alive.
    for (auto &i : instances)
        if (i && i->module == module)
            return;
    unregister_module_classes(module);
}

const MENUDEF *resource_menu(HINSTANCE instance, LPCSTR name)
{
    Instance *inst = instance_of(instance);
    if (!inst || !inst->module)
        return nullptr;
    // The first match in table order wins. The pointer returned points into the module's own
    // table, so the caller has nothing to free.
    for (int i = 0; i < inst->module->menu_count; i++)
        if (name_matches(inst->module->menus[i].name, name))
            return &inst->module->menus[i];
    return nullptr;
}

const DLGDEF *resource_dialog(HINSTANCE instance, LPCSTR name)
{
    Instance *inst = instance_of(instance);
    if (!inst || !inst->module)
        return nullptr;
    for (int i = 0; i < inst->module->dialog_count; i++)
        if (name_matches(inst->module->dialogs[i].name, name))
            return &inst->module->dialogs[i];
    return nullptr;
}

const ICONDEF *resource_icon(HINSTANCE instance, LPCSTR name)
{
    Instance *inst = instance_of(instance);
    if (!inst || !inst->module)
        return nullptr;
    for (int i = 0; i < inst->module->icon_count; i++)
        if (name_matches(inst->module->icons[i].name, name))
            return &inst->module->icons[i];
    return nullptr;
}

// Prefers the instance whose code is running and falls back to the one of the current task. With
// neither there is no heap, and the Local calls below return their failure values.
LocalHeap *current_local_heap()
{
    Instance *inst = current_instance();
    if (!inst && current_task())
        inst = current_task()->instance;
    return inst ? inst->heap.get() : nullptr;
}

HLOCAL LocalAlloc(UINT flags, UINT bytes)
{
    LocalHeap *h = current_local_heap();
    return h ? h->alloc(flags, bytes) : 0;
}

HLOCAL LocalFree(HLOCAL mem)
{
    LocalHeap *h = current_local_heap();
    // LocalFree reports failure by handing the handle back, so without a heap the answer is mem
    // and not 0.
    return h ? h->free(mem) : mem;
}

void *LocalLock(HLOCAL mem)
{
    LocalHeap *h = current_local_heap();
    return h ? h->lock(mem) : nullptr;
}

BOOL LocalUnlock(HLOCAL)
{
    return FALSE;
}

UINT LocalSize(HLOCAL mem)
{
    LocalHeap *h = current_local_heap();
    return h ? h->size(mem) : 0;
}

HLOCAL LocalHandle(const void *block)
{
    LocalHeap *h = current_local_heap();
    return h ? h->handle_of(block) : 0;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    // An integer name without an instance means one of the system's icons. With an instance, an
    // integer name goes to resource_icon, where name_matches refuses it, and the icon is made from
    // a null definition.
    if ((uintptr_t)name < 0x10000 && !instance)
        return gdi::system_icon((int)(uintptr_t)name);
    return gdi::icon_from_def(resource_icon(instance, name));
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name)
{
    // The low byte of an integer name picks the handle: 0x7F01 becomes 0x7001. Cursors named by a
    // string share 0x7000, as no cursor resources are looked up.
    if ((uintptr_t)name < 0x10000)
        return (HCURSOR)(0x7000 + ((uintptr_t)name & 0xFF));
    return 0x7000;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    // The cursor is only remembered, so that the next call can return it as the previous one; the
    // first call returns 0.
    static HCURSOR current = 0;
    HCURSOR old = current;
    current = cursor;
    return old;
}

void MessageBeep(UINT)
{
}

// The 96-dpi metrics of Windows 3.1 at VGA, grown with the layer's scale.
int GetSystemMetrics(int index)
{
    // The screen sizes come from the display in its own pixels and return directly. The other
    // metrics set base and pass through gdi::scaled at the end, so an index not listed gives
    // scaled(0).
    display::Display *d = the_display();
    int sw = d ? d->screen_width() : 640, sh = d ? d->screen_height() : 480;
    int base = 0;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return sw;
    case SM_CYSCREEN:
        return sh;
    case SM_CYFULLSCREEN:
        // The screen less one caption, the same 20 that SM_CYCAPTION uses; the two have to change
        // together.
        return sh - gdi::scaled(20);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        base = 17;
        break;
    case SM_CYCAPTION:
        base = 20;
        break;
    case SM_CXBORDER:
    case SM_CYBORDER:
        base = 1;
        break;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
    case SM_CXFRAME:
    case SM_CYFRAME:
        base = 4;
        break;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        base = 32;
        break;
    case SM_CYMENU:
        base = 18;
        break;
    case SM_CXMIN:
        base = 100;
        break;
    case SM_CYMIN:
        base = 28;
        break;
    case SM_CXSIZE:
    case SM_CYSIZE:
        base = 18;
        break;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        base = 4;
        break;
    }
    return gdi::scaled(base);
}

// outer reports the window size it wants for a given fixed font, and gdi::fit_scale uses the
// answer to judge a scale. Without outer the scale is left alone.
void FitScaleToWorkArea(void (*outer)(const TEXTMETRIC *fixed, int *width, int *height))
{
    if (!outer)
        return;
    display::Rect area = the_display()->work_area();
    gdi::fit_scale([&] {
        // Fetched inside the function passed on, so that each call measures with the font as it is
        // at that moment.
        TEXTMETRIC fixed;
        gdi::font_metrics(SYSTEM_FIXED_FONT, &fixed);
        int width = 0, height = 0;
        outer(&fixed, &width, &height);
        return width <= area.right - area.left && height <= area.bottom - area.top;
    });
}

display::Display *the_display()
{
    // Made on first use, so code that asks for the display before one is chosen gets a headless
    // 640 by 480. The raw pointer is taken before the move empties h.
    if (!current_display) {
        auto h = display::make_headless(640, 480);
        headless = h.get();
        current_display = std::move(h);
    }
    return current_display.get();
}

// A real display takes the user's KERFA_SCALE; the headless ones keep to
// their own density, so no setting of the user's reaches a test.
void use_display(std::unique_ptr<display::Display> d)
{
    // The density and the text smoothing are read while d still holds the display; after the move
    // below it is null. d must not be null.
    gdi::choose_scale(d->dpi(), std::getenv("KERFA_SCALE"));
    gdi::set_smooth_text(d->smooth_text());
    current_display = std::move(d);
    headless = nullptr;
}

void use_headless(std::unique_ptr<display::Headless> d)
{
    gdi::choose_scale(d->dpi(), nullptr);
    gdi::set_smooth_text(d->smooth_text());
    headless = d.get();
    current_display = std::move(d);
}

bool system_headless(display::Headless **h)
{
    // Called for its effect: it makes the default headless display when there is none yet, so
    // headless is settled before it is read.
    the_display();
    *h = headless;
    return headless != nullptr;
}

void system_init()
{
    // Later calls do nothing until system_reset clears the flag.
    if (classes_registered)
        return;
    classes_registered = true;
    register_system("button", button_proc, CS_DBLCLKS | CS_PARENTDC, 0);
    register_system("edit", edit_proc, CS_DBLCLKS, 0);
    register_system("listbox", listbox_proc, CS_DBLCLKS, 0);
    register_system("static", static_proc, CS_PARENTDC, 0);
    // A background of a colour index plus one is the Windows way to name a system colour in place
    // of a brush handle.
    register_system(DIALOG_CLASS, dialog_window_proc, CS_SAVEBITS, (HBRUSH)(COLOR_WINDOW + 1));
    register_system("#32768", menu_popup_proc, CS_SAVEBITS, 0);
}

void system_reset()
{
    // Windows go first, while the instances and menus they refer to still exist. The display is
    // not touched and outlives the reset.
    forget_all_windows();
    session_reset();
    drops_reset();
    instances.clear();
    menu_reset();
    reset_queues();
    // Without this the next system_init would return early and the predefined classes would not be
    // registered again.
    classes_registered = false;
}
