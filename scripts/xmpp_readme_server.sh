#!/usr/bin/env bash
# A private chat server set up only from README.md's deployment notes: the Prosody or ejabberd
# example there is read from the README, moved to loopback, free ports and DIR, the accounts are
# provisioned the way the notes say (prosodyctl; ejabberdctl on a named node with a cookie of its
# own), and the app's settings are printed once a login has gone through. Runs until stopped.
#
# Usage: scripts/xmpp_readme_server.sh [--ejabberd] [--debug] [--refuse-after-login] DIR USER:PASSWORD...
# Prints EXH_IM_SERVER=, EXH_IM_DOMAIN=, EXH_IM_CA= lines, then CHAT_HTTPS_PORT= and CHAT_SERVER_LOG=
# (the server's own log file). --debug raises the server's log level to debug in this copy.
# --refuse-after-login adds one module (scripts/xmpp_refusing_server/) that ends every session
# with a policy-violation stream error half a second after the login, as a throttling server
# does; it logs "LOGIN <unix time> <jid>" for each session.
# Needs: openssl, prosody or ejabberd, python3-slixmpp (the login check).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
kind=prosody
[[ ${1:-} == --ejabberd ]] && { kind=ejabberd; shift; }
level=info
[[ ${1:-} == --debug ]] && { level=debug; shift; }
refuse=
[[ ${1:-} == --refuse-after-login ]] && { refuse=1; shift; }
[[ $# -ge 2 ]] || { echo "usage: $0 [--ejabberd] [--debug] [--refuse-after-login] DIR USER:PASSWORD..." >&2; exit 2; }
dir=$(mkdir -p "$1" && cd "$1" && pwd); shift
chmod 700 "$dir"
mkdir -p "$dir/modules"
# ejabberd's code: /usr/lib/<multiarch triplet>/ejabberd-VERSION, as the package installed it.
[[ $kind == ejabberd ]] && libs=$(dpkg -L ejabberd | sed -n 's|/ejabberd-[^/]*/ebin$||p' | head -n1)
add_module= # sed command that enables the refusing module in the example
if [[ -n $refuse && $kind == prosody ]]; then
  cp "$here/xmpp_refusing_server/mod_refuse_after_bind.lua" "$dir/modules/"
  add_module='s|"posix" }|"posix", "refuse_after_bind" }|'
elif [[ -n $refuse ]]; then
  add_module='s|^  mod_roster: {}|&\n  mod_refuse_after_bind: {}|'
  erlc -o "$dir/modules" -I "$(echo "$libs"/ejabberd-*/include | cut -d' ' -f1)" \
    -I "$(echo /usr/lib/erlang/lib/p1_xmpp-*/include | cut -d' ' -f1)" \
    "$here/xmpp_refusing_server/mod_refuse_after_bind.erl" 2>/dev/null
fi
domain=chat.fair.lan
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
c2s=$(free_port) https=$(free_port)

# The README's example block of one language (lua or yaml).
readme_block() { awk -v lang="$1" '$1 == "```" lang { on = 1; next } on && $1 == "```" { exit } on { sub(/^  /, ""); print }' "$here/../README.md"; }

# A CA of the server's own, and a certificate for the domain, its subdomains and the loopback address.
printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=DNS:%s,DNS:*.%s,IP:127.0.0.1\n' \
  "$domain" "$domain" >"$dir/server.ext"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl req -x509 "${ec[@]}" -keyout "$dir/ca.key" -out "$dir/ca.crt" -subj "/CN=Fair Test CA" -days 3 2>/dev/null
openssl req "${ec[@]}" -keyout "$dir/$domain.key" -out "$dir/server.csr" -subj "/CN=$domain" 2>/dev/null
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
  -out "$dir/$domain.crt" -days 3 -extfile "$dir/server.ext" 2>/dev/null
cat "$dir/$domain.crt" "$dir/$domain.key" >"$dir/$domain.pem"

server=
epmd_before=$(pgrep -x epmd || true)
stopped=
stop() {
  [[ -n $stopped ]] && return; stopped=1
  if [[ $kind == ejabberd ]]; then
    "${ctl[@]}" stop >/dev/null 2>&1 || true
    [[ -n $server ]] && wait "$server" 2>/dev/null
    [[ -z $epmd_before ]] && { epmd -kill >/dev/null 2>&1 || true; }
  elif [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null
  fi
  return 0
}
trap 'stop; exit 0' TERM INT
trap stop EXIT

if [[ $kind == prosody ]]; then
  mkdir -p "$dir/data"
  { # A private instance as root: in the foreground, on loopback alone, only the two ports.
    printf 'run_as_root = true\ndaemonize = false\ninterfaces = { "127.0.0.1" }\nlocal_interfaces = { "127.0.0.1" }\n'
    printf 'https_interfaces = { "127.0.0.1" }\nhttp_ports = { }\nc2s_direct_tls_ports = { }\ns2s_ports = { }\n'
    printf 'component_ports = { }\nproxy65_ports = { }\nplugin_paths = { "%s" }\n' "$dir/modules"
    readme_block lua | sed -e "s|http_host = \"$domain\"|http_host = \"127.0.0.1\"|; s|$domain:5281|127.0.0.1:$https|" \
      -e "s|{ 5222 }|{ $c2s }|; s|{ 5281 }|{ $https }|; s|/run/prosody|$dir|; s|/var/lib/prosody|$dir/data|" \
      -e "s|/var/log/prosody|$dir|; s|/etc/prosody/certs|$dir|g; s|^log = { info = |log = { $level = |" \
      -e "$add_module"
  } >"$dir/prosody.cfg.lua"
  log_file=$dir/prosody.log
  grep -q "c2s_ports = { $c2s }" "$dir/prosody.cfg.lua" || { echo "no Prosody example found in README.md" >&2; exit 1; }
  for account in "$@"; do
    prosodyctl --config "$dir/prosody.cfg.lua" register "${account%%:*}" "$domain" "${account#*:}" 2>/dev/null
  done
  prosody -F --config "$dir/prosody.cfg.lua" >"$dir/prosody.out" 2>&1 & server=$!
else
  mkdir -p "$dir/spool" "$dir/upload"
  readme_block yaml | sed -e "s|$domain:5443|127.0.0.1:$https|; s|/etc/ejabberd/$domain.pem|$dir/$domain.pem|" \
    -e "s|/var/lib/ejabberd/upload|$dir/upload|; s|^loglevel: info|loglevel: $level|" \
    -e "s|^  - port: 5222|  - port: $c2s\n    ip: \"127.0.0.1\"|; s|^  - port: 5443|  - port: $https\n    ip: \"127.0.0.1\"|" \
    -e "$add_module" \
    >"$dir/ejabberd.yml"
  log_file=$dir/ejabberd.log
  grep -q "port: $c2s" "$dir/ejabberd.yml" || { echo "no ejabberd example found in README.md" >&2; exit 1; }
  cookie=$(openssl rand -hex 16) node=exhchat$$@localhost
  printf 'ERL_OPTIONS="-setcookie %s"\n' "$cookie" >"$dir/ejabberdctl.cfg"
  ctl=(ejabberdctl -c "$dir/ejabberdctl.cfg" -f "$dir/ejabberd.yml" --node "$node")
  ERL_LIBS=$libs EJABBERD_CONFIG_PATH=$dir/ejabberd.yml EJABBERD_LOG_PATH=$dir/ejabberd.log HOME=$dir \
    erl -pa "$dir/modules" -sname "$node" -setcookie "$cookie" +sbwt none -noinput -mnesia dir "\"$dir/spool\"" -s ejabberd \
    >"$dir/erl.out" 2>&1 & server=$!
  "${ctl[@]}" started >/dev/null
  for account in "$@"; do
    "${ctl[@]}" register "${account%%:*}" "$domain" "${account#*:}" >/dev/null
  done
fi

# Ready once the first account logs in (SCRAM over verified TLS, as the app does).
first=${1%%:*} first_password=${1#*:}
for _ in $(seq 120); do
  kill -0 "$server" 2>/dev/null || { echo "the $kind server ended; see $dir" >&2; exit 1; }
  /usr/bin/python3 "$here/xmpp_plain_sender.py" 127.0.0.1 "$c2s" "$first@$domain" "$first_password" "$dir/ca.crt" \
    >"$dir/login_check.log" 2>&1 && break
  sleep 1
done
grep -q '^sent' "$dir/login_check.log" || { echo "no login on the $kind server; see $dir" >&2; exit 1; }
printf 'EXH_IM_SERVER=xmpp://127.0.0.1:%s\nEXH_IM_DOMAIN=%s\nEXH_IM_CA=%s\nCHAT_HTTPS_PORT=%s\nCHAT_SERVER_LOG=%s\n' \
  "$c2s" "$domain" "$dir/ca.crt" "$https" "$log_file"
while kill -0 "$server" 2>/dev/null; do sleep 1 & wait $!; done
