#pragma once

#include <string>

// Goals of the benchmarks, printed as one summary line each after the run: a figure measured
// side by side in the same run (the median of the repetitions), the goal, and whether it holds.
namespace BenchGoals {

enum class Kind {
    // numerator's time / denominator's time must be at least `limit`: the benchmark of our
    // code is the denominator, the raw library the numerator (a throughput ratio).
    ThroughputAtLeast,
    // the benchmark's own time, in milliseconds, must be at most `limit`; `baseline` (optional)
    // is shown beside it as a ratio for scale.
    MillisecondsAtMost,
    // No goal: the throughput ratio of a floor that bounds a goal above (printed as "bound:").
    ThroughputBound,
};

// Which time of a run the figure uses: wall time where waiting counts (disk, threads), CPU
// time for work on one thread, which load from other programs on the machine leaves alone.
enum class Clock { Real, Cpu };

struct Goal
{
    std::string text;
    Kind kind;
    std::string measured; // run name, for example "BM_Merge_TableStore"
    std::string baseline; // run name of the raw side
    double limit;
    Clock clock = Clock::Real;
};

// Registers a goal; returns true so a file can register at namespace scope.
bool add(Goal goal);

} // namespace BenchGoals
