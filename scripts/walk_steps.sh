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
