# The pointer and keyboard steps the walk scripts share, on the current DISPLAY:
# walk_step VERB A B C D runs one step and answers 1 for a verb it does not know (the caller's
# own steps: shots, logs, pictures).
walk_step() {
  local verb=$1 a=${2:-} b=${3:-} c=${4:-} d=${5:-}
  case "$verb" in
    wait) sleep "$a" ;;
    click) xdotool mousemove "$a" "$b" click 1; sleep 0.4 ;;
    hold) xdotool mousemove "$a" "$b" mousedown 1; sleep "$c"; xdotool mouseup 1; sleep 0.5 ;;
    type) xdotool type --delay 20 "$a${b:+ $b}${c:+ $c}${d:+ $d}"; sleep 0.2 ;;
    key) xdotool key "$a"; sleep 0.3 ;;
    drag) xdotool mousemove "$a" "$b" mousedown 1
          local i
          for i in 1 2 3 4 5 6 7 8; do
            xdotool mousemove $((a + (c - a) * i / 8)) $((b + (d - b) * i / 8)); sleep 0.03
          done
          xdotool mouseup 1; sleep 0.5 ;;
    *) return 1 ;;
  esac
}

# walk_start BUILD_DIR TMP [NAME=VALUE ...]: Xvfb on a free display, the sample back end on a
# free loopback port (with the options in BACKEND_ARGS, e.g. --long-texts) and the app (with
# the given environment) in a fresh home folder TMP, its
# log in TMP/app.log; returns once its window shows. Sets and exports DISPLAY, and sets xvfb,
# backend and app to their process ids for the caller's clean-up.
walk_start() {
  local build=$1 tmp=$2; shift 2
  local display=:$((300 + RANDOM % 500)) port
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  Xvfb "$display" -screen 0 400x700x24 >/dev/null 2>&1 & xvfb=$!
  # shellcheck disable=SC2086
  "$build/samplebackend/exh_sample_backend" --port "$port" ${BACKEND_ARGS:-} >"$tmp/backend.log" 2>&1 & backend=$!
  for _ in $(seq 50); do (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
  env HOME="$tmp" XDG_RUNTIME_DIR="$tmp" DISPLAY="$display" QT_QPA_PLATFORM=xcb \
      EXH_BASE_URL="http://127.0.0.1:$port/" "$@" "$build/app/exh_app" >"$tmp/app.log" 2>&1 & app=$!
  export DISPLAY=$display
  xdotool search --sync --onlyvisible --pid "$app" >/dev/null 2>&1 || sleep 2
}
