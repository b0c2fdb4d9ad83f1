#!/usr/bin/env bash
# Cold start of the real app, as the README's run command starts it (the sample back end
# running), to the first paint of the home tab with the rows of its three lists, against a bare
# Qt Widgets window of the same size, side by side in one run. Each start is a new process; the
# figure is the median of RUNS starts of each, taken in turns: the app once from a fresh home
# folder each time and once from the folder of an earlier run. Also prints the start's
# timeline (exh_start_bench reads the app's EXH_START_TRACE lines).
#   BUILD_DIR=build-release RUNS=15 benchmarks/start/app_start.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build-release}
runs=${RUNS:-15}
app=$build/app/exh_app
bare=$build/benchmarks/exh_bare_window
bench=$build/benchmarks/exh_start_bench
bare_libs=$build/benchmarks/exh_bare_window_app_libs
backend_bin=$build/samplebackend/exh_sample_backend
[[ -x $app && -x $bare && -x $bare_libs && -x $bench && -x $backend_bin ]] || { echo "build exh_app, exh_bare_window, exh_bare_window_app_libs, exh_start_bench and exh_sample_backend in $build first" >&2; exit 1; }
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

"$bench" --app "$app" --bare "$bare" --bare-libs "$bare_libs" --base "$base" --runs "$runs" --work "$work"
