"""Network play between real windows, each in an X server of its own as on
two machines, over 127.0.0.1: one window hosts (--host), a friend joins
(--join), a watcher comes in mid-match (--watch).

A whole two-player session, on a room clock 20 times fast (the test hook
TURFWICK_NET_CLOCK_SPEED) so that a match reaches full time in about 40 s:
random persons (fixed seeds) press keys on both seats all along, the wrong
seat's keys too, in bursts: through the intro, the title and the menu (seat 1
drives), a match left by the friend's Esc, then a second match in which both
seats press Up until a goal is scored, then random keys (no Esc) to full time,
the watcher joining meanwhile; Enter leaves full time and QUIT in the menu
ends the session. A watcher of the test's own keeps the room's stream, whose
replay in the runner tells where the game stands (the menu, the match, the
score, full time). Every window ends with status 0 and the line saying the
session is over, never out of step; their end screens and states are the
same bytes, and the same as the runner's replay of the host's recording (the
room's stream); the two players' recordings hold the same keys at the same
ticks as the stream.

    window_network.py TURFWICK-HEADLESS TURFWICK
"""
import filecmp
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

import x_session
from x_session import Failure, check
from window_record import LETTERS, MOVES, RandomPerson
from ws_client import Closed, WsClient

# Twelve minutes of match over 20: about 40 s, with the menus and a match left by Esc
# well under two minutes in all.
CLOCK_SPEED = 20
SESSION_OVER = "the session is over: QUIT in the menu"
OUT_OF_STEP = "out of step"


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


class RoomStream:
    """The room's stream as a watcher of the test's own receives it; the
    runner's replay of it up to the newest known tick says where the game
    stands."""

    def __init__(self, headless, folder, address):
        port, room = re.fullmatch(r"(?:ws://)?127\.0\.0\.1:(\d+)/([0-9A-Z-]+)", address).groups()
        self.headless = headless
        self.folder = folder
        self.lines = []
        self.lock = threading.Lock()
        self.client = WsClient(int(port))
        self.client.send(f"watch {room}")
        self.client.sock.settimeout(None)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        try:
            while True:
                line = self.client.receive()
                with self.lock:
                    self.lines.append(line)
        except (Closed, OSError):
            # As a browser does once the close is answered: the server's end
            # waits for it.
            self.client.close()

    def script(self):
        """The stream's start and keys, and the newest known tick."""
        with self.lock:
            lines = list(self.lines)
        known = [int(line.split()[2]) for line in lines if line.startswith("# known ")]
        return [line for line in lines if not line.startswith("#")], (known[-1] if known else -1)

    def state(self):
        """The game's state once the newest known tick has been played whole."""
        played, known = self.script()
        if known < 0:
            return {}
        path = os.path.join(self.folder, "room-now.txt")
        with open(path, "w") as text:
            text.write("\n".join(played + [f"at {known + 1} stop", ""]))
        state = os.path.join(self.folder, "room-now.json")
        result = subprocess.run([self.headless, "--end-state", state, path], cwd=self.folder,
                                capture_output=True, text=True, timeout=60)
        check(result.returncode == 0, f"the runner's replay of the room's stream ended with "
              f"{result.returncode}: {result.stderr}")
        with open(state) as text:
            return json.load(text)

    def until(self, test, what, timeout=30, between=None):
        """The first state that passes the test; between() is called while
        waiting (a person's keys), else a short sleep."""
        deadline = time.monotonic() + timeout
        while True:
            state = self.state()
            if state and test(state):
                return state
            if time.monotonic() > deadline:
                raise x_session.Timeout(f"timed out after {timeout} s waiting for {what} (the game stands at "
                                        f"{state.get('screen')}, {score(state)})")
            if between:
                between()
            else:
                time.sleep(0.1)

    def close(self):
        self.client.close()
        self.reader.join(10)


def score(state):
    return f"{state.get('side1_score')}:{state.get('side2_score')}"


def goals(state):
    return state.get("side1_score", 0) + state.get("side2_score", 0)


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


def play_session(host, friend, room, watcher_start):
    """Both persons at their keyboards from the intro to QUIT; the state the
    room's stream showed at full time."""
    one, two = RandomPerson(host.game, 1), RandomPerson(friend.game, 2)

    def both(seconds, keys_one, keys_two):
        until = time.monotonic() + seconds
        while True:
            for person, keys in ((one, keys_one), (two, keys_two)):
                roll = person.dice.random()
                if roll < 0.1:
                    person.burst(keys)
                else:
                    person.tap(person.dice.choice(keys))
            if time.monotonic() >= until:
                return
            time.sleep(one.dice.uniform(0.0, 0.15))

    def screen(name):
        return lambda state: state["screen"] == name

    both(1.0, LETTERS, LETTERS + ["Return"])  # the intro; the friend's Enter is dropped
    host.game.press("Return")
    both(0.5, LETTERS, LETTERS)
    host.game.press("Return")
    room.until(screen("menu"), "the menu")
    both(0.5, ["Up", "Down"], ["Up", "Down", "Return"])
    host.game.press("Up", "Up", "Down", "Return")  # TWO PLAYERS
    room.until(screen("match"), "the first match")
    both(3.0, MOVES, MOVES)
    friend.game.press("Escape")  # either seat leaves the match
    room.until(screen("menu"), "the menu after the friend's Esc")
    host.game.press("Up", "Up", "Down", "Return")  # TWO PLAYERS again
    room.until(screen("match"), "the second match")
    # Straight up from the centre spot, each side in turn, ends in the top
    # goal: both seats press Up, and the seat not to move has its press dropped.
    room.until(lambda state: goals(state) > 0, "a goal", between=lambda: both(0.3, ["Up"], ["Up"]))
    both(2.0, MOVES, MOVES)
    watcher = watcher_start()
    full_time = room.until(screen("full_time"), "full time", timeout=13500 / 18.2 / CLOCK_SPEED * 3,
                           between=lambda: both(1.0, MOVES, MOVES))
    host.game.press("Return")  # leaves full time
    room.until(screen("menu"), "the menu after full time")
    both(1.0, ["Up", "Down"], ["Up", "Down", "Return"])
    host.game.press("Down", "Down", "Down", "Return")  # QUIT
    return watcher, full_time


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])

    def run():
        with tempfile.TemporaryDirectory(prefix="turfwick-network-") as folder:
            windows = []
            room = None
            try:
                # The host's window runs the server, whose room clock the hook speeds up.
                host = Window("host", folder, window_program, ["--host", "127.0.0.1:0"],
                              {"TURFWICK_NET_CLOCK_SPEED": str(CLOCK_SPEED)})
                windows.append(host)
                address = host.said(r"your friend joins with: turfwick --join (\S+)")
                friend = Window("friend", folder, window_program, ["--join", address], {})
                windows.append(friend)
                friend.said(r"(you play as player 2)")
                room = RoomStream(headless, folder, address)

                def watcher_start():
                    watcher = Window("watcher", folder, window_program, ["--watch", address], {})
                    windows.append(watcher)
                    return watcher

                watcher, full_time = play_session(host, friend, room, watcher_start)
                for window in windows:
                    try:
                        window.game.wait_for_exit(30)
                    except x_session.Timeout:
                        said = "; ".join(f"{w.name} (status {w.game.process.poll()}): {w.game.error_output()!r}"
                                         for w in windows)
                        raise Failure(f"{window.name} did not end ({said})")
                    status = window.game.status
                    output = window.game.error_output()
                    check(status == 0, f"{window.name} ended with status {status}: {output}")
                    check(SESSION_OVER in output, f"{window.name} did not say {SESSION_OVER!r}: {output}")
                    check(OUT_OF_STEP not in output, f"{window.name} was out of step: {output}")
            finally:
                if room:
                    room.close()
                for window in windows:
                    window.close()
            check(goals(full_time) > 0, f"full time with no goal: {score(full_time)}")
            print(f"full time reached at {full_time['match_minutes']}:{full_time['match_seconds']:02d}, "
                  f"{score(full_time)}")
            ends = {window.name: (window.screen, window.state) for window in windows}
            same_ends(ends["host"], ends["friend"], "the two players")
            same_ends(ends["host"], ends["watcher"], "the host and the watcher")
            same_ends(ends["host"], runner_replay(headless, folder, host.recording, "replay"),
                      "the host and the runner's replay of its recording")
            lines = key_lines(host.recording)
            played, _ = room.script()
            check([line for line in lines if not line.endswith(" stop")] == [line for line in played
                                                                             if line.startswith("at ")],
                  "the host's recording is not the room's stream")
            check(lines == key_lines(friend.recording), "the two players' recordings hold different keys")
            check(any("esc" in line.split()[3:] for line in lines), "no Esc reached the game")
            check(watcher is not None, "no watcher")

    return x_session.run_window_test("window network", run)


if __name__ == "__main__":
    sys.exit(main())
