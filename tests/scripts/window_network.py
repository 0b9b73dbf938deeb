"""Network play between real windows, each in an X server of its own as on
two machines, over 127.0.0.1: one window hosts (--host), a friend joins
(--join), a watcher comes in mid-match (--watch).

A whole two-player session: random persons (fixed seeds) press keys on both
seats all along, the wrong seat's keys too, in bursts: through the intro, the
title and the menu (seat 1 drives), a match left by Esc, a second match with
goals to full time, and QUIT in the menu. The clock runs eight times fast
(libfaketime) for every program, so full time comes in about a minute and a
half. Every window ends with status 0 and the line saying the session is
over; their end screens and states are the same bytes, and the same as the
runner's replay of the host's recording (the room's stream); the two
players' recordings hold the same keys at the same ticks. A sanitized build
plays a shorter session, at the real speed, without full time.

    window_network.py TURFWICK-HEADLESS TURFWICK
"""
import filecmp
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import x_session
from x_session import Failure, check
from window_record import FAKETIME, LETTERS, MOVES, RandomPerson, sanitized

SPEED = 8
# Real seconds of the second match at that speed: its 676 s to full time,
# with room for a loaded machine.
MATCH_SECONDS = 95
SANITIZED_MATCH_SECONDS = 12
FULL_TIME_TICK = 676 * 1193182 // 65536
SESSION_OVER = "the session is over: QUIT in the menu"


class Window:
    """A window program in an X server of its own."""

    def __init__(self, name, folder, program, arguments, variables):
        self.name = name
        self.folder = folder
        self.server = x_session.XServer(640, 480)
        self.recording = os.path.join(folder, name + ".txt")
        self.screen = os.path.join(folder, name + ".screen")
        self.state = os.path.join(folder, name + ".json")
        ends = ["--record", self.recording, "--end-screen", self.screen, "--end-state", self.state]
        self.game = x_session.Game(self.server, program, arguments=[*arguments, *ends], variables=variables)

    def said(self, pattern, timeout=20):
        """The first match of the pattern on its standard error, waited for."""
        def find():
            return re.search(pattern, self.game.error_output())
        return x_session.wait_for(find, timeout, f"{self.name} to say {pattern!r}").group(1)

    def close(self):
        self.game.stop()
        self.server.close()


def speed_variables(fast):
    return {"LD_PRELOAD": FAKETIME, "FAKETIME": f"+0 x{SPEED}"} if fast else {}


def runner_replay(headless, folder, recording, name):
    screen, state = os.path.join(folder, name + ".screen"), os.path.join(folder, name + ".json")
    result = subprocess.run([headless, "--end-screen", screen, "--end-state", state, recording], cwd=folder,
                            capture_output=True, text=True, timeout=120)
    check(result.returncode == 0, f"the runner's replay of {recording} ended with {result.returncode}: "
          + result.stderr)
    return screen, state


def same_ends(first, second, what):
    check(filecmp.cmp(first[0], second[0], shallow=False), f"{what}: the end screens differ")
    check(filecmp.cmp(first[1], second[1], shallow=False), f"{what}: the end states differ")


def key_lines(recording):
    with open(recording) as text:
        return [line for line in text.read().splitlines() if line.startswith("at ")]


def scores_seen(headless, folder, recording):
    """The highest score either side had at any 100th tick of the replay."""
    lines = key_lines(recording)
    last = int(lines[-1].split()[1]) if lines else 0
    probe = os.path.join(folder, "probe.txt")
    with open(recording) as original, open(probe, "w") as out:
        out.write(original.read())
        for tick in range(100, last, 100):
            out.write(f"at {tick} state probe-{tick}.json\n")
    subprocess.run([headless, probe], cwd=folder, capture_output=True, timeout=120, check=True)
    best = 0
    for tick in range(100, last, 100):
        with open(os.path.join(folder, f"probe-{tick}.json")) as state:
            variables = json.load(state)
        best = max(best, variables.get("side1_score", 0), variables.get("side2_score", 0))
    return best


def play_session(host, friend, watcher_start, fast):
    """Both persons at their keyboards from the intro to QUIT."""
    one, two = RandomPerson(host.game, 1), RandomPerson(friend.game, 2)

    def both(seconds, keys_one, keys_two):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            for person, keys in ((one, keys_one), (two, keys_two)):
                roll = person.dice.random()
                if roll < 0.1:
                    person.burst(keys)
                else:
                    person.tap(person.dice.choice(keys))
            time.sleep(one.dice.uniform(0.0, 0.15))

    both(1.0, LETTERS, LETTERS + ["Return"])  # the intro; the friend's Enter is dropped
    host.game.press("Return")
    both(0.5, LETTERS, LETTERS)
    host.game.press("Return")
    both(0.5, ["Up", "Down"], ["Up", "Down", "Return"])
    host.game.press("Up", "Up", "Down", "Return")  # TWO PLAYERS
    both(3.0, MOVES, MOVES)
    friend.game.press("Escape")  # either seat leaves the match
    time.sleep(1.0)
    host.game.press("Up", "Up", "Down", "Return")  # TWO PLAYERS again
    match_seconds = MATCH_SECONDS if fast else SANITIZED_MATCH_SECONDS
    both(match_seconds / 3, MOVES, MOVES)
    watcher = watcher_start()
    both(match_seconds * 2 / 3, MOVES, MOVES)
    if fast:
        both(2.0, LETTERS, LETTERS)  # the full-time screen waits for seat 1's Enter
        host.game.press("Return")
    else:
        for _ in range(5):
            host.game.press("Escape")
            time.sleep(0.5)
    both(1.0, ["Up", "Down"], ["Up", "Down", "Return"])
    host.game.press("Down", "Down", "Down", "Return")  # QUIT
    return watcher


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])

    def run():
        fast = os.path.exists(FAKETIME) and not sanitized(window_program)
        if not fast:
            print("a shorter session at the real speed, without full time: the program is sanitized "
                  "or libfaketime is missing")
        variables = speed_variables(fast)
        with tempfile.TemporaryDirectory(prefix="turfwick-network-") as folder:
            windows = []
            try:
                host = Window("host", folder, window_program, ["--host", "127.0.0.1:0"], variables)
                windows.append(host)
                address = host.said(r"your friend joins with: turfwick --join (\S+)")
                friend = Window("friend", folder, window_program, ["--join", address], variables)
                windows.append(friend)
                friend.said(r"(you play as player 2)")

                def watcher_start():
                    watcher = Window("watcher", folder, window_program, ["--watch", address], variables)
                    windows.append(watcher)
                    return watcher

                watcher = play_session(host, friend, watcher_start, fast)
                for window in windows:
                    try:
                        window.game.wait_for_exit(30)
                    except x_session.Timeout:
                        raise Failure(f"{window.name} did not end: {window.game.error_output()}")
                    status = window.game.status
                    check(status == 0, f"{window.name} ended with status {status}: {window.game.error_output()}")
                    check(SESSION_OVER in window.game.error_output(),
                          f"{window.name} did not say {SESSION_OVER!r}: {window.game.error_output()}")
            finally:
                for window in windows:
                    window.close()
            ends = {window.name: (window.screen, window.state) for window in windows}
            same_ends(ends["host"], ends["friend"], "the two players")
            same_ends(ends["host"], ends["watcher"], "the host and the watcher")
            same_ends(ends["host"], runner_replay(headless, folder, host.recording, "replay"),
                      "the host and the runner's replay of its recording")
            check(key_lines(host.recording) == key_lines(friend.recording),
                  "the two players' recordings hold different keys")
            lines = key_lines(host.recording)
            check(any("esc" in line.split()[3:] for line in lines), "no Esc reached the game")
            if fast:
                last_tick = int(lines[-1].split()[1])
                check(last_tick > FULL_TIME_TICK, f"the session ended at tick {last_tick}, before full time")
                check(scores_seen(headless, folder, host.recording) > 0, "no goal in the whole session")

    return x_session.run_window_test("window network", run)


if __name__ == "__main__":
    sys.exit(main())
