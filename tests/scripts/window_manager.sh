# Full screen with and without a window manager, and the starting size with
# the window's frame (see window_manager.py).
#
#   bash window_manager.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_manager.py" "$@"
