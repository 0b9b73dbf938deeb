# What the window marks over the picture (the level mark, the ball's ring)
# and that screenshots stay the game's own (see window_marks.py).
#
#   bash window_marks.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_marks.py" "$@"
