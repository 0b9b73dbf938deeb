# The game installed into a fresh prefix with `cmake --install`, as a person
# finds it there: every file in its place, the desktop entry, the AppStream
# metadata and both manual pages pass Debian's validators, the installed
# runner gives the same files as the built one, the icons are the pixels of
# the game's own screen, and the desktop entry's command opens the window,
# which shows the same icon.
#
#   bash installed_game.sh TURFWICK-HEADLESS TURFWICK   (in the build folder)
set -u
headless_program=$1
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=$(pwd)

for tool in desktop-file-validate appstreamcli man xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
window_program=unset
source "$here/window_session.bash"

prefix=$work/prefix
if ! cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  fail "cmake --install: $(cat "$work/install.log")"
  finish ""
fi

app=org.turfwick.turfwick
sizes="16 22 24 32 48 64 128 256"
for file in games/turfwick games/turfwick-headless games/turfwick-server share/applications/$app.desktop \
  share/metainfo/$app.metainfo.xml share/man/man6/turfwick.6.gz share/man/man6/turfwick-headless.6.gz \
  share/man/man6/turfwick-server.6.gz lib/systemd/system/turfwick-server.service \
  share/doc/turfwick/copyright share/doc/turfwick/changelog.gz \
  $(for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/turfwick.png"; done); do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
for program in turfwick turfwick-headless turfwick-server; do
  [ -x "$prefix/games/$program" ] || fail "$program is not executable"
done

desktop_file=$prefix/share/applications/$app.desktop
output=$(desktop-file-validate "$desktop_file" 2>&1) && [ -z "$output" ] ||
  fail "desktop-file-validate: $output"
output=$(appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $output"

# Each page renders without a warning and, like the README (the game's and the
# server's) or HACKING.md (the runner's), names every option and key that its
# program's --help names.
for page in turfwick turfwick-headless turfwick-server; do
  guide=README.md
  [ "$page" = turfwick-headless ] && guide=HACKING.md
  if ! MANWIDTH=200 man --warnings -l "$prefix/share/man/man6/$page.6.gz" >"$work/$page.txt" 2>"$work/man.err" ||
    [ -s "$work/man.err" ]; then
    fail "man -l $page.6.gz: $(cat "$work/man.err")"
  fi
  grep -q "^NAME" "$work/$page.txt" || fail "$page(6) has no NAME section"
  "$prefix/games/$page" --help >"$work/$page.help" || fail "$page --help: status $?"
  grep -o -- '--[a-z-]*' "$work/$page.help" | sort -u >"$work/$page.names"
  # The keys: the left column of the help's key lists, one key between commas.
  sed -n '/^Keys of/,/^A game controller/p' "$work/$page.help" | grep '^  [^ ]' | sed 's/^  //; s/  .*//' |
    tr ',' '\n' | sed 's/^ *//' >>"$work/$page.names"
  while read -r name; do
    grep -q -w -F -- "$name" "$work/$page.txt" || fail "$page(6) does not name $name"
    grep -q -w -F -- "$name" "$source_dir/$guide" || fail "$guide does not name $name of $page"
  done <"$work/$page.names"
done
[ "$(grep -c . "$work/turfwick.names")" -ge 20 ] || fail "turfwick --help names too few options and keys"

# The server's unit runs the installed server.
grep -q "^ExecStart=/.*/games/turfwick-server " "$prefix/lib/systemd/system/turfwick-server.service" ||
  fail "the unit does not start turfwick-server from the games folder"
if command -v systemd-analyze >/dev/null; then
  # Its program and manual page are not where the unit names them until the package is installed.
  output=$(systemd-analyze verify "$prefix/lib/systemd/system/turfwick-server.service" 2>&1 |
    grep -v -e 'is not executable: No such file' -e "Command 'man turfwick-server(6)' failed")
  [ -z "$output" ] || fail "systemd-analyze verify: $output"
fi

# The installed runner plays as the built one: the same pictures, state and sound.
cat >"$work/moves.txt" <<'EOF'
at 1 key enter
at 3 key enter
at 40 key enter
at 80 key pgup
at 120 snapshot match.png
at 120 state match.json
at 121 stop
EOF
for program in "$headless_program" "$prefix/games/turfwick-headless"; do
  folder=$work/run$( [ "$program" = "$headless_program" ] && echo built || echo installed)
  mkdir -p "$folder"
  (cd "$folder" && "$program" --sound-log sound.csv "$work/moves.txt") || fail "$program: status $?"
done
for file in match.png match.json sound.csv; do
  cmp -s "$work/runbuilt/$file" "$work/runinstalled/$file" || fail "the installed runner's $file differs"
done

# The icons against a snapshot of the screen they are cut from: the 64-pixel
# square itself, its whole multiples, and its exact halves and quarters.
(cd "$work" && "$prefix/games/turfwick-headless" "$source_dir/packaging/icon.txt") || fail "icon script: status $?"
sh "$here/debian-python" - "$work/screen.png" "$prefix/share/icons/hicolor" $sizes <<'EOF' || fail "the icons"
import sys
import numpy as np
from PIL import Image

screen, folder, sizes = sys.argv[1], sys.argv[2], [int(size) for size in sys.argv[3:]]
square = np.asarray(Image.open(screen).convert("RGB"), dtype=np.int64)[2:66, 68:132]
for size in sizes:
    icon = np.asarray(Image.open(f"{folder}/{size}x{size}/apps/turfwick.png").convert("RGB"), dtype=np.int64)
    if icon.shape != (size, size, 3):
        sys.exit(f"{size}: the icon is {icon.shape}")
    if size >= 64 and size % 64 == 0:
        expected = square.repeat(size // 64, axis=0).repeat(size // 64, axis=1)
    elif 64 % size == 0:
        block = 64 // size
        sums = square.reshape(size, block, size, block, 3).sum(axis=(1, 3))
        expected = (sums + block * block // 2) // (block * block)
    else:
        continue
    if not np.array_equal(icon, expected):
        sys.exit(f"{size}: the icon is not the game's pixels")
EOF

# The desktop entry's command, found on the PATH as the menu finds it, opens
# the window; the window's icon is the 64-pixel one; closing it ends the game.
exec_line=$(sed -n 's/^Exec=//p' "$desktop_file")
[ "$exec_line" = turfwick ] || fail "the desktop entry runs '$exec_line'"
window_program=$(PATH="$prefix/games:$PATH" command -v "$exec_line")
[ "$window_program" = "$prefix/games/turfwick" ] || fail "the menu would run '$window_program'"
if start_game; then
  for _ in $(seq 50); do  # the icon follows the window's mapping at once
    xprop -id "$window" -notype 32c _NET_WM_ICON >"$work/icon.txt" 2>&1 && grep -q = "$work/icon.txt" && break
    sleep 0.1
  done
  sh "$here/debian-python" - "$work/icon.txt" "$prefix/share/icons/hicolor/64x64/apps/turfwick.png" <<'EOF' ||
import sys
import numpy as np
from PIL import Image

words = [int(word) for word in open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()]
width, height, pixels = words[0], words[1], np.array(words[2:2 + words[0] * words[1]], dtype=np.int64)
icon = np.asarray(Image.open(sys.argv[2]).convert("RGB"), dtype=np.int64).reshape(-1, 3)
expected = 0xFF000000 | (icon[:, 0] << 16) | (icon[:, 1] << 8) | icon[:, 2]
if (width, height) != (64, 64) or not np.array_equal(pixels, expected):
    sys.exit(f"the window's icon ({width}x{height}) is not the 64-pixel icon")
EOF
    fail "the window's icon"
  python3 "$here/close_window.py" "$window"
  wait_for_end 5
  [ "$status" = 0 ] || fail "the installed game ended with status $status"
fi

finish "the installed game passed"
