#!/usr/bin/env bash
# The app against a chat server that ends every session right after the login (policy-violation):
# its logins must come at growing intervals, not every two seconds.
#
# Usage: scripts/xmpp_backoff_walk.sh BUILD_DIR OUT_DIR [--ejabberd]
# Starts a private server from the deployment notes with the refusing module
# (scripts/xmpp_readme_server.sh --refuse-after-login) and 张三's chat account, walks the app
# through scripts/xmpp_backoff_walk.steps (chat_walk.sh: login, then 150 s alone), and prints the
# server's login times with the gap before each, then a verdict line: each gap at least 1.5 times
# the one before until they reach the app's cap (30 s), and none below it after that.
# Needs: what chat_walk.sh and xmpp_readme_server.sh need; erlc for ejabberd's module.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 out=$2; shift 2
mkdir -p "$out"
tmp=$(mktemp -d); chmod 700 "$tmp"
server=
cleanup() { [[ -n $server ]] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$tmp"; }
trap cleanup EXIT
password=$(BUILD_DIR=$build EXH_CIPHER_KEY='' EXH_CIPHER_IV='' "$here/chat_password.sh" 13800000000 123456)
"$here/xmpp_readme_server.sh" "$@" --refuse-after-login "$tmp/server" "1024:$password" >"$tmp/im.env" 2>"$tmp/im.log" & server=$!
for _ in $(seq 3000); do
  grep -q '^CHAT_SERVER_LOG=' "$tmp/im.env" && break
  kill -0 "$server" 2>/dev/null || { echo "the private chat server did not start:" >&2; cat "$tmp/im.log" >&2; exit 1; }
  sleep 0.1
done
app_env=$(grep -E '^EXH_IM_(SERVER|DOMAIN|CA)=' "$tmp/im.env" | tr '\n' ' ')
log=$(sed -n 's/^CHAT_SERVER_LOG=//p' "$tmp/im.env")
start=$(date +%s.%N)
APP_ENV="$app_env QT_LOGGING_RULES=exh.im.xmpp.info=true" "$here/chat_walk.sh" "$build" "$out" <"$here/xmpp_backoff_walk.steps"
cp "$log" "$out/server.log"
# The app's sessions (its fixed resource), after the server's own login check.
grep -o 'LOGIN [0-9.]* 1024@[^ ]*/phone' "$log" | awk -v start="$start" '$2 > start { print $2 }' | awk '
  NR == 1 { first = $1 }
  NR > 1 { gap = $1 - prev; gaps[NR] = gap }
  { printf "login %s +%.1f s%s\n", strftime("%H:%M:%S", $1) sprintf(".%03d", ($1 * 1000) % 1000), $1 - first,
           (NR > 1 ? sprintf(" (gap %.1f s)", gap) : ""); prev = $1 }
  END {
    ok = NR >= 5
    for (i = 3; i <= NR; i++)
      if (gaps[i - 1] < 29 ? gaps[i] < 1.5 * gaps[i - 1] : gaps[i] < 29) ok = 0
    printf "verdict: %s %d logins in %.0f s%s\n", ok ? "ok" : "FAIL", NR, prev - first,
           ok ? ", at growing intervals up to the cap" : ", not at growing intervals"
  }' | tee "$out/logins.txt"
