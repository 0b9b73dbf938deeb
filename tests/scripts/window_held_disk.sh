# The window's files written while the disk holds them (see window_held_disk.py).
#
#   bash window_held_disk.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_held_disk.py" "$@"
