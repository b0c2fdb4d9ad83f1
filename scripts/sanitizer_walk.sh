#!/usr/bin/env bash
# Walks the sanitizer-built app under Xvfb, ends it as the system would, and fails on any
# sanitizer report, up to the end of its exit (where function-local statics are destroyed).
#
# Usage: scripts/sanitizer_walk.sh BUILD_DIR OUT_DIR < steps
# (scripts/sanitizer_walk.steps opens the compose pop-up, a web page, the forum, a chat and the
# "我" tab.) Steps as scripts/chat_walk.sh takes them: wait | click | type | key | drag | hold |
# shot NAME | log. The app runs with scripts/sanitize-env.sh's settings, a fresh home folder and
# the sample back end on a free loopback port; extra environment: APP_ENV. After the last step
# it gets SIGTERM (its loop quits as on a closed window) and the script waits for its exit.
# OUT_DIR gets the screenshots and app.log. Needs: xvfb xdotool imagemagick.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/walk_steps.sh"
source "$here/sanitize-env.sh"
build=$1 out=$2
mkdir -p "$out"
tmp=$(mktemp -d); chmod 700 "$tmp"

cleanup() { kill "${app:-}" "${backend:-}" "${xvfb:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
# No session bus: without an address, libdbus (under the keyring and the tray lookup) tries
# to start one through the X display and leaks a string on that road, inside the library.
# Mesa's software GL driver (GLX under Xvfb) is unloaded when the display closes at exit, before
# the leak check runs: two records it still points at from its own data then read as leaks from
# code that is gone. Preloaded (after the sanitizer's run-time, which must come first), it stays
# loaded and they stay reachable, as in a plain run.
preload=()
driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n1 || true)
asan=$(gcc -print-file-name=libasan.so)
[[ -n "$driver" && -e "$asan" ]] && preload=("LD_PRELOAD=$(readlink -f "$asan"):$driver")
# shellcheck disable=SC2086
walk_start "$build" "$tmp" EXH_VOICE_STANDIN=1 DBUS_SESSION_BUS_ADDRESS=disabled: "${preload[@]}" ${APP_ENV:-}

while read -r verb a b c d; do
  case "$verb" in
    ''|'#'*) ;;
    shot) import -window root -crop 320x568+0+0 "$out/$a.png"; echo "$out/$a.png" ;;
    log) cp "$tmp/app.log" "$out/app.log" ;;
    *) walk_step "$verb" "$a" "$b" "$c" "$d" || { echo "unknown step: $verb" >&2; exit 2; } ;;
  esac
  if ! kill -0 "$app" 2>/dev/null; then
    cp "$tmp/app.log" "$out/app.log"
    echo "the app ended during the walk; its log is $out/app.log" >&2
    exit 1
  fi
done

# The exit is part of the walk: wait for it (the leak check and the statics come last).
kill -TERM "$app"
status=0
for _ in $(seq 600); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then
  echo "the app did not exit within 60 s of SIGTERM" >&2
  kill -KILL "$app"
fi
wait "$app" || status=$?
app=
cp "$tmp/app.log" "$out/app.log"
if grep -aE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error|SUMMARY: [A-Za-z]+Sanitizer' "$out/app.log"; then
  echo "sanitizer report in $out/app.log" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "the app exited with $status; its log is $out/app.log" >&2
  exit 1
fi
echo "walked and exited with no sanitizer report"
