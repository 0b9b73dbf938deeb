# The Debian package that CPack makes of this build: lintian finds no error
# or warning; it holds the files in their places with root's ownership and
# plain permissions; its dependencies are Debian's package names; its
# version is the one the metadata and the changelog give. As root, it is
# installed into a scratch root folder (dpkg --root, which touches nothing
# else), started there by its desktop entry's command under Xvfb, and
# removed, leaving nothing behind.
#
#   bash debian_package.sh TURFWICK-HEADLESS TURFWICK   (in the build folder)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build_dir=$(pwd)

for tool in cpack lintian dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
if grep -q '^TURFWICK_SANITIZE:STRING=.' "$build_dir/CMakeCache.txt"; then
  echo "skipped: a sanitized build is not what is packaged"
  exit 0
fi
window_program=unset
source "$here/window_session.bash"

if ! cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1; then
  fail "cpack: $(cat "$work/cpack.log")"
  finish ""
fi
deb=$(ls "$work"/package/turfwick_*.deb)

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || fail "lintian: $(cat "$work/lintian.log")"

app=org.turfwick.turfwick
dpkg-deb -c "$deb" >"$work/contents"
for file in usr/games/turfwick usr/games/turfwick-headless usr/games/turfwick-server usr/share/applications/$app.desktop \
  usr/share/metainfo/$app.metainfo.xml usr/share/man/man6/turfwick.6.gz usr/share/man/man6/turfwick-headless.6.gz \
  usr/share/man/man6/turfwick-server.6.gz usr/lib/systemd/system/turfwick-server.service \
  usr/share/doc/turfwick/copyright usr/share/doc/turfwick/changelog.gz \
  $(for size in 16 22 24 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x$size/apps/turfwick.png"; done); do
  grep -q " \./$file\$" "$work/contents" || fail "the package lacks /$file"
done
for program in turfwick turfwick-headless turfwick-server; do
  grep -q "^-rwxr-xr-x root/root .* \./usr/games/$program\$" "$work/contents" || fail "/usr/games/$program is not rwxr-xr-x root's"
done
odd=$(grep -v -e '^drwxr-xr-x root/root ' -e '^-rw-r--r-- root/root ' -e '^-rwxr-xr-x root/root .* \./usr/games/' "$work/contents")
[ -z "$odd" ] || fail "entries with other owners or permissions: $odd"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2-2.0-0 libpng16-16 libc6 libstdc++6; do
  echo "$depends" | grep -q "\b$library\b" || fail "Depends does not name $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
version=$(dpkg-deb -f "$deb" Version)
grep -q "<release version=\"$version\"" "$source_dir/packaging/turfwick.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"
[ "$(head -n1 "$source_dir/packaging/changelog")" = "turfwick ($version) unstable; urgency=medium" ] ||
  fail "the changelog does not begin with $version"

if [ "$(id -u)" != 0 ]; then
  echo "skipped: installing the package into a scratch root needs root"
  finish "the package passed (not installed)"
fi
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# Its libraries are this machine's, not the scratch root's: no dependency can hold there.
dpkg_here() { PATH="/usr/sbin:/sbin:$PATH" dpkg --root="$root" --log="$work/dpkg.log" "$@" >>"$work/dpkg.out" 2>&1; }
dpkg_here --force-depends -i "$deb" || fail "dpkg -i: $(cat "$work/dpkg.out")"
[ -x "$root/usr/games/turfwick" ] || fail "dpkg -i did not install /usr/games/turfwick"

# Started as the menu starts it: the desktop entry's command on the PATH.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$app.desktop")
window_program=$(PATH="$root/usr/games:$PATH" command -v "$exec_line")
[ "$window_program" = "$root/usr/games/turfwick" ] || fail "the menu would run '$window_program'"
if start_game; then
  python3 "$here/close_window.py" "$window"
  wait_for_end 5
  [ "$status" = 0 ] || fail "the packaged game ended with status $status"
fi

dpkg_here --purge turfwick || fail "dpkg --purge: $(cat "$work/dpkg.out")"
left=$(find "$root" -mindepth 1 -not -path "$root/var" -not -path "$root/var/*")
[ -z "$left" ] || fail "left after removal: $left"

finish "the package passed"
