# A joining window against a scripted server on 127.0.0.1 that does what no
# turfwick-server does (see window_network_server.py).
#
#   bash window_network_server.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
exec sh "$here/debian-python" "$here/window_network_server.py" "$@"
