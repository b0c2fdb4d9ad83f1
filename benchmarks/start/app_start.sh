#!/usr/bin/env bash
# Cold start of the real app, as the README's run command starts it, to the first paint of the
# home tab with the rows of its three lists, against a bare Qt Widgets window of the same size,
# side by side in one run. Each start is a new process; the figure is the median of RUNS starts
# of each, taken in turns: the app once from a fresh home folder each time and once from the
# folder of an earlier run.
#   BUILD_DIR=build-release RUNS=15 benchmarks/start/app_start.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-release}
runs=${RUNS:-15}
app=$build/app/exh_app
bare=$build/benchmarks/exh_bare_window
backend_bin=$build/samplebackend/exh_sample_backend
[[ -x $app && -x $bare && -x $backend_bin ]] || { echo "build exh_app, exh_bare_window and exh_sample_backend in $build first" >&2; exit 1; }
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
chmod 0700 "$work"
export XDG_RUNTIME_DIR=$work
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null || echo 18765)

"$backend_bin" --port "$port" >/dev/null 2>&1 &
backend=$!
trap 'kill $backend 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done
base="http://127.0.0.1:$port/"

# Milliseconds from just before the process starts to the paint it reports.
wall_ms() {
  local start painted
  start=$(date +%s%3N)
  painted=$(timeout 30 "$@" 2>/dev/null | sed -n 's/.* at \([0-9]*\)$/\1/p' | head -1)
  [[ -n $painted ]] || { echo "no paint reported by: $*" >&2; exit 1; }
  echo $((painted - start))
}
app_in() { wall_ms env HOME="$1" EXH_BASE_URL="$base" EXH_START_PROBE=1 "$app"; }
fresh_app() { local home; home=$(mktemp -d -p "$work"); app_in "$home"; rm -rf "$home"; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

used=$work/used-home
mkdir -p "$used"
# One start of each first: libraries in the page cache, and the used folder filled.
wall_ms "$bare" >/dev/null
app_in "$used" >/dev/null
b=() f=() u=()
for _ in $(seq "$runs"); do
  b+=("$(wall_ms "$bare")")
  f+=("$(fresh_app)")
  u+=("$(app_in "$used")")
done
bare_ms=$(printf '%s\n' "${b[@]}" | median)
fresh_ms=$(printf '%s\n' "${f[@]}" | median)
used_ms=$(printf '%s\n' "${u[@]}" | median)
line() {
  awk -v name="$1" -v a="$2" -v b="$bare_ms" 'BEGIN {
    r = a / b; printf "goal: cold start to the home tab with data, %s: %s ms against a bare window'"'"'s %s ms, %.2f times (goal: at most 2.00) %s\n",
      name, a, b, r, (r <= 2.0) ? "holds" : "DOES NOT HOLD" }'
}
echo "bare Qt window, first paint: ${bare_ms} ms; app from a fresh folder: ${fresh_ms} ms; from a used one: ${used_ms} ms (medians of $runs)"
line "fresh home folder" "$fresh_ms"
line "used home folder" "$used_ms"
