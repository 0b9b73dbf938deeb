# Whole matches through the runner: two people score at one keyboard and
# leave with Esc; one person plays the computer until full time and Enter.
#
#   bash whole_matches.sh TURFWICK-HEADLESS TURFWICK
set -u
headless=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
expect() {  # FILE NAME=VALUE ...: the variables of a state dump
  python3 - "$@" <<'CHECK' || failures=$((failures + 1))
import json, sys
try:
    state = json.load(open(sys.argv[1]))
except OSError as error:
    sys.exit(f"FAIL: {error}")
wrong = [f"{name} is {state.get(name)}, not {value}"
         for name, value in (pair.split("=", 1) for pair in sys.argv[2:]) if str(state.get(name)) != value]
if wrong:
    sys.exit(f"FAIL: {sys.argv[1]}: " + "; ".join(wrong))
CHECK
}

# The intro and the title wait for Enter; the menu's first item is ONE
# PLAYER, the second TWO PLAYERS.
to_the_menu='at 100 key enter
at 250 key enter'

# Two players: nine moves straight up reach the top goal's back line, every
# one ending on a fresh point, so the sides take turns. Side 0 then kicks off
# and nine moves down reach the bottom goal.
cat >two.txt <<SCRIPT
$to_the_menu
at 260 key down enter
at 300 key up up up up up up up up up
at 420 state top_goal.json
at 430 key down down down down down down down down down
at 560 state bottom_goal.json
at 570 key esc
at 580 state left.json
at 580 stop
SCRIPT
"$headless" two.txt || { echo "FAIL: two players: status $?"; failures=$((failures + 1)); }
expect top_goal.json side2_score=1 side1_score=0 side_to_move=0 ball_dy=0
expect bottom_goal.json side1_score=1 side2_score=1 side_to_move=2 move_phase=1
expect left.json screen=menu side1_score=0 side2_score=0

# One player: the person keeps pressing direction keys (many refused, some
# lost in the computer's turns) and the computer plays side 2 to full time.
{
  echo "$to_the_menu"
  echo "at 260 key enter"
  keys=(up pgup home left right up down end pgdn up)
  for ((tick = 280, i = 0; tick < 13300; tick += 9, i++)); do echo "at $tick key ${keys[i % 10]}"; done
  echo "at 13600 state full_time.json"
  echo "at 13610 key esc up enter"
  echo "at 13620 state after.json"
  echo "at 13620 stop"
} >one.txt
"$headless" one.txt || { echo "FAIL: one player: status $?"; failures=$((failures + 1)); }
expect full_time.json screen=full_time match_minutes=90 match_seconds=8
python3 - full_time.json <<'CHECK' || failures=$((failures + 1))
import json, sys
state = json.load(open(sys.argv[1]))
if state["side1_score"] < 1 or state["side2_score"] < 1:
    sys.exit(f"FAIL: one player: no goal for each side ({state['side1_score']}:{state['side2_score']})")
CHECK
expect after.json screen=menu

[ "$failures" = 0 ] && echo "whole matches: ok"
exit $((failures > 0))
