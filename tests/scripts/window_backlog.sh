# No backlog of keys or resizes in the window, and a window that fits a small
# screen (see window_faults.py).
#
#   bash window_backlog.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_faults.py" "$@" backlog
