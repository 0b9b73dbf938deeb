# The server's safety and limits, as a table of abuses against the real
# turfwick-server on 127.0.0.1 (see server_limits.py).
#
#   bash server_limits.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
server=$(cd "$(dirname "$1")" && pwd)/turfwick-server
exec sh "$here/debian-python" "$here/server_limits.py" "$server"
