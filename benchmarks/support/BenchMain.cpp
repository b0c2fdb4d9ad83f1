// The main of every benchmark program: repetitions by default, the usual console report, then
// one line per registered goal.
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchGoals.h"

namespace {

// The list is a function-local static because other files call add from their own namespace-scope
// initialisers, in an order between files that C++ leaves open. Being built on first use, it
// exists whichever file registers first; a plain global could still be unconstructed then.
std::vector<BenchGoals::Goal> &goals()
{
    static std::vector<BenchGoals::Goal> list;
    return list;
}

// Keeps the seconds (wall and CPU) of each median, or of each single run without repetitions.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    // Plain text, so the goal lines after the report start their lines (no colour code).
    GoalReporter()
        : ConsoleReporter(OO_Tabular)
    {
    }

    // Both maps are keyed by the full run name with its arguments, such as
    // "BM_ContactsEx_AppPath/1000". A goal's measured and baseline names must match it exactly or
    // the lookup in main finds nothing.
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            // The adjusted times are per iteration in the benchmark's own unit, and the multiplier
            // is that unit's count per second. A run of 2.5 ms gives 2.5 / 1000 = 0.0025 s, so
            // benchmarks shown in different units stay comparable.
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double real = run.GetAdjustedRealTime() / unit;
            const double cpu = run.GetAdjustedCPUTime() / unit;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // With repetitions, the first one only holds the place until the median overwrites it,
            // and the later ones are passed over. Without repetitions the single run is the
            // figure.
            const bool single = run.run_type != Run::RT_Aggregate && (!seconds.count(name) || run.repetitions <= 1);
            if (median || single) {
                seconds[name] = real;
                cpuSeconds[name] = cpu;
            }
        }
        // The base class prints the table, so dropping this call would silence the usual report.
        ConsoleReporter::ReportRuns(runs);
    }

    const std::map<std::string, double> &times(BenchGoals::Clock clock) const
    {
        return clock == BenchGoals::Clock::Cpu ? cpuSeconds : seconds;
    }
};

// Matches by prefix, so "--benchmark_repetitions" also finds "--benchmark_repetitions=10".
bool hasFlag(int argc, char **argv, const char *prefix)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return true;
    return false;
}

} // namespace

bool BenchGoals::add(Goal goal)
{
    goals().push_back(std::move(goal));
    // Registrations are chained with &&, so a false here would skip the goals after it.
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    // The args vector keeps bare pointers into these strings, so they must outlive Initialize and
    // stay unmodified once pushed.
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // Repetitions of the measured side and the raw side in random turns, so a change of the
    // machine's load falls on both sides alike.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // A caller who sets the repetitions also gets the separate runs reported, since both defaults
    // are left out together.
    if (!hasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    if (!hasFlag(argc, argv, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave.data());
    int count = int(args.size());
    // Initialize takes the flags it knows out of args and lowers count; what remains is unknown
    // and ends the program before anything is run.
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const BenchGoals::Goal &goal : goals()) {
        const std::map<std::string, double> &times = reporter.times(goal.clock);
        const char *clock = goal.clock == BenchGoals::Clock::Cpu ? "CPU time" : "wall time";
        const auto measured = times.find(goal.measured);
        const auto baseline = times.find(goal.baseline);
        // This happens when a filter on the command line leaves the benchmark out. A bound is then
        // dropped silently, while a goal still gets its line.
        if (measured == times.end()) {
            if (goal.kind == BenchGoals::Kind::ThroughputBound)
                continue;
            std::printf("goal: %s: not measured\n", goal.text.c_str());
            continue;
        }
        if (goal.kind == BenchGoals::Kind::ThroughputBound) {
            if (baseline == times.end() || measured->second <= 0)
                continue;
            std::printf("bound: %s: %.2f of the raw side's throughput, %s\n", goal.text.c_str(),
                        baseline->second / measured->second, clock);
            continue;
        }
        if (goal.kind == BenchGoals::Kind::ThroughputAtLeast) {
            if (baseline == times.end() || measured->second <= 0) {
                std::printf("goal: %s: not measured\n", goal.text.c_str());
                continue;
            }
            // Throughput is the inverse of time, hence baseline over measured: 4.0 ms raw against
            // 5.0 ms measured is about 0.80, and a slower measured side lowers the ratio.
            const double ratio = baseline->second / measured->second;
            std::printf("goal: %s: %.2f of the raw side's throughput, %s (goal: at least %.2f) %s\n",
                        goal.text.c_str(), ratio, clock, goal.limit, ratio >= goal.limit ? "holds" : "DOES NOT HOLD");
        } else {
            const double ms = measured->second * 1000.0;
            std::string scale;
            // The baseline only adds a ratio for scale here; without it the goal is still judged
            // on its milliseconds.
            if (baseline != times.end() && baseline->second > 0) {
                char text[96];
                std::snprintf(text, sizeof text, ", %.2f times the raw scan", measured->second / baseline->second);
                scale = text;
            }
            std::printf("goal: %s: %.3f ms %s%s (goal: at most %.1f ms) %s\n", goal.text.c_str(), ms, clock,
                        scale.c_str(), goal.limit, ms <= goal.limit ? "holds" : "DOES NOT HOLD");
        }
    }
    // A goal that does not hold shows in its printed line only; the exit status stays 0.
    return 0;
}
