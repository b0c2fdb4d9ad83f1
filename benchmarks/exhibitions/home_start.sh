#!/usr/bin/env bash
# Cold start to the first painted exhibition home tab with data from the sample back end,
# against a bare Qt window's start, in the same run. Each start is a new process; the
# figure is the median time to first paint of RUNS starts of each, taken in turns.
#   BUILD_DIR=build-release RUNS=15 benchmarks/exhibitions/home_start.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-release}
runs=${RUNS:-15}
port=${PORT:-18765}
demo=$build/exhibitions/exh_home_demo
backend_bin=$build/samplebackend/exh_sample_backend
[[ -x $demo && -x $backend_bin ]] || { echo "build exh_home_demo and exh_sample_backend in $build first" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"

"$backend_bin" --port "$port" >/dev/null &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done
export EXH_BASE_URL="http://127.0.0.1:$port/"

# Milliseconds from just before the process starts to its first paint (the program
# prints the wall-clock time of that paint); its exit is not counted.
wall_ms() {
  local start painted
  start=$(date +%s%3N)
  painted=$(timeout 30 "$@" 2>/dev/null | sed -n 's/.*, at \([0-9]*\)$/\1/p')
  [[ -n $painted ]] || { echo "no paint reported by: $*" >&2; exit 1; }
  echo $((painted - start))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One start of each first, so both read their libraries from a warm page cache.
wall_ms "$demo" --bare >/dev/null
wall_ms "$demo" --until-painted >/dev/null
bare=() home=()
for _ in $(seq "$runs"); do
  bare+=("$(wall_ms "$demo" --bare)")
  home+=("$(wall_ms "$demo" --until-painted)")
done
bare_ms=$(printf '%s\n' "${bare[@]}" | median)
home_ms=$(printf '%s\n' "${home[@]}" | median)
ratio=$(awk -v h="$home_ms" -v b="$bare_ms" 'BEGIN { printf "%.2f", h / b }')
echo "bare Qt window, first paint:           ${bare_ms} ms (median of $runs)"
echo "home tab with data, first paint:       ${home_ms} ms (median of $runs)"
echo "ratio home / bare:                     ${ratio} (goal: at most 2)"
