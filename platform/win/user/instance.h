// Instances and modules: an instance handle stands for one running copy of a
// program (its task, its data segment and local heap) and for its module,
// whose resources it finds by name without regard to case. Integer names
// (MAKEINTRESOURCE) are compared as numbers.
#pragma once

#include "platform/win/kernel/local_heap.h"
#include "platform/win/win16.h"

const MENUDEF *resource_menu(HINSTANCE instance, LPCSTR name);
const DLGDEF *resource_dialog(HINSTANCE instance, LPCSTR name);
const ICONDEF *resource_icon(HINSTANCE instance, LPCSTR name);
// The local heap of the instance whose code runs now.
LocalHeap *current_local_heap();
