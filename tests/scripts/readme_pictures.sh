# The README's pictures are what their scripts make today: docs/pictures/make.sh
# run into a fresh folder gives the same bytes as the pictures kept there.
#
#   bash readme_pictures.sh TURFWICK-HEADLESS TURFWICK
here=$(cd "$(dirname "$0")" && pwd)
pictures="$here/../../docs/pictures"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sh "$pictures/make.sh" "$1" "$work" || { echo "FAIL: make.sh ended with status $?"; exit 1; }
failures=0
for kept in "$pictures"/*.png "$pictures"/*.gif; do
  name=$(basename "$kept")
  if ! cmp -s "$kept" "$work/$name"; then
    echo "FAIL: docs/pictures/$name is not what its script makes today (make pictures makes it again)"
    failures=$((failures + 1))
  fi
done
made=$(ls "$work" | wc -l)
kept=$(ls "$pictures"/*.png "$pictures"/*.gif | wc -l)
[ "$made" = "$kept" ] || { echo "FAIL: the scripts make $made pictures, $kept are kept"; failures=$((failures + 1)); }
[ "$failures" = 0 ] || exit 1
echo "readme pictures: ok"
