#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, starts the sample back end on a loopback port
# and runs the app against it. PORT picks the back end's port (default 8765).
# IM=xmpp also starts a private Prosody and points the app's chat at it (accounts are
# registered in-band at each user's first login).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
targets="exh_app exh_sample_backend"
[ "${IM:-}" = xmpp ] && targets="$targets exh_xmpp_dev_server"
"$root/scripts/build.sh" --target $targets
build=${BUILD_DIR:-$root/build}
port=${PORT:-8765}

"$build/samplebackend/exh_sample_backend" --port "$port" &
backend=$!
prosody_tool=
trap 'kill $backend $prosody_tool 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done

if [ "${IM:-}" = xmpp ]; then
  info=$(mktemp)
  "$build/tests/exh_xmpp_dev_server" --register >"$info" &
  prosody_tool=$!
  for _ in $(seq 100); do
    grep -q '^EXH_IM_CA=' "$info" && break
    kill -0 "$prosody_tool" 2>/dev/null || { echo "the private Prosody did not start" >&2; exit 1; }
    sleep 0.1
  done
  # Only the three settings the tool prints, never anything else from the file.
  while IFS='=' read -r key value; do
    case "$key" in EXH_IM_SERVER|EXH_IM_DOMAIN|EXH_IM_CA) export "$key=$value" ;; esac
  done <"$info"
  rm -f "$info"
  export EXH_IM_REGISTER=1
  echo "chat: private Prosody at $EXH_IM_SERVER (domain $EXH_IM_DOMAIN)"
fi

EXH_BASE_URL="http://127.0.0.1:$port/" "$build/app/exh_app" "$@"
