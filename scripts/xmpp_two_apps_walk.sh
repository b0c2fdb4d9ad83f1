#!/usr/bin/env bash
# Two app instances chat through one private XMPP server, each on its own virtual screen.
#
# Usage: scripts/xmpp_two_apps_walk.sh BUILD_DIR OUT_DIR < steps
# (scripts/xmpp_two_apps_walk.steps is the walk: 张三 on screen a and 李四 on screen b log in,
# 张三 opens 李四's forum post, taps the author and chats; 李四 finds the text in the messages tab.)
# Starts a private Prosody with in-band registration (build/tests/exh_xmpp_dev_server --register),
# one sample back end on a free loopback port and two apps, each with its own home folder.
# Steps, one a line, each led by the screen it acts on (a or b); # starts a comment:
#   a|b wait SECONDS | click X Y | type TEXT | key NAME | drag X1 Y1 X2 Y2 | shot NAME
#   a|b log              copy that app's log to OUT_DIR/app_a.log or app_b.log
#   a|b picture          type the path of a picture made for the walk into the file dialog
#   a|b stop | start     quit that app (TERM) or start it again on the same home folder
#   x send USER TEXT...  a third account, "visitor", on an ordinary client library (slixmpp: no
#                        origin-id, no stream management) sends each TEXT as one message to USER
#   x forged USER ID TEXT...  the same, each message with a forged stanza-id by USER's account
#                        (<stanza-id by="USER@DOMAIN" id="ID"/>, as if USER's server had given it)
#   a|b offline FROM TEXT...  prints a verdict line: that app's store holds FROM's messages as
#                        TEXT... each once and in this order, all unread (check before opening them)
#   x conflict USER      USER (1024 on screen a, 1025 on b) logs in on slixmpp with the app's own
#                        resource: the server ends the app's stream with a conflict error; prints a
#                        verdict line (the app closed its stream, did not log in again) and the
#                        server's log lines about the close. Neither server reads on after its
#                        stream error, so the app's closing tag is not in their logs: with
#                        CHAT_TRACE_CLOSE=1 gdb watches what the app hands to TLS meanwhile
#                        (SSL_write, x86-64) and the verdict counts its closing tags
# Shots are OUT_DIR/NAME.png of the phone window (320x568). Extra environment: APP_ENV;
# CHAT_SERVER=ejabberd runs a private ejabberd instead of Prosody; CHAT_SETUP=readme sets the
# server up only from README.md's deployment notes (scripts/xmpp_readme_server.sh) with 张三 and
# 李四 provisioned under their chat passwords (scripts/chat_password.sh, the build's cipher key),
# and no in-band registration; that server logs at debug level, its log is kept as
# OUT_DIR/server.log.
# Needs: xvfb xdotool imagemagick prosody (or ejabberd) python3-slixmpp.
set -euo pipefail
source "$(dirname "$0")/walk_steps.sh"
build=$1 out=$2
mkdir -p "$out"
tmp=$(mktemp -d); chmod 700 "$tmp"
mkdir -p "$tmp/a" "$tmp/b"; chmod 700 "$tmp/a" "$tmp/b"
base=$((300 + RANDOM % 300))
declare -A display=([a]=":$base" [b]=":$((base + 1))")
declare -A app=()
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
picture="$tmp/walk_picture.png"
convert -size 240x180 gradient:orange-steelblue "$picture"
visitor_password=$(openssl rand -hex 8)

pids=()
trace=
cleanup() {
  # A debugger still attached lets its app go first.
  [[ -n $trace ]] && { kill -INT "$trace" 2>/dev/null; wait "$trace" 2>/dev/null || true; }
  for pid in "${app[@]}" "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

for side in a b; do
  Xvfb "${display[$side]}" -screen 0 400x700x24 >/dev/null 2>&1 & pids+=($!)
done
"$build/samplebackend/exh_sample_backend" --port "$port" >"$tmp/backend.log" 2>&1 & pids+=($!)
server_flags=()
[[ "${CHAT_SERVER:-prosody}" == ejabberd ]] && server_flags+=(--ejabberd)
register=1
chat_password() { BUILD_DIR=$build EXH_CIPHER_KEY='' EXH_CIPHER_IV='' "$(dirname "$0")/chat_password.sh" "$@"; }
declare -A chat_pw=([1024]=$(chat_password 13800000000 123456) [1025]=$(chat_password 13900000000 654321))
declare -A side_of=([1024]=a [1025]=b)
if [[ "${CHAT_SETUP:-}" == readme ]]; then
  register=0
  "$(dirname "$0")/xmpp_readme_server.sh" "${server_flags[@]}" --debug "$tmp/server" "visitor:$visitor_password" \
    "1024:${chat_pw[1024]}" "1025:${chat_pw[1025]}" \
    >"$tmp/im.env" 2>"$tmp/im.log" & server=$!
else
  "$build/tests/exh_xmpp_dev_server" "${server_flags[@]}" --register --account "visitor:$visitor_password" \
    >"$tmp/im.env" 2>"$tmp/im.log" & server=$!
fi
pids+=("$server")
# The server prints its settings once a real login has gone through (ejabberd takes longest).
for _ in $(seq 3000); do
  grep -q '^EXH_IM_CA=' "$tmp/im.env" && break
  kill -0 "$server" 2>/dev/null || { echo "the private chat server did not start:" >&2; cat "$tmp/im.log" >&2; exit 1; }
  sleep 0.1
done
for _ in $(seq 50); do (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
im_env=()
while IFS='=' read -r key value; do
  case "$key" in EXH_IM_SERVER|EXH_IM_DOMAIN|EXH_IM_CA) im_env+=("$key=$value") ;; esac
done <"$tmp/im.env"
echo "chat server: ${im_env[*]}"

start_app() {
  local side=$1
  # The chat client's connection steps (session ready, link down) are logged for the verdicts.
  # shellcheck disable=SC2086
  env HOME="$tmp/$side" XDG_RUNTIME_DIR="$tmp/$side" DISPLAY="${display[$side]}" QT_QPA_PLATFORM=xcb \
      QT_LOGGING_RULES="exh.im.xmpp.info=true" \
      EXH_BASE_URL="http://127.0.0.1:$port/" "${im_env[@]}" EXH_IM_REGISTER=$register ${APP_ENV:-} \
      "$build/app/exh_app" >>"$tmp/app_$side.log" 2>&1 &
  app[$side]=$!
}
wait_for_window() {
  DISPLAY=${display[$1]} xdotool search --sync --onlyvisible --pid "${app[$1]}" >/dev/null 2>&1 || sleep 2
}
for side in a b; do start_app "$side"; done
for side in a b; do wait_for_window "$side"; done
server_port=$(sed -n 's/^EXH_IM_SERVER=.*://p' "$tmp/im.env")
domain=$(sed -n 's/^EXH_IM_DOMAIN=//p' "$tmp/im.env")
ca=$(sed -n 's/^EXH_IM_CA=//p' "$tmp/im.env")
server_log=$(sed -n 's/^CHAT_SERVER_LOG=//p' "$tmp/im.env")

# The texts of FROM's messages in SIDE's store, one a line in the order shown, with the unread count.
offline_verdict() {
  local side=$1 from=$2; shift 2
  local db got=() unread row text found
  db=$(find "$tmp/$side" -name im.sqlite | head -1)
  [[ -n $db ]] || { echo "verdict: FAIL no chat store on screen $side"; return; }
  while IFS= read -r row; do
    found='?'
    for text in "$@"; do [[ $row == *"$text"* ]] && found=$text; done
    got+=("$found")
  done < <(sqlite3 -readonly "$db" "SELECT bodies FROM messages WHERE chatter = '$from' ORDER BY ts, rowid")
  unread=$(sqlite3 -readonly "$db" "SELECT count(*) FROM messages WHERE chatter = '$from' AND isRead = 0")
  if [[ "${got[*]}" == "$*" && $unread == "$#" ]]; then
    echo "verdict: ok $from's messages on screen $side: ${got[*]} (each once, in order), unread $unread"
  else
    echo "verdict: FAIL $from's messages on screen $side: ${got[*]:-none} (want $*), unread $unread (want $#)"
  fi
}

# USER's app is pushed out by a login with its own resource; its stream must end cleanly, once.
conflict_step() {
  local user=$1 side=${side_of[$1]} logins mark logins_seen closes
  logins=$(grep -c 'session ready' "$tmp/app_$side.log" || true)
  mark=$(wc -l <"${server_log:-/dev/null}")
  if [[ ${CHAT_TRACE_CLOSE:-} == 1 ]]; then
    printf '%s\n' 'set pagination off' 'set print elements 0' 'break SSL_write' 'commands 1' 'silent' \
      'eval "output *(char (*)[%d])$rsi", (int)$rdx' 'printf "\n"' 'continue' 'end' 'continue' >"$tmp/trace.gdb"
    gdb -p "${app[$side]}" -batch -x "$tmp/trace.gdb" >"$out/ssl_write_$side.log" 2>&1 & trace=$!
    for _ in $(seq 300); do grep -q '^Breakpoint 1 at' "$out/ssl_write_$side.log" && break; sleep 0.1; done
  fi
  /usr/bin/python3 "$(dirname "$0")/xmpp_plain_sender.py" 127.0.0.1 "$server_port" "$user@$domain/phone" \
    "${chat_pw[$user]}" "$ca" >>"$out/conflict.log" 2>&1 \
    || { echo "the second login of $user failed:" >&2; tail -5 "$out/conflict.log" >&2; exit 1; }
  sleep 6
  if [[ -n $trace ]]; then
    kill -INT "$trace"; wait "$trace" || true; trace=
    closes=$(grep -c '^"</stream:stream>"$' "$out/ssl_write_$side.log" || true)
    if [[ $closes == 1 ]]; then echo "verdict: ok app $side wrote </stream:stream> once after the conflict"
    else echo "verdict: FAIL app $side wrote </stream:stream> $closes times after the conflict (want 1)"; fi
  fi
  # The second client's own login is the one login the server may see from here on.
  logins_seen=1
  [[ -n $server_log ]] && logins_seen=$(tail -n "+$((mark + 1))" "$server_log" | grep -cE "[Aa]uthenticat(ed as|ion for) $user@" || true)
  if ! grep -q 'stream error from server: "conflict"' "$tmp/app_$side.log"; then
    echo "verdict: FAIL app $side heard no conflict"
  elif [[ $(grep -c 'session ready' "$tmp/app_$side.log" || true) != "$logins" || $logins_seen != 1 ]]; then
    echo "verdict: FAIL app $side logged in again after the conflict"
  else
    echo "verdict: ok app $side ended its session on the conflict and stayed out"
  fi
  [[ -n $server_log ]] && tail -n "+$((mark + 1))" "$server_log" >"$out/server_conflict.log" \
    && echo "server log from the conflict on: $out/server_conflict.log"
  return 0
}

while read -r side verb a b c d; do
  case "$side" in
    ''|'#'*) continue ;;
    a|b) ;;
    x) [[ $verb == conflict ]] && { conflict_step "$a"; continue; }
       forge=()
       if [[ $verb == forged ]]; then forge=(--stanza-id "$b"); read -ra texts <<<"$c $d"
       elif [[ $verb == send ]]; then read -ra texts <<<"$b $c $d"
       else echo "unknown step: x $verb" >&2; exit 2; fi
       /usr/bin/python3 "$(dirname "$0")/xmpp_plain_sender.py" "${forge[@]}" 127.0.0.1 "$server_port" "visitor@$domain" \
         "$visitor_password" "$ca" "$a@$domain" "${texts[@]}" >>"$out/visitor.log" 2>&1 \
         || { echo "the visitor's messages were not sent:" >&2; tail -5 "$out/visitor.log" >&2; exit 1; }
       continue ;;
    *) echo "unknown screen: $side" >&2; exit 2 ;;
  esac
  export DISPLAY=${display[$side]}
  case "$verb" in
    shot) import -window root -crop 320x568+0+0 "$out/$a.png"; echo "$out/$a.png" ;;
    log) cp "$tmp/app_$side.log" "$out/app_$side.log" ;;
    offline) read -ra texts <<<"$b $c $d"; offline_verdict "$side" "$a" "${texts[@]}" ;;
    picture) xdotool type --delay 10 "$picture"; sleep 0.2; xdotool key Return; sleep 1 ;;
    stop) kill "${app[$side]}"; wait "${app[$side]}" 2>/dev/null || true; app[$side]=; continue ;;
    start) start_app "$side"; wait_for_window "$side" ;;
    *) walk_step "$verb" "$a" "$b" "$c" "$d" || { echo "unknown step: $verb" >&2; exit 2; } ;;
  esac
  kill -0 "${app[$side]}" 2>/dev/null || { echo "app $side ended during the walk; its log:" >&2; tail -20 "$tmp/app_$side.log" >&2; exit 1; }
done
for side in a b; do cp "$tmp/app_$side.log" "$out/app_$side.log"; done
cp "$tmp/im.log" "$out/im_server.log"
[[ -n $server_log ]] && cp "$server_log" "$out/server.log"
true
