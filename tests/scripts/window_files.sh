# The window program's files against what a careless or hostile person sets
# up, under a private Xvfb: its messages escape and cut what they quote; a
# replay that is a FIFO, an output over an input and a recording that is a
# device, a link or another recorder's are refused at once before any window
# (and a recording is replaced only once there is a display);
# a recording left by SIGKILL or a lost display, or cut short by a full disk
# (a small tmpfs of this test's own), replays in the runner to its last line while the game
# plays on; a damaged settings line is kept through a change (F6), and two
# programs changing the settings at once keep each other's values.
#
#   bash window_files.sh TURFWICK-HEADLESS TURFWICK
set -u
headless_program=$1
window_program=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/window_session.bash"

disk="$work/disk"
mkdir -p "$disk"
mounted= lost_xvfb= second_pid=
cleanup_files() {
  [ -n "$second_pid" ] && kill -KILL "$second_pid" 2>/dev/null
  [ -n "$lost_xvfb" ] && kill -KILL "$lost_xvfb" 2>/dev/null
  [ -n "$mounted" ] && umount -l "$disk"
  cleanup
}
trap cleanup_files EXIT
[ "$(id -u)" = 0 ] && mount -t tmpfs -o size=256k tmpfs "$disk" 2>/dev/null && mounted=yes
cd "$work" || exit 1

# A refusal before any window: status 2 and one escaped, short line.
expect_refusal() {  # CASE MESSAGE OPTION...
  local case=$1 message=$2
  shift 2
  timeout 10 "$window_program" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" = 2 ] || fail "$case: status $status, not 2: $(head -c 300 "$work/err")"
  grep -qF -- "$message" "$work/err" || fail "$case: standard error is '$(head -c 300 "$work/err")'"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$case: not one line"
  [ "$(wc -c <"$work/err")" -lt 500 ] || fail "$case: a line of $(wc -c <"$work/err") bytes"
  LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/err" && fail "$case: a control byte reached the terminal"
}

printf 'at 10 stop\n' >replay.txt
cp replay.txt replay.kept
mkfifo fifo
mknod device c 1 3 2>/dev/null || true
ln -s replay.kept link
expect_refusal "an option with an escape" "unknown option '--\\x1b[2J'" $'--\e[2J'
expect_refusal "an option of 131 KB" "unknown option '---" "-$(head -c 131000 /dev/zero | tr '\0' -)"
expect_refusal "a value with an escape" "not '\\x1b]0;x'" --volume $'\e]0;x'
expect_refusal "--replay of a FIFO" "cannot read fifo: a FIFO, not a regular file" --replay fifo
expect_refusal "--end-state over --replay" "--end-state names the same file as --replay" \
  --replay replay.txt --end-state ./replay.txt
expect_refusal "--end-screen over --record" "--end-screen names the same file as --record" \
  --record rec.txt --end-screen rec.txt
[ -e device ] && expect_refusal "--record to a device" "a device, not a regular file" --record device
expect_refusal "--record to a link" "a symbolic link, not a regular file" --record link
cp replay.txt old-recording.txt
DISPLAY= timeout 10 "$window_program" --record old-recording.txt 2>/dev/null
[ $? = 1 ] || fail "--record with no display: not status 1"
cmp -s replay.txt old-recording.txt || fail "--record with no display replaced the file"
cmp -s replay.txt replay.kept || fail "the replayed script was changed"
[ -e rec.txt ] && fail "a refused recording was made"

# Replays a recording in the runner to just past its last line: every line
# must run, and the run ends at --max-ticks.
expect_replays() {  # CASE FILE
  local last
  last=$(tail -n1 "$2" | sed -n 's/^at \([0-9]*\).*/\1/p')
  [ -n "$last" ] || last=0
  "$headless_program" --max-ticks $((last + 5)) "$2" >/dev/null 2>"$work/replay.err"
  local status=$?
  [ "$status" = 3 ] || fail "$1: the runner ended with $status: $(head -c 300 "$work/replay.err")"
}

# Two recorders of one file, then SIGKILL in the middle of the session.
start_game -- --record session.txt && {
  expect_refusal "a second recorder" "another program is recording to it" --record session.txt
  kill -0 "$game_pid" || fail "the first recorder ended"
  xdotool key --delay 60 Return Return Down Up
  sleep 0.5
  kill -KILL "$game_pid" && wait "$game_pid" 2>/dev/null
  game_pid=
  grep -q '^at [0-9]* key' session.txt || fail "SIGKILL: no key was recorded: $(cat session.txt)"
  expect_replays "SIGKILL" session.txt
}

# A display lost in the middle of a session, on an X server of its own.
Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp 4>"$work/display2" 2>/dev/null &
lost_xvfb=$!
for _ in $(seq 100); do [ -s "$work/display2" ] && break; sleep 0.05; done
if [ -s "$work/display2" ]; then
  lost_display=":$(head -n1 "$work/display2")"
  DISPLAY=$lost_display "$window_program" --record lost.txt 2>"$work/lost.err" &
  game_pid=$!
  lost_window=$(DISPLAY=$lost_display timeout 10 xdotool search --sync --onlyvisible --name '^KORVAL TURFWICK ZETA$' | head -n1)
  DISPLAY=$lost_display xdotool windowfocus --sync "$lost_window" key --delay 60 Return Return Down
  sleep 0.3
  kill -KILL "$lost_xvfb"
  wait "$lost_xvfb" 2>/dev/null
  lost_xvfb=
  wait_for_end 5
  [ "$status" = 1 ] || fail "lost display: status $status, not 1: $(cat "$work/lost.err")"
  grep -q '^at [0-9]* key' lost.txt || fail "lost display: no key was recorded: $(cat lost.txt)"
  expect_replays "lost display" lost.txt
else
  fail "a second Xvfb did not start"
fi

# A disk that fills while the game records: said once, the game plays on.
if [ -n "$mounted" ]; then
  start_game -- --record "$disk/session.txt" && {
    dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
    for _ in $(seq 30); do
      xdotool type --delay 1 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
      grep -q "cannot write the recording" "$work/stderr" && break
    done
    grep -q "No space left on device" "$work/stderr" || fail "full disk: not said: $(cat "$work/stderr")"
    [ "$(grep -c "cannot write the recording" "$work/stderr")" = 1 ] || fail "full disk: said more than once"
    kill -0 "$game_pid" || fail "full disk: the game ended"
    xdotool key Return
    kill -TERM "$game_pid" && wait_for_end 5
    [ "$status" = 0 ] || fail "full disk: status $status after SIGTERM"
    [ "$(tail -c1 "$disk/session.txt" | od -An -c | tr -d ' ')" = '\n' ] || fail "full disk: a torn last line"
    cp "$disk/session.txt" cut.txt
    expect_replays "full disk" cut.txt
  }
else
  echo "full disk: skipped (only root mounts a tmpfs)"
fi

# A damaged line, a comment and an unknown setting kept through F6.
settings="$XDG_CONFIG_HOME/turfwick/settings"
mkdir -p "${settings%/*}"
printf '# mine\nvolume = 30\nvolume = loud\ncolour = red\n' >"$settings"
start_game && {
  grep -qF "line 3: bad value 'loud' for volume" "$work/stderr" || fail "settings: the damaged line not named"
  xdotool key F6
  for _ in $(seq 100); do
    grep -qx 'mute = yes' "$settings" && break
    sleep 0.05
  done
  expected=$'# mine\nvolume = 30\nvolume = loud\ncolour = red\nmute = yes'
  [ "$(cat "$settings")" = "$expected" ] || fail "settings: the file is now '$(cat "$settings")'"
  kill -TERM "$game_pid" && wait_for_end 5
}

# Two programs changing the settings at once keep each other's values.
printf 'volume = 100\nmute = no\n' >"$settings"
start_game && {
  first_window=$window
  "$window_program" 2>"$work/second.err" &
  second_pid=$!
  second_window=
  for _ in $(seq 200); do
    second_window=$(xdotool search --onlyvisible --name '^KORVAL TURFWICK ZETA$' 2>/dev/null | grep -vx "$first_window" | head -n1)
    [ -n "$second_window" ] && break
    sleep 0.05
  done
  if [ -z "$second_window" ]; then
    fail "two programs: the second window never came"
  else
    xdotool windowfocus --sync "$first_window" key F6
    for _ in $(seq 100); do grep -qx 'mute = yes' "$settings" && break; sleep 0.05; done
    xdotool windowfocus --sync "$second_window" key F7
    for _ in $(seq 100); do grep -qx 'volume = 90' "$settings" && break; sleep 0.05; done
    [ "$(cat "$settings")" = $'volume = 90\nmute = yes' ] || fail "two programs: the file is now '$(cat "$settings")'"
  fi
  kill -TERM "$second_pid"
  kill -TERM "$game_pid" && wait_for_end 5
  wait "$second_pid" 2>/dev/null
  second_pid=
}

finish "window files test passed"
