#pragma once

// A timeline of the start for the start-up benchmark. With EXH_START_TRACE=1 in the
// environment each mark prints one line on stderr:
//   start-trace <name> <CLOCK_MONOTONIC microseconds> <CPU microseconds of the main thread>
// so a launcher that read the same clock before starting the process can place every step,
// and the CPU column shows what the steps cost the main thread whatever the machine's load
// (marks made on other threads leave it out; the first mark must come from the main thread).
// Under callgrind each mark also dumps the counts since the previous mark (a part per step,
// named after the mark). Without the variable a mark costs one test of a cached flag.
namespace StartTrace {

bool enabled();
// Every call prints (a name may recur, such as one line per list request).
void mark(const char *name);
// Prints only the first call with this name in the process.
void markOnce(const char *name);

} // namespace StartTrace
