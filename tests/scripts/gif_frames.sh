# The runner's animated GIF against its snapshots, decoded by PIL (see
# gif_frames.py).
#
#   bash gif_frames.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/gif_frames.py" "$1"
