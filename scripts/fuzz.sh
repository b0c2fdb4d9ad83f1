#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each on a copy of its seed corpus.
#   ./scripts/fuzz.sh                 every target for $FUZZ_SECONDS (default 5) seconds
#   ./scripts/fuzz.sh qr_scan -runs=10000000 -jobs=4 -workers=4   one target, libFuzzer options
# A crash, a sanitizer report or a leak fails the run; the input is kept in build-fuzz/crashes/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
"$root/scripts/setup.sh"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# The libraries compile in batches as in the sanitizer tree (a third less compile time).
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  CC=clang CXX=clang++ CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" \
    cmake -S "$root" -B "$build" -G Ninja -DEXH_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DEXH_UNITY_BUILD=ON ${CMAKE_ARGS:-} >/dev/null
fi
# FUZZ_NO_BUILD=1 runs the targets as built (a long run beside a build of new targets).
[[ -n "${FUZZ_NO_BUILD:-}" ]] || cmake --build "$build" --target fuzzers -- ${FUZZ_BUILD_JOBS:+-j$FUZZ_BUILD_JOBS}

targets=()
if [[ $# -gt 0 && "$1" != -* ]]; then
  targets=("$1")
  shift
else
  for f in "$root"/tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
options=("$@")
[[ ${#options[@]} -gt 0 ]] || options=("-max_total_time=${FUZZ_SECONDS:-5}")

# A small quarantine and short allocation stacks: several times more runs a second.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:malloc_context_size=8${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/crashes"
passed=0 failed=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  cp -n "$root/tests/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  # Parallel jobs (-jobs=N) write fuzz-<n>.log files into the folder they start in.
  logs="$build/fuzz-logs/$t"
  rm -rf "$logs"
  mkdir -p "$logs"
  log="$logs/main.log"
  if (cd "$logs" && "$build/tests/fuzz/fuzz_$t" -artifact_prefix="$build/crashes/$t-" -print_final_stats=1 \
       -max_len=65536 "${options[@]}" "$corpus" >"$log" 2>&1) \
     && ! cat "$logs"/*.log | grep -qE "ERROR: |runtime error|deadly signal"; then
    # With -jobs, main.log repeats each job's own log: count the jobs' logs only.
    counted=("$logs"/fuzz-*.log)
    [[ -e ${counted[0]} ]] || counted=("$log")
    runs=$(cat "${counted[@]}" | grep "stat::number_of_executed_units" | awk '{s+=$2} END {print s+0}')
    echo "fuzz_$t: $runs runs, no fault"
    passed=$((passed + 1))
  else
    echo "fuzz_$t: FAILED (see $log)"
    cat "$logs"/*.log | grep -E "ERROR|runtime error|SUMMARY|Test unit written" | head -5 || true
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
