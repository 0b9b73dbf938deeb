# The game played in a real window, checked against the headless runner's
# pictures of the same screens (see window_play.py).
#
#   bash window_play.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_play.py" "$@"
