#pragma once

// A broken promise ends the fuzz run with the input kept, like a crash.
inline void require(bool ok)
{
    if (!ok)
        __builtin_trap();
}
