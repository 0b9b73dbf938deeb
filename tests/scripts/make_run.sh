# `make run` installs and builds only what the game needs: none of the test
# packages, only the game's target, and a fresh build folder configured
# without the tests and benchmarks, which then needs neither GoogleTest nor
# Google Benchmark; a folder that `make test` configured keeps its tests.
# `make test` still installs and builds everything.
#
#   bash make_run.sh TURFWICK-HEADLESS TURFWICK
set -u
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

test_packages="libgtest-dev libgmock-dev libbenchmark-dev"
make -s -n -C "$source_dir" run BUILD="$work/fresh" >"$work/fresh.txt" 2>&1 || fail "make -n run: $(cat "$work/fresh.txt")"
for package in $test_packages; do
  grep -q -- "$package" "$work/fresh.txt" && fail "make run installs $package"
done
grep -q -- "-DTURFWICK_TESTS=OFF -DTURFWICK_BENCH=OFF" "$work/fresh.txt" || fail "make run configures the tests"
grep -q -- "--target turfwick\$" "$work/fresh.txt" || fail "make run builds more than the game"
grep -q -x -F -- "$work/fresh/turfwick" "$work/fresh.txt" || fail "make run does not start $work/fresh/turfwick"

mkdir -p "$work/configured" && touch "$work/configured/CMakeCache.txt"
make -s -n -C "$source_dir" run BUILD="$work/configured" >"$work/configured.txt" 2>&1
grep -q -- "-DTURFWICK_TESTS=OFF" "$work/configured.txt" && fail "make run takes the tests out of a configured folder"
grep -q -- "--target turfwick\$" "$work/configured.txt" || fail "make run builds more than the game in a configured folder"

make -s -n -C "$source_dir" test BUILD="$work/fresh" >"$work/test.txt" 2>&1
for package in $test_packages; do
  grep -q -- "$package" "$work/test.txt" || fail "make test does not install $package"
done
grep -q -- "-DTURFWICK_TESTS=ON -DTURFWICK_BENCH=ON" "$work/test.txt" || fail "make test does not configure the tests"

# The game's configuration as make run makes it, with the test libraries out of reach.
options=$(grep -o -- "-DCMAKE_BUILD_TYPE=Release -DTURFWICK_TESTS=OFF -DTURFWICK_BENCH=OFF" "$work/fresh.txt")
if ! cmake -S "$source_dir" -B "$work/fresh" $options -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/configure.txt" 2>&1; then
  fail "the game's configuration needs a test library: $(tail -n 20 "$work/configure.txt")"
fi

if [ "$failures" != 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "make run is slim"
