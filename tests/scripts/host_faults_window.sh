# Faults of the host around the program in a real window under its own Xvfb:
# the audio device missing or failing to open (the game plays on silently and
# QUIT still ends it with status 0), the window closed by a person during the
# intro's music pauses, during the title and during a move (status 0 at once,
# nothing on standard error), and the system clock stepped back by an hour
# while the game runs (it goes on as before: the time of day is read once
# and then runs on the monotonic clock).
#
#   bash host_faults_window.sh TURFWICK-HEADLESS TURFWICK
set -u
window_program=$2
here=$(cd "$(dirname "$0")" && pwd)
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1

source "$here/window_session.bash"

# Presses keys one after the other, each held long enough to be seen.
press() {
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.05
    xdotool keyup "$key"
    sleep 0.05
  done
}

# Status 0 and a silent standard error.
expect_clean_end() {  # CASE
  [ "$status" = 0 ] || fail "$1: status $status, not 0"
  [ -s "$work/stderr" ] && fail "$1: wrote to standard error: $(cat "$work/stderr")"
}

still_running() {  # CASE
  kill -0 "$game_pid" 2>/dev/null || fail "$1: the game ended before it was asked to"
}

# Enter leaves the intro and the title; the menu's third item is QUIT.
quit_keys=(Return Return Down Down Return)

# No audio at all, a device that will not open, and no sound card for the
# system's sound libraries (which would print their own complaints): the
# intro's music pauses still pass (they are timed without a device), the game
# runs to QUIT, and standard error holds the game's one line.
for audio in "SDL_AUDIODRIVER=no-such-driver" "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/no/such/folder/out.raw" \
  "SDL_AUDIODRIVER=alsa ALSA_CARD=no-such-card"; do
  # shellcheck disable=SC2086
  start_game $audio || continue
  press "${quit_keys[@]}"
  wait_for_end 10
  [ "$status" = 0 ] || fail "QUIT with $audio: status $status, not 0"
  [ "$(cat "$work/stderr")" = "turfwick: no sound device: playing silently" ] ||
    fail "QUIT with $audio: standard error is not the one line: $(cat "$work/stderr")"
done

# A person closes the window: in the intro (it waits in its music pauses for
# about three seconds), in the title, and while a move is drawn (two players;
# Up is free from the centre, and the move takes ten ticks, 0.55 s).
for moment in intro title move; do
  start_game || continue
  case $moment in
    intro) sleep 1 ;;
    title) press Return && sleep 1.5 ;;
    move) press Return Return Down Return && sleep 1.5 && xdotool keydown Up && sleep 0.25 ;;
  esac
  still_running "closed during the $moment"
  python3 "$here/close_window.py" "$window"
  wait_for_end 2
  expect_clean_end "closed during the $moment"
  xdotool keyup Up 2>/dev/null
done

# The system clock steps back an hour during the title: every tick wait
# still returns within a tick, so the menu comes and QUIT ends the game.
# A sanitizer's runtime reads the clock before libfaketime is ready, and
# the program may then never start.
sanitized=$(nm -D "$window_program" 2>/dev/null | grep -cE ' __(a|t)san_init$')
if [ "$sanitized" != 0 ]; then
  echo "skipped the clock step: the program is built with a sanitizer"
elif [ -r "$faketime_library" ]; then
  clock="$work/clock"
  echo "+0" >"$clock"
  faked=(LD_PRELOAD="$faketime_library" FAKETIME_TIMESTAMP_FILE="$clock" FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1)
  before=$(env "${faked[@]}" date +%s)
  echo "-1h" >"$clock"
  after=$(env "${faked[@]}" date +%s)
  echo "+0" >"$clock"
  if [ $((before - after)) -lt 3590 ]; then
    fail "faketime does not step the clock back ($before, then $after)"
  elif start_game "${faked[@]}"; then
    press Return
    sleep 0.5
    echo "-1h" >"$clock"
    sleep 0.5
    press Return Down Down Return
    wait_for_end 10
    expect_clean_end "QUIT after the clock stepped back"
  fi
else
  echo "skipped the clock step: libfaketime is missing"
fi

finish "host faults in the window: ok"
