# Recordings of real window sessions replayed by the runner, and the runner's
# scripts replayed in the window (see window_record.py).
#
#   bash window_record.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_record.py" "$@"
