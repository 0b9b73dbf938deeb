"""Recordings made in a real window replay exactly in the runner, and the
window replays the runner's scripts as the runner shows them.

1. A whole session, recorded: a person (a random player from a fixed seed)
   presses keys at random moments through the intro's pauses, the title's
   letters, the menu, a one-player match (moves, the computer's turns, goals
   and their sweeps, bursts, keys held down until they repeat) to the
   full-time screen, then the menu again and QUIT. The clock runs eight times
   fast (libfaketime) so that the match reaches full time in under two minutes; the
   recording holds whatever the window's clock said. A program built with a
   sanitizer plays the same at the real speed, for 15 seconds of match: the
   sanitizer's runtime and libfaketime's waits fight over the lock. At its
   end the window
   writes its screen and state (--end-screen, --end-state); the runner's
   replay of the recording must write the same bytes, and again on a second
   run.
2. Sessions ended by a window close in the middle of a move, by SIGTERM and
   by QUIT: each recording replays to the window's last frame and state.
3. A runner-made script replayed in the window (--replay): the window shows,
   one after the other, the screens of the runner's snapshots.

    window_record.py TURFWICK-HEADLESS TURFWICK
"""
import filecmp
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
import time

import x_session
from x_session import Failure, check
from picture_compare import Target, load_snapshot
from sanitized import sanitized
from window_play import MATCH_CLOCK, MENU_BALLS

SEED = 20261221
FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
SPEED = 8
# Real seconds of the match at that speed: its 676 s to full time, with room
# for a loaded machine.
MATCH_SECONDS = 110
SANITIZED_MATCH_SECONDS = 15
ESCAPES_TO_LEAVE = 20

LETTERS = list("abcdefghijklmnopqrstuvwxyz0123456789") + ["space", "Up", "Down", "Left", "Right"]
MOVES = ["Up", "Down", "Left", "Right", "Home", "End", "Prior", "Next"]


def end_files(folder, name):
    return os.path.join(folder, name + ".screen"), os.path.join(folder, name + ".json")


def record(server, window_program, folder, name, body, speed=None):
    """Runs the window with --record and the end files; body(game) plays and
    ends the session. Returns the recording's path."""
    recording = os.path.join(folder, name + ".txt")
    snapshot, state = end_files(folder, name + "-window")
    arguments = ["--record", recording, "--end-screen", snapshot, "--end-state", state]
    saved = {key: os.environ.get(key) for key in ("LD_PRELOAD", "FAKETIME")}
    if speed:
        os.environ.update(LD_PRELOAD=FAKETIME, FAKETIME=f"+0 x{speed}")
    try:
        with x_session.Game(server, window_program, arguments=arguments) as game:
            body(game)
            status = game.wait_for_exit(20)
            check(status == 0, f"{name}: the window ended with status {status}: {game.error_output()}")
    finally:
        for key, value in saved.items():
            if value is None:
                os.environ.pop(key, None)
            else:
                os.environ[key] = value
    return recording


def replay_matches(headless, folder, name, recording, runs=1):
    """The runner's replay ends on the window's last screen and state."""
    window_snapshot, window_state = end_files(folder, name + "-window")
    for run in range(runs):
        snapshot, state = end_files(folder, f"{name}-runner{run}")
        result = subprocess.run([headless, "--end-screen", snapshot, "--end-state", state, recording],
                                cwd=folder, capture_output=True, text=True, timeout=120)
        check(result.returncode == 0, f"{name}: the runner's replay ended with status {result.returncode}: "
              + result.stderr)
        check(filecmp.cmp(snapshot, window_snapshot, shallow=False),
              f"{name}: the runner's last screen (run {run + 1}) differs from the window's")
        check(filecmp.cmp(state, window_state, shallow=False),
              f"{name}: the runner's last state (run {run + 1}) differs from the window's")


class RandomPerson:
    def __init__(self, game, seed):
        self.game = game
        self.dice = random.Random(seed)

    def tap(self, key):
        self.game.press(key, hold=self.dice.uniform(0.01, 0.06))

    def dawdle(self, keys, seconds, gaps=(0.02, 0.2)):
        """Random keys of the list at random moments for that long."""
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            self.tap(self.dice.choice(keys))
            time.sleep(self.dice.uniform(*gaps))

    def burst(self, keys):
        self.game.press(*[self.dice.choice(keys) for _ in range(self.dice.randint(5, 12))], hold=0.005)

    def hold(self, key, seconds):
        """A key held down until the keyboard repeats it."""
        self.game._xdotool("keydown", key, "sleep", str(seconds), "keyup", key)

    def play_match(self, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            roll = self.dice.random()
            if roll < 0.1:
                self.burst(MOVES)
            elif roll < 0.15:
                self.hold(self.dice.choice(MOVES), self.dice.uniform(0.7, 1.2))
            else:
                self.tap(self.dice.choice(MOVES))
            time.sleep(self.dice.uniform(0.0, 0.4))



def whole_session(person_seed, match_seconds, intro_seconds, to_full_time):
    def body(game):
        person = RandomPerson(game, person_seed)
        person.dawdle(LETTERS, person.dice.uniform(*intro_seconds))  # the intro, its pauses, its wait for Enter
        person.tap("Return")
        person.dawdle(LETTERS, person.dice.uniform(0.1, 0.7))  # the title's letters
        person.tap("Return")
        person.dawdle(["Up", "Down"], 1.0, gaps=(0.0, 0.1))
        game.press("Up", "Up", "Return")  # ONE PLAYER
        person.play_match(match_seconds)
        if to_full_time:
            person.dawdle(LETTERS, 1.0)  # the full-time screen
            game.press("Return")
        else:
            # Keys still queued from the match go first: a full queue of
            # fifteen moves takes up to about fifteen seconds, and an Esc
            # pressed while it is full is lost, as is one read in the
            # computer's turn. Esc once a second until surely out (the menu
            # ignores it).
            for _ in range(ESCAPES_TO_LEAVE):
                time.sleep(1.0)
                game.press("Escape")
        person.dawdle(["Up", "Down"], 0.5)
        game.press("Down", "Down", "Return")  # QUIT
    return body


def into_a_two_player_move(game):
    game.press("Return", "Return", "Down", "Return")
    time.sleep(2.0)
    game.press("Up", hold=0.02)
    time.sleep(random.Random(SEED).uniform(0.05, 0.3))  # the move takes ten ticks


def check_whole_recording(recording, to_full_time):
    with open(recording) as text:
        lines = text.read().splitlines()
    check(lines[0].startswith("# Recorded by turfwick"), "the recording has no header: " + lines[0])
    check(re.fullmatch(r"start \d\d:\d\d:\d\d\+\d+", lines[2] if len(lines) > 2 else ""),
          "the recording's third line is not its start time")
    within = [line for line in lines if re.match(r"at \d+\+\d+ key ", line)]
    check(within, "no key was handed over within a tick (the intro's and title's waits take them so)")
    last_tick = int(lines[-1].split()[1].split("+")[0])
    if to_full_time:
        check(last_tick > 676 * 1193182 // 65536, f"the recording ends at tick {last_tick}, before full time")


def runner_script_in_the_window(headless, window_program, server, folder):
    script = os.path.join(folder, "made.txt")
    shots = ["intro", "title", "menu", "two_players", "kick_off", "move1", "move2", "move3", "goal", "menu_again"]
    with open(script, "w") as out:
        out.write("start 09:30:00.00\n"
                  "at 90 snapshot intro.png\nat 100 key enter\n"
                  "at 250 snapshot title.png\nat 260 key enter\n"
                  "at 290 snapshot menu.png\nat 300 key down\nat 330 snapshot two_players.png\nat 340 key enter\n"
                  "at 380 snapshot kick_off.png\n"
                  "at 390 key up\nat 430 snapshot move1.png\n"
                  "at 440 key pgup\nat 480 snapshot move2.png\n"
                  "at 490 key home\nat 530 snapshot move3.png\n"
                  "at 540 key up up up up up up up up up\nat 700 snapshot goal.png\n"
                  "at 710 key esc\nat 740 snapshot menu_again.png\nat 750 key down down enter\n")
    result = subprocess.run([headless, script], cwd=folder, capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, f"the runner ended the made script with status {result.returncode}: "
          + result.stderr)
    with x_session.Game(server, window_program, arguments=["--replay", script]) as game:
        for name in shots:
            ignore = MENU_BALLS if name.startswith("menu") or name == "two_players" else MATCH_CLOCK
            target = Target(load_snapshot(os.path.join(folder, name + ".png")), ignore)

            def shows_it():
                shot = game.screenshot()
                return shot is not None and target.compare(shot).same

            x_session.wait_for(shows_it, 60, f"the replay's {name} screen", interval=0.05)
        status = game.wait_for_exit(30)
        check(status == 0, f"the replay ended with status {status}: {game.error_output()}")


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])

    def run():
        with tempfile.TemporaryDirectory(prefix="turfwick-record-") as folder, \
                x_session.XServer(1024, 768) as server:
            fast = os.path.exists(FAKETIME) and not sanitized(window_program)
            if not fast:
                print("the whole session at the real speed, without full time: the program is sanitized "
                      "or libfaketime is missing")
            # The intro takes 4.4 s of its clock, then waits for Enter.
            session = whole_session(SEED, MATCH_SECONDS if fast else SANITIZED_MATCH_SECONDS,
                                    (0.3, 1.0) if fast else (5.0, 6.0), to_full_time=fast)
            recording = record(server, window_program, folder, "whole", session, speed=SPEED if fast else None)
            check_whole_recording(recording, to_full_time=fast)
            replay_matches(headless, folder, "whole", recording, runs=2)

            def close_mid_move(game):
                into_a_two_player_move(game)
                game.close_window()

            def sigterm_mid_move(game):
                into_a_two_player_move(game)
                game.process.send_signal(signal.SIGTERM)

            def quit_from_the_menu(game):
                game.press("Return", "Return", "Down", "Down", "Return")

            for name, body in (("close", close_mid_move), ("sigterm", sigterm_mid_move), ("quit", quit_from_the_menu)):
                recording = record(server, window_program, folder, name, body)
                with open(recording) as text:
                    last = text.read().splitlines()[-1]
                check((name == "quit") != bool(re.fullmatch(r"at \d+ stop", last)),
                      f"{name}: the recording ends with {last!r}")
                replay_matches(headless, folder, name, recording)

            runner_script_in_the_window(headless, window_program, server, folder)

    return x_session.run_window_test("window record", run)


if __name__ == "__main__":
    sys.exit(main())
