#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, starts the sample back end on a loopback port
# and runs the app against it. PORT picks the back end's port (default 8765).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" --target exh_app exh_sample_backend
build=${BUILD_DIR:-$root/build}
port=${PORT:-8765}

"$build/samplebackend/exh_sample_backend" --port "$port" &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

EXH_BASE_URL="http://127.0.0.1:$port/" "$build/app/exh_app" "$@"
