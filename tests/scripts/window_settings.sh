# The settings file and the options as the window shows them, under a private
# Xvfb of 1024x768 with no window manager: a kept window size is read back,
# the command line wins over the file, a damaged line is named and skipped,
# an unreadable file is named in one line and the defaults are used, and a
# change in the window (F11) is written to the file whole.
#
#   bash window_settings.sh TURFWICK-HEADLESS TURFWICK
set -u
window_program=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/window_session.bash"

settings="$XDG_CONFIG_HOME/turfwick/settings"

# Starts the game with the settings file's text (or a folder in its place)
# and the options; checks the window's size and standard error.
expect_window() {  # CASE FILE-TEXT SIZE STDERR OPTION...
  local case=$1 text=$2 size=$3 stderr=$4
  shift 4
  rm -rf "$XDG_CONFIG_HOME" && mkdir -p "$XDG_CONFIG_HOME/turfwick"
  case $text in
    folder) mkdir "$settings" ;;
    none) ;;
    *) printf '%b' "$text" >"$settings" ;;
  esac
  start_game -- "$@" || return
  local geometry=""
  for _ in $(seq 100); do
    geometry=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/ *Geometry: //p')
    [ "$geometry" = "$size" ] && break
    sleep 0.05
  done
  [ "$geometry" = "$size" ] || fail "$case: a window of $geometry, not $size"
  [ "$(cat "$work/stderr")" = "$stderr" ] || fail "$case: standard error is '$(cat "$work/stderr")', not '$stderr'"
}

end_game() {
  kill -TERM "$game_pid" && wait_for_end 5
}

expect_window "no file" none 960x720 ""
end_game
[ -e "$settings" ] && fail "no file: the game wrote one without a change: $(cat "$settings")"

expect_window "a kept size" 'window = 640x480\n' 640x480 ""
end_game
expect_window "--scale over the kept size" 'window = 640x480\n' 320x240 "" --scale 1
end_game
expect_window "a kept size too large" 'window = 2000x1500\n' 960x720 ""
end_game
expect_window "kept full screen" 'fullscreen = yes\n' 1024x768 ""
end_game
expect_window "--window over kept full screen" 'fullscreen = yes\n' 960x720 "" --window
end_game
expect_window "--fullscreen" none 1024x768 "" --fullscreen
end_game
[ -e "$settings" ] && fail "--fullscreen: the option was written to the file: $(cat "$settings")"
expect_window "a damaged line" 'volume = 50\nwindow = 640x480\nloud\n' 640x480 \
  "turfwick: the settings file $settings: line 3 has no '='; skipped, the rest kept"
end_game
expect_window "a folder in the file's place" folder 960x720 \
  "turfwick: cannot read the settings file $settings: a folder, not a regular file; using the defaults"
end_game

# A change in the window is kept, whole, with the rest of the file as it was.
expect_window "F11" 'volume = 30\nbind Q = home\n' 960x720 ""
xdotool key F11
for _ in $(seq 100); do
  grep -qx 'fullscreen = yes' "$settings" 2>/dev/null && break
  sleep 0.05
done
grep -qx 'fullscreen = yes' "$settings" || fail "F11: the file does not keep full screen: $(cat "$settings")"
grep -qx 'volume = 30' "$settings" || fail "F11: the file lost the volume: $(cat "$settings")"
grep -qx 'bind Q = home' "$settings" || fail "F11: the file lost the binding: $(cat "$settings")"
[ "$(ls -A "$XDG_CONFIG_HOME/turfwick")" = settings ] || fail "F11: more than the file: $(ls -A "$XDG_CONFIG_HOME/turfwick")"
end_game
[ "$status" = 0 ] || fail "SIGTERM: status $status, not 0"

finish "window settings test passed"
