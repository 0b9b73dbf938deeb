# Every file of the sources states its licence and copyright (REUSE, through
# .reuse/dep5 or its own SPDX lines): `reuse lint` passes on the checkout as
# it stands, build folders and node modules beside it, and on a copy of only
# the sources, as a fresh clone has them; a file of a licence the project
# lacks fails it. The Debian copyright file, in the machine-readable format,
# gives every file the licence that reuse finds for it.
#
#   bash licences.sh TURFWICK-HEADLESS TURFWICK   (in the build folder)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)

command -v reuse >/dev/null || { echo "skipped: reuse is missing"; exit 0; }
if ! git -C "$source_dir" rev-parse --show-toplevel >/dev/null 2>&1; then
  echo "skipped: not a git checkout, so reuse cannot tell the sources from what was built beside them"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

(cd "$source_dir" && reuse lint) >"$work/checkout.log" 2>&1 || fail "reuse lint on the checkout: $(cat "$work/checkout.log")"

# The sources alone: what git keeps or would keep, as a clone would hold them.
copy=$work/sources
mkdir "$copy"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [ -e "$file" ] && printf '%s\0' "$file"
done | xargs -0 cp --parents -t "$copy")
(cd "$copy" && reuse lint) >"$work/copy.log" 2>&1 || fail "reuse lint on the sources alone: $(cat "$work/copy.log")"

printf '// SPDX-License-Identifier: GPL-2.0-only\nint stray = 0;\n' >"$copy/stray.cpp"
if (cd "$copy" && reuse lint) >"$work/stray.log" 2>&1; then
  fail "reuse lint passed a file under a licence the project does not have"
fi
grep -q 'GPL-2.0-only' "$work/stray.log" || fail "reuse lint did not name the stray licence: $(cat "$work/stray.log")"
rm "$copy/stray.cpp"

(cd "$copy" && reuse spdx) >"$work/spdx" 2>"$work/spdx.log" || fail "reuse spdx: $(cat "$work/spdx.log")"
sh "$here/debian-python" - "$source_dir/packaging/copyright" "$work/spdx" >"$work/debian.log" 2>&1 <<'EOF' ||
import sys
from debian.copyright import Copyright

with open(sys.argv[1], encoding="utf-8") as stream:
    debian = Copyright(stream, strict=True)
declared = {paragraph.license.synopsis for paragraph in debian.all_license_paragraphs()}
name = None
for line in open(sys.argv[2], encoding="utf-8"):
    if line.startswith("FileName: ./"):
        name = line.split("./", 1)[1].strip()
    elif line.startswith("LicenseInfoInFile: ") and name:
        found = line.split(": ", 1)[1].strip()
        paragraph = debian.find_files_paragraph(name)
        given = paragraph.license.synopsis if paragraph else "nothing"
        if given != found:
            print(f"{name}: packaging/copyright says {given}, reuse {found}")
        if given not in declared:
            print(f"{name}: packaging/copyright has no text of {given}")
        name = None
EOF
  fail "packaging/copyright: $(cat "$work/debian.log")"
[ -s "$work/debian.log" ] && fail "packaging/copyright: $(cat "$work/debian.log")"

[ "$failures" = 0 ] || exit 1
echo "every file states its licence, and the Debian copyright file agrees"
