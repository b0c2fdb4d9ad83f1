// Cold start of the real app against a bare Qt Widgets window, side by side in one run.
//
// Each start is a new process. The launcher reads CLOCK_MONOTONIC just before it starts the
// process; both programs print "start-trace <name> <CLOCK_MONOTONIC microseconds>" lines on
// stderr (the app with EXH_START_TRACE=1), so every mark is placed against the moment the
// process was started. The app's lines also carry the CPU time of the thread that marked
// (the main thread): the timeline shows it next to the wall time, since CPU time holds on a
// loaded machine where the wall clock does not. The bare side ends at its first paint, the app at the first paint of
// the home tab with the rows of its three lists. Rounds take the three starts in turns (bare,
// app from a fresh home folder, app from the folder of an earlier run); the figures are the
// medians of the rounds, and the start's timeline is the median of every mark.
//
// With --bare-libs, a third program is started in each round: the bare window made to load
// every shared library the app links, whose first paint bounds how fast the app can start.
//
//   exh_start_bench --app APP --bare BARE --base URL [--bare-libs BARE2] [--runs N] [--work DIR]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char **environ;

namespace {

struct Options
{
    std::string app;
    std::string bare;
    std::string bareLibs;
    std::string base;
    std::string work;
    int runs = 15;
};

long long nowMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

// One start: every mark in microseconds after the launch, in the order printed.
struct Mark
{
    std::string name;
    double ms = 0;                // wall time after the launch
    std::optional<double> cpuMs;  // CPU time of the marking thread, when the line gives it
};

struct Start
{
    std::vector<Mark> marks;
    std::optional<double> endMs;
};

std::vector<std::string> environmentWith(const std::map<std::string, std::string> &overrides)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (!overrides.count(name))
            env.push_back(entry);
    }
    for (const auto &[name, value] : overrides)
        env.push_back(name + "=" + value);
    return env;
}

// Starts the program, reads its trace lines until `endMark` (or 30 s), then waits for it to
// end (it quits by itself after that paint; killed after 10 s more).
Start runOnce(const std::string &program, const std::map<std::string, std::string> &overrides,
              const char *endMark)
{
    Start result;
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) {
        std::perror("pipe");
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    std::vector<std::string> env = environmentWith(overrides);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char *argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    const long long started = nowMicroseconds();
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(err[1]);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), std::strerror(rc));
        close(err[0]);
        return result;
    }

    std::string pending;
    bool ended = false;
    const long long deadline = started + 30LL * 1000000LL;
    long long killAt = 0;
    char buffer[4096];
    for (;;) {
        const long long now = nowMicroseconds();
        if (!ended && now > deadline) {
            std::fprintf(stderr, "%s did not report %s in 30 s\n", program.c_str(), endMark);
            kill(pid, SIGKILL);
            break;
        }
        if (ended && now > killAt) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd pfd{err[0], POLLIN, 0};
        const int ready = poll(&pfd, 1, 200);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t n = read(err[0], buffer, sizeof buffer);
        if (n <= 0)
            break; // the program closed its stderr: it ended
        pending.append(buffer, size_t(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            char name[128];
            long long at = 0;
            long long cpu = 0;
            const int fields = std::sscanf(line.c_str(), "start-trace %127s %lld %lld", name, &at, &cpu);
            if (fields < 2)
                continue;
            const double ms = double(at - started) / 1000.0;
            result.marks.push_back({name, ms, fields == 3 ? std::optional<double>(double(cpu) / 1000.0) : std::nullopt});
            if (!ended && std::strcmp(name, endMark) == 0) {
                ended = true;
                result.endMs = ms;
                killAt = nowMicroseconds() + 10LL * 1000000LL;
            }
        }
    }
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The median of each mark over the starts; a recurring mark gives its first and its last
// occurrence ("home-list-request" and "home-list-request (last)"). Next to the wall time, the
// median CPU time the marking thread had used since `main` (where both are known).
void printTimeline(const char *title, const std::vector<Start> &starts)
{
    std::map<std::string, std::vector<double>> byName, cpuByName;
    std::vector<std::string> order;
    for (const Start &s : starts) {
        std::map<std::string, int> seen;
        std::map<std::string, Mark> last;
        std::optional<double> cpuAtMain;
        for (const Mark &m : s.marks)
            if (m.name == "main")
                cpuAtMain = m.cpuMs;
        auto add = [&](const std::string &key, const Mark &m) {
            if (!byName.count(key))
                order.push_back(key);
            byName[key].push_back(m.ms);
            if (m.cpuMs && cpuAtMain)
                cpuByName[key].push_back(*m.cpuMs - *cpuAtMain);
        };
        for (const Mark &m : s.marks) {
            if (seen[m.name]++ == 0)
                add(m.name, m);
            last[m.name] = m;
        }
        for (const auto &[name, count] : seen)
            if (count > 1)
                add(name + " (last of " + std::to_string(count) + ")", last[name]);
    }
    std::vector<std::pair<double, std::string>> rows;
    for (const std::string &name : order)
        rows.emplace_back(median(byName[name]), name);
    std::stable_sort(rows.begin(), rows.end());
    std::printf("%s (median ms after the process was started, %zu starts; then the marking thread's CPU ms since main):\n",
                title, starts.size());
    std::printf("  %8.1f  process started\n", 0.0);
    for (const auto &[ms, name] : rows) {
        if (cpuByName.count(name) && cpuByName[name].size() == byName[name].size())
            std::printf("  %8.1f  %-40s cpu %6.1f\n", ms, name.c_str(), median(cpuByName[name]));
        else
            std::printf("  %8.1f  %s\n", ms, name.c_str());
    }
}

bool parse(int argc, char **argv, Options *o)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--app")
            o->app = value;
        else if (key == "--bare")
            o->bare = value;
        else if (key == "--bare-libs")
            o->bareLibs = value;
        else if (key == "--base")
            o->base = value;
        else if (key == "--work")
            o->work = value;
        else if (key == "--runs")
            o->runs = std::max(1, std::atoi(value.c_str()));
        else
            return false;
    }
    if (o->work.empty())
        o->work = std::filesystem::temp_directory_path().string();
    return !o->app.empty() && !o->bare.empty() && !o->base.empty();
}

void goalLine(const char *name, double appMs, double bareMs)
{
    const double ratio = appMs / bareMs;
    std::printf("goal: cold start to the home tab with data, %s: %.1f ms against a bare window's %.1f ms, "
                "%.2f times (goal: at most 2.00) %s\n",
                name, appMs, bareMs, ratio, ratio <= 2.0 ? "holds" : "DOES NOT HOLD");
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, &o)) {
        std::fprintf(stderr, "usage: %s --app APP --bare BARE --base URL [--runs N] [--work DIR]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path used = fs::path(o.work) / "used-home";
    fs::create_directories(used);
    const std::map<std::string, std::string> bareEnv{};
    auto appEnv = [&o](const fs::path &home) {
        return std::map<std::string, std::string>{{"HOME", home.string()},
                                                  {"EXH_BASE_URL", o.base},
                                                  {"EXH_START_PROBE", "1"},
                                                  {"EXH_START_TRACE", "1"}};
    };
    int freshCount = 0;
    auto freshStart = [&]() {
        const fs::path home = fs::path(o.work) / ("fresh-home-" + std::to_string(freshCount++));
        fs::create_directories(home);
        Start s = runOnce(o.app, appEnv(home), "home-painted-with-data");
        std::error_code ignored;
        fs::remove_all(home, ignored);
        return s;
    };

    // One start of each first: libraries in the page cache, and the used folder filled.
    if (!runOnce(o.bare, bareEnv, "first-paint").endMs || !runOnce(o.app, appEnv(used), "home-painted-with-data").endMs)
        return 1;
    std::vector<Start> bare, bareLibs, fresh, usedStarts;
    for (int r = 0; r < o.runs; ++r) {
        bare.push_back(runOnce(o.bare, bareEnv, "first-paint"));
        if (!o.bareLibs.empty()) {
            bareLibs.push_back(runOnce(o.bareLibs, bareEnv, "first-paint"));
            if (!bareLibs.back().endMs)
                return 1;
        }
        fresh.push_back(freshStart());
        usedStarts.push_back(runOnce(o.app, appEnv(used), "home-painted-with-data"));
        if (!bare.back().endMs || !fresh.back().endMs || !usedStarts.back().endMs)
            return 1;
    }
    auto ends = [](const std::vector<Start> &starts) {
        std::vector<double> v;
        for (const Start &s : starts)
            v.push_back(*s.endMs);
        return v;
    };
    const double bareMs = median(ends(bare));
    const double freshMs = median(ends(fresh));
    const double usedMs = median(ends(usedStarts));
    printTimeline("start timeline, app from a fresh home folder", fresh);
    printTimeline("start timeline, app from a used home folder", usedStarts);
    std::printf("bare Qt window, first paint: %.1f ms; app from a fresh folder: %.1f ms; from a used one: %.1f ms "
                "(medians of %d rounds)\n",
                bareMs, freshMs, usedMs, o.runs);
    goalLine("fresh home folder", freshMs, bareMs);
    goalLine("used home folder", usedMs, bareMs);
    if (!bareLibs.empty()) {
        const double libsMs = median(ends(bareLibs));
        std::printf("bound: the bare window loading the app's shared libraries paints at %.1f ms, %.2f times the "
                    "bare window, before any of the app's own code runs\n",
                    libsMs, libsMs / bareMs);
    }
    return 0;
}
