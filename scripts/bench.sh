#!/usr/bin/env bash
# Builds a release tree in build-release/, runs every benchmark program and the start-up
# benchmark, then repeats the goal lines together at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export BUILD_DIR=$root/build-release
CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release" "$root/scripts/build.sh"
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
grep '^goal: ' "$log"
