// The C library's heap under a window program: set once where the program
// starts, by the process entry or by the test driver's first start.
#pragma once

void process_heap_setup(void);
