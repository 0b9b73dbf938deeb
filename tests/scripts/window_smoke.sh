# The game in a real window under its own Xvfb: the window maps with its
# title and default size, and closing it, SIGTERM and SIGINT end the game at
# once with status 0; with no display the program says so in one line and
# ends with status 1.
#
#   bash window_smoke.sh TURFWICK-HEADLESS TURFWICK
set -u
window_program=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
  echo "skipped: Xvfb or xdotool is missing"
  exit 0
fi

work=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Xvfb picks a free display number itself and writes it once it is ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
if [ ! -s "$work/display" ]; then
  echo "FAIL: Xvfb did not start"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# Starts the game and waits for its window; sets game_pid and window.
start_game() {
  "$window_program" 2>"$work/stderr" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^KORVAL TURFWICK ZETA$' | head -n1)
  [ -n "$window" ] || fail "no window mapped"
}

# Waits up to two seconds for the game to end; sets status (-1 if it did not).
wait_for_end() {
  status=-1
  for _ in $(seq 200); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      wait "$game_pid"
      status=$?
      game_pid=
      return
    fi
    sleep 0.01
  done
}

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
for display in none ":$(( $(head -n1 "$work/display") + 1000 ))"; do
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

if [ "$failures" != 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "window smoke test passed"
