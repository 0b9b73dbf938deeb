# The game in a real window under its own Xvfb: the window maps with its
# title and default size, and closing it, SIGTERM and SIGINT end the game at
# once with status 0; with no display the program says so in one line and
# ends with status 1.
#
#   bash window_smoke.sh TURFWICK-HEADLESS TURFWICK
set -u
window_program=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/window_session.bash"

start_game
geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | grep Geometry | tr -d ' ')
[ "$geometry" = "Geometry:960x720" ] || fail "default window is '$geometry', not 960x720 on a 1024x768 desktop"

for ending in close TERM INT; do
  [ -n "$game_pid" ] || start_game
  sleep 0.3  # the game is waiting at its first screen by now
  case $ending in
    close) python3 "$here/close_window.py" "$window" ;;
    *) kill -"$ending" "$game_pid" ;;
  esac
  wait_for_end
  [ "$status" = 0 ] || fail "ended by $ending: status $status, not 0"
  [ -s "$work/stderr" ] && fail "ended by $ending: wrote to standard error: $(cat "$work/stderr")"
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null && game_pid=
done

# No display at all, and one that cannot be opened.
for display in none ":$((display_number + 1000))"; do
  if [ "$display" = none ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$window_program" >"$work/stdout" 2>"$work/stderr"
  else
    env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$display" timeout 10 "$window_program" >"$work/stdout" 2>"$work/stderr"
  fi
  status=$?
  [ "$status" = 1 ] || fail "display $display: status $status, not 1"
  lines=$(wc -l <"$work/stderr")
  [ "$lines" = 1 ] || fail "display $display: $lines lines on standard error, not 1: $(cat "$work/stderr")"
  grep -q display "$work/stderr" || fail "display $display: the message does not name the display: $(cat "$work/stderr")"
done

finish "window smoke test passed"
