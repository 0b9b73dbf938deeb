# Network play's faults between real windows and turfwick-server on
# 127.0.0.1: a player killed and back, stopped for 5 s, the server killed
# (see window_network_faults.py).
#
#   bash window_network_faults.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_network_faults.py" "$@" killed stopped server
