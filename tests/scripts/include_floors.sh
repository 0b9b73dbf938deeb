# The house stays one-way: the real tree passes the include check, and a small
# tree with one fault of each kind fails it, each fault named.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
checker="$here/include_floors.py"

python3 "$checker" "$source_dir"

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
cp "$source_dir/HACKING.md" "$fixture/"
mkdir -p "$fixture/match" "$fixture/frontend" "$fixture/platform/sdl"
printf '#include "match/ball.h"\n#include "game/wait_tick.h"\n' >"$fixture/frontend/menu.cpp"
printf '#include "frontend/menu.h"\n' >"$fixture/match/frame.cpp"
printf '#include <SDL.h>\n#include "platform/sdl/window.h"\n' >"$fixture/platform/pacing.cpp"
printf 'extern int shared_count;\n' >"$fixture/platform/sdl/audio.cpp"
printf '#include <SDL.h>\n#include "platform/screen.h"\n' >"$fixture/platform/sdl/window.cpp"
# A room the table does not have, and a row that lets the frame include the top.
mkdir -p "$fixture/platform/stray"
printf 'int stray = 0;\n' >"$fixture/platform/stray/stray.cpp"
sed -i 's#^| `platform/frame/` | `platform/frame/` |$#| `platform/frame/` | `platform/frame/` `platform/` |#' "$fixture/HACKING.md"

if python3 "$checker" "$fixture" >"$fixture/faults.txt"; then
  echo "the check passed a tree with wrong-way includes"; exit 1
fi
for expected in \
  'match/frame.cpp:1: match/ may not include "frontend/menu.h"' \
  'platform/pacing.cpp:1: only a backend includes <SDL.h>' \
  'platform/pacing.cpp:2: platform/ may not include "platform/sdl/window.h"' \
  'platform/sdl/audio.cpp:1: an extern in a .cpp' \
  'platform/stray/: no floor in HACKING.md'"'"'s table' \
  'HACKING.md: platform/ and platform/frame/ may include each other'; do
  grep -qF "$expected" "$fixture/faults.txt" || { echo "not found: $expected"; cat "$fixture/faults.txt"; exit 1; }
done
[ "$(wc -l <"$fixture/faults.txt")" -eq 6 ] || { echo "unexpected faults:"; cat "$fixture/faults.txt"; exit 1; }
echo "includes run one way"
