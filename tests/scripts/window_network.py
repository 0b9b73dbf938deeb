"""Network play between real windows, each in an X server of its own as on
two machines, over 127.0.0.1: one window hosts (--host), a friend joins
(--join), a watcher comes in mid-match (--watch).

A whole two-player session: random persons (fixed seeds) press keys on both
seats all along, the wrong seat's keys too, in bursts: through the intro, the
title and the menu (seat 1 drives), a match left by the friend's Esc, a
second match the watcher joins late, left by Esc, and QUIT in the menu.
Every window ends with status 0 and the line saying the session is over;
their end screens and states are the same bytes, and the same as the
runner's replay of the host's recording (the room's stream); the two
players' recordings hold the same keys at the same ticks.

Full time is not played here: the server's clock runs in real time (twelve
minutes to full time), and under libfaketime's faster clock its tick timer
was seen to stall. The room's stream through full time is the runner's,
which the server's own tests replay.

    window_network.py TURFWICK-HEADLESS TURFWICK
"""
import filecmp
import os
import re
import subprocess
import sys
import tempfile
import time

import x_session
from x_session import Failure, check
from window_record import LETTERS, MOVES, RandomPerson

MATCH_SECONDS = 16
SESSION_OVER = "the session is over: QUIT in the menu"


class Window:
    """A window program in an X server of its own."""

    def __init__(self, name, folder, program, arguments, variables, prefix=()):
        self.name = name
        self.folder = folder
        self.server = x_session.XServer(640, 480)
        self.recording = os.path.join(folder, name + ".txt")
        self.screen = os.path.join(folder, name + ".screen")
        self.state = os.path.join(folder, name + ".json")
        ends = ["--record", self.recording, "--end-screen", self.screen, "--end-state", self.state]
        # A prefix (ip netns exec N) runs the program in its place, with the same process.
        command = [*prefix, program] if prefix else [program]
        self.game = x_session.Game(self.server, command[0], arguments=[*command[1:], *arguments, *ends],
                                   variables=variables)

    def said(self, pattern, timeout=20):
        """The first match of the pattern on its standard error, waited for."""
        def find():
            return re.search(pattern, self.game.error_output())
        return x_session.wait_for(find, timeout, f"{self.name} to say {pattern!r}").group(1)

    def close(self):
        self.game.stop()
        self.server.close()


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


def play_session(host, friend, watcher_start):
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
    both(MATCH_SECONDS / 3, MOVES, MOVES)
    watcher = watcher_start()
    both(MATCH_SECONDS * 2 / 3, MOVES, MOVES)
    for _ in range(3):
        host.game.press("Escape")
        time.sleep(0.5)
    both(1.0, ["Up", "Down"], ["Up", "Down", "Return"])
    host.game.press("Down", "Down", "Down", "Return")  # QUIT
    return watcher


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])

    def run():
        variables = {}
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

                watcher = play_session(host, friend, watcher_start)
                for window in windows:
                    try:
                        window.game.wait_for_exit(30)
                    except x_session.Timeout:
                        said = "; ".join(f"{w.name}: {w.game.error_output()!r}" for w in windows)
                        raise Failure(f"{window.name} did not end ({said})")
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
            check(watcher is not None, "no watcher")

    return x_session.run_window_test("window network", run)


if __name__ == "__main__":
    sys.exit(main())
