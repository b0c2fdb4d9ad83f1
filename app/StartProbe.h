#pragma once

// For the start-up benchmark: with EXH_START_PROBE=1 the app prints the wall-clock time of the
// first paint that shows the home tab with the rows of its three lists (or, when the last rows
// came to a list off screen and asked for no paint, the moment they were in with no paint
// pending), then quits. With
// EXH_START_TRACE=1 (see platform/StartTrace.h) the first paint and that paint are marks of
// the start's timeline, and the app keeps running unless the probe is also asked for.
namespace StartProbe {
void installIfAsked();
} // namespace StartProbe
