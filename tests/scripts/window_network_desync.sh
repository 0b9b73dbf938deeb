# Network play's desync, forced by the test hook on a player and on a host
# that runs the server itself (see window_network_faults.py).
#
#   bash window_network_desync.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_network_faults.py" "$@" desync host_desync host_child_killed
