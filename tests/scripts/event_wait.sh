# The window's own wait for its events, under a private Xvfb: the tests of
# the test program that need an X connection (EventWaitOnX.*).
#
#   bash event_wait.sh TURFWICK-HEADLESS TURFWICK    (from the build folder)
set -u
window_program=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/window_session.bash"

TURFWICK_X_TESTS=1 ./turfwick_tests --gtest_filter='EventWaitOnX.*' >"$work/tests" 2>&1
status=$?
cat "$work/tests"
[ "$status" = 0 ] || fail "the tests ended with status $status"
grep -q '^\[  PASSED  \] [1-9]' "$work/tests" || fail "no test passed"
grep -q 'SKIPPED' "$work/tests" && fail "a test was skipped"
finish "the window's wait on the X connection works"
