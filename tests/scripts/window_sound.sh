# The game heard through SDL's disk audio driver (see window_sound.py).
#
#   bash window_sound.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_sound.py" "$@"
