# Network play between real windows over 127.0.0.1: a whole two-player
# session on a fast room clock, with a goal, full time and QUIT, and a
# watcher joining mid-match (see window_network.py).
#
#   bash window_network.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_network.py" "$@"
