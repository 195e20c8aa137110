#pragma once

#include <sys/types.h>

// The process's file-creation mask, read once and without changing it:
// learning it by setting it would change it for every other thread for a
// moment. The first call reads it; main() makes that call before any thread
// starts.
mode_t FileCreationMask();

// The permissions a file made with open(..., 0666) gets under that mask.
mode_t NewFileMode();
