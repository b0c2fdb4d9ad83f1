#!/usr/bin/env bash
# Builds a release tree in build-release/ and runs every benchmark program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export BUILD_DIR=$root/build-release
CMAKE_ARGS="-DCMAKE_BUILD_TYPE=Release" "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
for b in "$BUILD_DIR"/benchmarks/bench_*; do
  [[ -x "$b" ]] && "$b" "$@"
done
