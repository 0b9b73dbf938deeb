#!/bin/sh
# Makes the README's pictures from the scripts beside this file, into a
# folder (this one by default): `make pictures` runs it, and a test checks
# that the pictures kept here are what it makes today.
#
#   make.sh TURFWICK-HEADLESS [FOLDER]
set -e
here=$(cd "$(dirname "$0")" && pwd)
headless=$(realpath "$1")
folder=${2:-$here}
cd "$folder"
"$headless" "$here/stills.txt"
"$headless" --gif moves.gif --scale 2 --from 280 --to 660 "$here/moves.txt"
