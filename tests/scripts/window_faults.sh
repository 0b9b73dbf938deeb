# The window program ends in time whatever the sound device, the X server or
# the standard descriptors do (see window_faults.py).
#
#   bash window_faults.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_faults.py" "$@" ending
