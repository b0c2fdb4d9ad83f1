#!/usr/bin/env bash
# Walks the running app under Xvfb, as appwalk does, with steps that hold the mouse button
# down (hold-to-talk) and a picture file to pick.
#
# Usage: scripts/chat_walk.sh BUILD_DIR OUT_DIR < steps   (scripts/chat_walk.steps is the
# chat walk: 张三 logs in, opens 我 → 在线客服, sends a text with an emoji from the panel, two
# seconds of voice and a picture.)
# Steps, one a line (# starts a comment):
#   wait SECONDS | click X Y | type TEXT | key NAME | drag X1 Y1 X2 Y2 | shot NAME | log
#   hold X Y SECONDS      press at X Y, keep the button down, let go after SECONDS
#   picture               type the path of a picture made for the walk into the file dialog
# The app runs with EXH_VOICE_STANDIN=1 (a steady tone stands in for the microphone), a fresh
# home folder and the sample back end on a free loopback port. Extra environment: APP_ENV for
# the app, BACKEND_ARGS for the back end (--long-texts: the long-text fixtures).
# Needs: xvfb xdotool imagemagick.
set -euo pipefail
source "$(dirname "$0")/walk_steps.sh"
build=$1 out=$2
mkdir -p "$out"
tmp=$(mktemp -d); chmod 700 "$tmp"
picture="$tmp/walk_picture.png"
convert -size 240x180 gradient:orange-steelblue "$picture"

cleanup() { kill "${app:-}" "${backend:-}" "${xvfb:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
# shellcheck disable=SC2086
walk_start "$build" "$tmp" EXH_VOICE_STANDIN=1 ${APP_ENV:-}

while read -r verb a b c d; do
  case "$verb" in
    ''|'#'*) ;;
    picture) xdotool type --delay 10 "$picture"; sleep 0.2; xdotool key Return; sleep 1 ;;
    shot) import -window root -crop 320x568+0+0 "$out/$a.png"; echo "$out/$a.png" ;;
    log) cp "$tmp/app.log" "$out/app.log" ;;
    *) walk_step "$verb" "$a" "$b" "$c" "$d" || { echo "unknown step: $verb" >&2; exit 2; } ;;
  esac
  kill -0 "$app" 2>/dev/null || { echo "the app ended during the walk; its log:" >&2; tail -20 "$tmp/app.log" >&2; exit 1; }
done
cp "$tmp/app.log" "$out/app.log"
