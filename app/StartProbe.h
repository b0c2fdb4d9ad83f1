#pragma once

// For the start-up benchmark: with EXH_START_PROBE=1 the app prints the wall-clock time of the
// first paint that shows the home tab with the rows of its three lists, then quits.
namespace StartProbe {
void installIfAsked();
} // namespace StartProbe
