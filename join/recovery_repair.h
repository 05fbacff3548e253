// mendra --repair BASE: the missing and damaged pieces and recovery files of
// a set written anew from its recovery files, so that the set is whole again.
#pragma once

// Repairs the set base; answers the exit status: 0 when the set is whole
// (again), 20 when it cannot be made whole (reported).
int repair_set(const char *base);
