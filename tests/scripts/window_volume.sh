# The volume and mute keys and the kept volume, heard through SDL's disk audio
# driver (see window_volume.py).
#
#   bash window_volume.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_volume.py" "$@"
