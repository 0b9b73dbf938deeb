# The window's own keys, bindings and focus, checked against the headless
# runner's pictures of the game's keys alone (see window_desktop.py).
#
#   bash window_desktop.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_desktop.py" "$@"
