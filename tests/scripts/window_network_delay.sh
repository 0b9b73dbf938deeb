# Network play between two network namespaces through vde2's wirefilter:
# 150 ms +- 20 ms each way, and a link that stalls for 5 s and comes back;
# skipped unless root (see window_network_faults.py).
#
#   bash window_network_delay.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_network_faults.py" "$@" delay stall
