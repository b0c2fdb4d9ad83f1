#!/usr/bin/env bash
# The app's memory against a chat server that turns hostile after the login.
#
# Usage: scripts/xmpp_hostile_walk.sh BUILD_DIR SHAPE MEGABYTES
# (SHAPE as scripts/xmpp_hostile_server.py takes it; none gives the figure of a quiet server.)
# Makes a CA and a certificate for exh.test, starts Xvfb, the sample back end, the hostile server
# and the app (trusting that CA), logs in as 13800000000 through the window, samples the app's
# VmRSS every half second for 30 s and prints the figure before the login and the highest,
# then how often the app refused the server's data and how often it was logged in again.
# Needs: xvfb xdotool openssl python3.
set -euo pipefail
build=$1 shape=$2 mb=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/walk_steps.sh"
tmp=$(mktemp -d); chmod 700 "$tmp"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/ca.key" -out "$tmp/ca.crt" -days 2 \
  -subj "/CN=Hostile walk CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$tmp/server.key" -out "$tmp/server.csr" -subj "/CN=exh.test" 2>/dev/null
printf 'subjectAltName=DNS:exh.test\n' >"$tmp/ext.cnf"
openssl x509 -req -in "$tmp/server.csr" -CA "$tmp/ca.crt" -CAkey "$tmp/ca.key" -CAcreateserial \
  -out "$tmp/server.crt" -days 2 -extfile "$tmp/ext.cnf" 2>/dev/null

bport=$(free_port) xport=$(free_port)
export DISPLAY=:$((700 + RANDOM % 100))
Xvfb "$DISPLAY" -screen 0 400x700x24 >/dev/null 2>&1 & pids+=($!)
"$build/samplebackend/exh_sample_backend" --port "$bport" >"$tmp/backend.log" 2>&1 & pids+=($!)
python3 "$here/xmpp_hostile_server.py" "$shape" "$xport" "$mb" "$tmp" >"$tmp/server.log" 2>&1 & pids+=($!)
mkdir "$tmp/home"
env HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=xcb EXH_BASE_URL="http://127.0.0.1:$bport/" \
  EXH_IM_SERVER="xmpp://127.0.0.1:$xport" EXH_IM_DOMAIN=exh.test EXH_IM_CA="$tmp/ca.crt" \
  "$build/app/exh_app" >"$tmp/app.log" 2>&1 & app=$!; pids+=($app)
sleep 6
rss() { awk '/VmRSS/{print $2}' "/proc/$app/status"; }
idle=$(rss)
# The guide away, the messages tab, its "登录", then the number, the password and "登录".
for xy in "160 543" "290 548" "210 457"; do walk_step click $xy; walk_step wait 1; done
walk_step click 160 213; walk_step type 13800000000
walk_step click 160 258; walk_step type 123456
walk_step click 160 369
peak=$idle
for _ in $(seq 60); do r=$(rss); [ "$r" -gt "$peak" ] && peak=$r; sleep 0.5; done
echo "shape=$shape sent=${mb}MB each time rss_before_login=$((idle / 1024))MB highest=$((peak / 1024))MB growth=$(((peak - idle) / 1024))MB"
echo "logins on the server: $(grep -c ' bound ' "$tmp/server.log"); the app refused its data: $(grep -c 'refusing server data' "$tmp/app.log")"
grep -a 'refusing server data' "$tmp/app.log" | sort | uniq -c | head -3
