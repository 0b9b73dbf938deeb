# The game played in a real window, checked against the headless runner's
# pictures of the same screens (see window_play.py).
#
#   bash window_play.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
# Debian's own interpreter: it has Debian's python3-numpy and python3-pil.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# Nothing is written into the source tree.
PYTHONDONTWRITEBYTECODE=1 exec "$python" "$here/window_play.py" "$@"
