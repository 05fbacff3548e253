// The resources and module settings a window program links in: what its
// resource script and module definition file held under Windows. A program
// defines one RESOURCETABLE (module_resources, see win16.h) with its menus,
// dialog templates and icons; the layer finds them by instance and name,
// names compared without regard to case, as Windows compares them.
#pragma once

#include <cstdint>

// One item of a menu: a command (text and id), a separator (flags
// MF_SEPARATOR, no text), or a popup (flags MF_POPUP, its items in `popup`).
// '&' in a text marks the mnemonic letter; "&&" is a plain '&'. A list of
// items ends with an item whose text is null and whose flags are 0.
typedef struct tagMENUITEMDEF {
    const char *text;
    uint16_t id;
    uint16_t flags;
    const struct tagMENUITEMDEF *popup;
} MENUITEMDEF;

typedef struct tagMENUDEF {
    const char *name;
    const MENUITEMDEF *items; // the menu bar's entries, ended as above
} MENUDEF;

// One control of a dialog template, in dialog units (a quarter of the
// system font's average character width across, an eighth of its height
// down). The class is one of "button", "edit", "listbox", "static"; for a
// static with SS_ICON the text is the icon's resource name. WS_CHILD and
// WS_VISIBLE are added to the style.
typedef struct tagDLGITEMDEF {
    const char *class_name;
    const char *text;
    int16_t id;
    uint32_t style;
    int16_t x, y, cx, cy;
} DLGITEMDEF;

// A dialog template: position (relative to the owner's client area unless
// DS_ABSALIGN) and client size in dialog units, caption, style, controls.
typedef struct tagDLGDEF {
    const char *name;
    const char *caption;
    uint32_t style;
    int16_t x, y, cx, cy;
    const DLGITEMDEF *items;
    int item_count;
} DLGDEF;

// A 32x32 icon in the 16 colours of the VGA palette: 32 rows, top first, of
// 32 characters each: '0'-'9' and 'A'-'F' pick a colour (0 black, 1 dark red,
// 2 dark green, 3 olive, 4 dark blue, 5 purple, 6 teal, 7 light grey,
// 8 dark grey, 9 red, A green, B yellow, C blue, D magenta, E cyan, F white),
// '.' leaves the background showing.
typedef struct tagICONDEF {
    const char *name;
    const char *rows[32];
} ICONDEF;

// The module: what the .DEF file said, and the resources.
typedef struct tagRESOURCETABLE {
    const char *module_name;   // e.g. "WKERFA"
    const char *description;   // the DESCRIPTION line
    uint16_t heap_size;        // HEAPSIZE: the local heap's first size
    uint16_t stack_size;       // STACKSIZE
    uint16_t static_data_size; // bytes of static data in the data segment
    const MENUDEF *menus;
    int menu_count;
    const DLGDEF *dialogs;
    int dialog_count;
    const ICONDEF *icons;
    int icon_count;
} RESOURCETABLE;
