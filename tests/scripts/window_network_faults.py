"""Network play's faults, between real windows (each in an X server of its
own) and a turfwick-server on 127.0.0.1, as a table: in a two-player match,

- killed:  the friend's program is killed and started again with the link it
           printed (its seat's token); it catches up and plays on;
- stopped: the friend's program is stopped for 5 s, then goes on;
- desync:  the test hook makes the friend's digest differ once: it says so,
           keeps both recordings and comes back from the room's stream;
- server:  the server is killed: both programs end with status 1 and a line,
           their recordings kept (they replay to the windows' last screens).

Apart from the server's case, the session ends with QUIT in the menu: both
programs end with status 0, with the same end screen and state, the same as
the runner's replay of the host's recording.

    window_network_faults.py TURFWICK-HEADLESS TURFWICK [CASE ...]
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import x_session
from x_session import Failure, check
from window_network import SESSION_OVER, Window, key_lines, runner_replay, same_ends
from window_record import MOVES, RandomPerson

RETRY_SECONDS = 4
DESYNC_TICK = 18 * 5


class Server:
    """turfwick-server on 127.0.0.1, on a free port."""

    def __init__(self, program, folder):
        self.log = open(os.path.join(folder, "server.log"), "w+")
        self.process = subprocess.Popen([program, "--bind", "127.0.0.1", "--port", "0"], stdout=self.log,
                                        stderr=subprocess.STDOUT)

        def listening():
            self.log.seek(0)
            return re.search(r"ws://127\.0\.0\.1:(\d+)", self.log.read())
        self.port = int(x_session.wait_for(listening, 20, "the server to listen").group(1))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def moves(people, seconds):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        for person in people:
            if person.dice.random() < 0.1:
                person.burst(MOVES)
            else:
                person.tap(person.dice.choice(MOVES))
        time.sleep(people[0].dice.uniform(0.05, 0.3))


def into_a_match(host):
    host.game.press("Return")
    time.sleep(0.5)
    host.game.press("Return")
    time.sleep(0.5)
    host.game.press("Up", "Up", "Down", "Return")  # TWO PLAYERS
    time.sleep(1.0)


def leave_and_quit(host, friend):
    for _ in range(3):
        friend.game.press("Escape")
        time.sleep(0.5)
    host.game.press("Down", "Down", "Down", "Return")  # QUIT


def ended(window, status, line):
    try:
        window.game.wait_for_exit(RETRY_SECONDS * 4 + 20)
    except x_session.Timeout:
        raise Failure(f"{window.name} did not end: {window.game.error_output()}")
    output = window.game.error_output()
    check(window.game.status == status, f"{window.name} ended with status {window.game.status}: {output}")
    check(re.search(line, output), f"{window.name} did not say {line!r}: {output}")


def run_case(case, headless, window_program, server_program, folder):
    server = Server(server_program, folder)
    variables = {"TURFWICK_NET_RETRY_SECONDS": str(RETRY_SECONDS)}
    windows = []
    try:
        host = Window(case + "-host", folder, window_program, ["--host", f"ws://127.0.0.1:{server.port}"],
                      variables)
        windows.append(host)
        address = host.said(r"your friend joins with: turfwick --join (\S+)")
        friend_variables = dict(variables)
        if case == "desync":
            friend_variables["TURFWICK_NET_DESYNC_AT"] = str(DESYNC_TICK)
        friend = Window(case + "-friend", folder, window_program, ["--join", address], friend_variables)
        windows.append(friend)
        way_back = friend.said(r"to come back after a drop: turfwick --join (\S+)")
        people = [RandomPerson(host.game, 11), RandomPerson(friend.game, 12)]
        into_a_match(host)
        moves(people, 3.0)
        if case == "killed":
            friend.game.process.kill()
            friend.game.process.wait()
            moves(people[:1], 2.0)
            friend = Window(case + "-back", folder, window_program, ["--join", way_back], variables)
            windows.append(friend)
            people[1] = RandomPerson(friend.game, 13)
        elif case == "stopped":
            friend.game.process.send_signal(signal.SIGSTOP)
            moves(people[:1], 5.0)
            friend.game.process.send_signal(signal.SIGCONT)
        elif case == "desync":
            friend.said(r"(out of step with the room at tick \d+)", timeout=60)
            for kind in ("local", "server"):
                kept = friend.recording + f".desync-{kind}.txt"
                check(os.path.exists(kept), f"the {kind} recording of the desync was not kept")
        elif case == "server":
            server.close()
            for window in windows:
                ended(window, 1, r"the connection to the server is lost")
                check(key_lines(window.recording)[-1].endswith(" stop"),
                      f"{window.name}'s recording does not end where its game did")
                same_ends((window.screen, window.state),
                          runner_replay(headless, folder, window.recording, window.name + "-replay"),
                          f"{case}: {window.name} and the runner's replay of its recording")
            return
        moves(people, 3.0)
        leave_and_quit(host, friend)
        for window in (host, friend):
            ended(window, 0, re.escape(SESSION_OVER))
    finally:
        for window in windows:
            window.close()
        server.close()
    same_ends((host.screen, host.state), (friend.screen, friend.state), f"{case}: the two players")
    same_ends((host.screen, host.state), runner_replay(headless, folder, host.recording, case + "-replay"),
              f"{case}: the host and the runner's replay of its recording")


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])
    server_program = os.path.join(os.path.dirname(window_program), "turfwick-server")
    cases = sys.argv[3:] or ["killed", "stopped", "desync", "server"]

    def run():
        with tempfile.TemporaryDirectory(prefix="turfwick-network-faults-") as folder:
            for case in cases:
                run_case(case, headless, window_program, server_program, folder)
                print(f"{case}: ok")

    return x_session.run_window_test("window network faults", run)


if __name__ == "__main__":
    sys.exit(main())
