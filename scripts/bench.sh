#!/usr/bin/env bash
# Builds the benchmarks and the programs they start in a release tree (build-release/), runs
# every benchmark program and the start-up benchmark, then repeats the goal lines together at
# the end. Arguments go to the benchmark programs (for example --benchmark_repetitions=9).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export BUILD_DIR=$root/build-release
CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-}" "$root/scripts/build.sh" ${BUILD_JOBS:+-j"$BUILD_JOBS"} \
  --target bench_util bench_model bench_net bench_chat exh_bare_window exh_bare_window_app_libs exh_start_bench exh_sample_backend exh_app
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for b in "$BUILD_DIR"/benchmarks/bench_*; do
  # Only the programs: the build also leaves folders with these names.
  [[ -f $b && -x $b ]] || continue
  "$b" "$@" | tee -a "$log"
done
"$root/benchmarks/start/app_start.sh" | tee -a "$log"
echo
echo "Summary:"
# The console reporter's colour codes may lead a line: dropped before the match.
sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^(goal|bound): '
