# Shared by the window program's script tests (source it): a private Xvfb on
# a free display, a work folder removed on every path, a count of failures,
# and starting and awaiting the game. Expects window_program to be set.
#
#   source "$here/window_session.bash"
#   start_game [NAME=VALUE ...] [-- OPTION ...] && ... && wait_for_end [SECONDS]
#   finish "what passed"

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
display_number=$(head -n1 "$work/display")
export DISPLAY=":$display_number"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The game's settings stay in the work folder, away from the person's own.
export XDG_CONFIG_HOME="$work/config"

# Starts the game, with the environment and the options given, and waits for
# its window, which gets the keyboard; sets game_pid and window.
start_game() {
  local variables=() options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do variables+=("$1") && shift; done
  [ $# -gt 0 ] && shift && options=("$@")
  env "${variables[@]}" "$window_program" "${options[@]}" 2>"$work/stderr" &
  game_pid=$!
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^KORVAL TURFWICK ZETA$' | head -n1)
  if [ -z "$window" ]; then
    fail "no window mapped ($*): $(cat "$work/stderr")"
    return 1
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null
  return 0
}

# Waits up to the given seconds (2 by default) for the game to end; sets
# status, -1 if it did not end, and then the game is killed.
wait_for_end() {
  status=-1
  for _ in $(seq $((${1:-2} * 100))); do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      wait "$game_pid"
      status=$?
      game_pid=
      return
    fi
    sleep 0.01
  done
  kill -KILL "$game_pid" 2>/dev/null
  wait "$game_pid" 2>/dev/null
  game_pid=
}

# Ends the test: status 1 after any failure.
finish() {
  if [ "$failures" != 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1"
  exit 0
}
