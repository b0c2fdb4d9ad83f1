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

std::vector<BenchGoals::Goal> &goals()
{
    static std::vector<BenchGoals::Goal> list;
    return list;
}

// Keeps the seconds of each median (or of each single run without repetitions).
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            const double value = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    seconds[name] = value;
            } else if (!seconds.count(name) || run.repetitions <= 1) {
                seconds[name] = value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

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
    return true;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    if (!hasFlag(argc, argv, "--benchmark_repetitions")) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const BenchGoals::Goal &goal : goals()) {
        const auto measured = reporter.seconds.find(goal.measured);
        const auto baseline = reporter.seconds.find(goal.baseline);
        if (measured == reporter.seconds.end()) {
            std::printf("goal: %s: not measured\n", goal.text.c_str());
            continue;
        }
        if (goal.kind == BenchGoals::Kind::ThroughputAtLeast) {
            if (baseline == reporter.seconds.end() || measured->second <= 0) {
                std::printf("goal: %s: not measured\n", goal.text.c_str());
                continue;
            }
            const double ratio = baseline->second / measured->second;
            std::printf("goal: %s: %.2f of the raw side (goal: at least %.2f) %s\n", goal.text.c_str(), ratio,
                        goal.limit, ratio >= goal.limit ? "holds" : "DOES NOT HOLD");
        } else {
            const double ms = measured->second * 1000.0;
            std::string scale;
            if (baseline != reporter.seconds.end() && baseline->second > 0) {
                char text[96];
                std::snprintf(text, sizeof text, ", %.2f times the raw scan", measured->second / baseline->second);
                scale = text;
            }
            std::printf("goal: %s: %.3f ms%s (goal: at most %.1f ms) %s\n", goal.text.c_str(), ms, scale.c_str(),
                        goal.limit, ms <= goal.limit ? "holds" : "DOES NOT HOLD");
        }
    }
    return 0;
}
