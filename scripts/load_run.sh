#!/usr/bin/env bash
# The whole instrumented suite under load: RUNS runs in a row of ctest with CTEST_JOBS programs,
# pinned to CPULIST, while a clean build of the project (a plain tree, compiler cache off) runs
# beside it on the same CPUs, started a minute before the tests and restarted whenever it ends.
#
# Usage: scripts/load_run.sh OUT_DIR CPULIST CTEST_JOBS BUILD_JOBS RUNS [ctest options]
#   e.g. scripts/load_run.sh /tmp/load2 0,1 4 2 3     (2 cores)
#        scripts/load_run.sh /tmp/load8 0-7 16 8 3    (8 cores)
# Needs build-sanitize/ built (./scripts/test.sh). OUT_DIR gets summary.log (each run's time and
# result), runN.log (ctest's output) and load.log (the load average every 30 s).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1 cpus=$2 jobs=$3 bjobs=$4 runs=$5
shift 5
mkdir -p "$out"
lb=$(mktemp -d)
CCACHE_DISABLE=1 cmake -S "$root" -B "$lb" -G Ninja >/dev/null 2>&1
( while [ ! -e "$out/stop" ]; do
    CCACHE_DISABLE=1 taskset -c "$cpus" cmake --build "$lb" -j "$bjobs" >>"$out/build.log" 2>&1
    cmake --build "$lb" --target clean >/dev/null 2>&1
  done ) & builder=$!
( while [ ! -e "$out/stop" ]; do echo "$(date +%T) $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/load.log"; sleep 30; done ) & logger=$!
sleep 60
cd "$root/build-sanitize"
source "$root/scripts/sanitize-env.sh"
export QT_QPA_PLATFORM=offscreen
for i in $(seq 1 "$runs"); do
  XDG_RUNTIME_DIR=$(mktemp -d); chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
  start=$(date +%s)
  taskset -c "$cpus" ctest --output-on-failure -j "$jobs" "$@" >"$out/run$i.log" 2>&1
  echo "run $i rc=$? secs=$(($(date +%s) - start)) $(grep -E 'tests (passed|failed)' "$out/run$i.log")" >>"$out/summary.log"
  rm -rf "$XDG_RUNTIME_DIR"
done
touch "$out/stop"
pkill -f "$lb" || true
wait "$builder" 2>/dev/null
# The logger may sleep through the stop file's short life: end it here.
kill "$logger" 2>/dev/null
rm -rf "$lb" "$out/stop"
cat "$out/summary.log"
