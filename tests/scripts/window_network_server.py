"""A joining window against a scripted server of the test's own on
127.0.0.1, for what no turfwick-server sends, as a table: each case seats
the window, then the server does one wrong thing; the program ends with
status 1 and the one line saying why, its recording kept, within the
retry time where it tries again (a return refused for its first message
come late is tried again, and ends with the room's line). A room whose game differs from the
program's at one tick whatever is done (as another version's would) has the
program start again from its stream once, then end so, each desync's two
recordings kept apart. And a recording the program refuses ends
it with status 2 before it has taken a seat; SIGTERM with the server stalled,
or while the room has not answered yet, ends it with status 0.

    window_network_server.py TURFWICK-HEADLESS TURFWICK
"""
import base64
import hashlib
import os
import re
import signal
import socket
import sys
import tempfile
import threading
import time

import x_session
from x_session import check
from window_network import Window, key_lines
from ws_client import frame_bytes, read_frame

RETRY_SECONDS = 2
ROOM = "ABCDE-FGHJK"
SEATED = [f"# seat 2 {ROOM} ABCDEFGHJKMNPQRSTVWXYZ0123", "start 09:30:00+0", "# peer 1 joined", "# known 10"]
TEXT, BINARY = 1, 2


def text(line):
    return (TEXT, line.encode())


class ScriptedServer:
    """Takes each connection's WebSocket, reads its first message and sends
    what answer(number, message) gives: frames (opcode, payload), "seated"
    (waits for the test's go-ahead) or "drop" (closes the socket). Then it
    answers pings and the close until the program goes."""

    def __init__(self, answer):
        self.answer = answer
        self.connections = 0
        self.seated = threading.Event()
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.threads = []
        self.accepting = threading.Thread(target=self._accept, daemon=True)
        self.accepting.start()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.connections += 1
            serving = threading.Thread(target=self._serve, args=(connection, self.connections), daemon=True)
            self.threads.append(serving)
            serving.start()

    def _serve(self, connection, number):
        connection.settimeout(30)
        with connection:
            try:
                reader = connection.makefile("rb")
                head = b""
                while not head.endswith(b"\r\n\r\n"):
                    line = reader.readline()
                    if not line:
                        return
                    head += line
                key = re.search(rb"Sec-WebSocket-Key: *(\S+)", head, re.IGNORECASE).group(1)
                accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
                connection.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                   b"Connection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n")
                _, first = self._frame(reader)
                for step in self.answer(number, first.decode()):
                    if step == "drop":
                        return
                    if step == "seated":
                        self.seated.wait(30)
                        continue
                    opcode, payload = step
                    self._send(connection, opcode, payload)
                while True:
                    opcode, payload = self._frame(reader)
                    if opcode == 9:
                        self._send(connection, 10, payload)
                    elif opcode == 8:
                        self._send(connection, 8, payload[:2])
                        return
            except (OSError, EOFError):
                return

    @staticmethod
    def _frame(reader):
        def take(n):
            data = reader.read(n)
            if len(data) < n:
                raise EOFError
            return data
        return read_frame(take)

    @staticmethod
    def _send(connection, opcode, payload):
        connection.sendall(frame_bytes(opcode, payload, masked=False))

    def close(self):
        self.listener.close()


def once(*after):
    """The room seats the window, then sends what follows."""
    return lambda number, first: [*map(text, SEATED), "seated", *after]


def seated_once_then_dropped(number, first):
    """Seats the window, drops it, then opens each connection back and drops
    it before the room's answer."""
    return [*map(text, SEATED), "seated", "drop"] if number == 1 else ["drop"]


def refused_late_on_its_return(number, first):
    """Seats the window and drops it; its first return is refused as a first
    message come too late (as over a link that stands for a moment), the next
    seated again, and the room ends with the other player gone."""
    if number == 1:
        return [*map(text, SEATED), "seated", "drop"]
    if number == 2:
        reason = b"no first message in time"
        return [text("# refused " + reason.decode()), (8, (1008).to_bytes(2, "big") + reason)]
    return [*map(text, SEATED), text("# end gone 1")]


# What the server does, the line the program ends with, and whether it tries again.
CASES = [
    ("a message over 64 KiB", once(text("x" * 70000)), r"malformed line \(a message over 64 KiB\)", False),
    ("a message not UTF-8", once((TEXT, b"# known \xff")), r"malformed line \(.+\)", False),
    ("a binary message", once((BINARY, b"# known 12")), r"malformed line \(a binary message\)", False),
    ("dropped before the room's answer on every return", seated_once_then_dropped,
     r"the connection to the server is lost", True),
    ("the stream going on past the room's QUIT", once(text("# end quit"), text("# known 400")),
     r"the game went on after the room's ended", False),
    ("a return refused for a first message come late", refused_late_on_its_return,
     r"PLAYER 1 did not come back within 60 seconds", True),
]


def run_case(window_program, folder, number, name, answer, ending, retries):
    server = ScriptedServer(answer)
    window = None
    try:
        window = Window(f"case{number}", folder, window_program, ["--join", f"ws://127.0.0.1:{server.port}/{ROOM}"],
                        {"TURFWICK_NET_RETRY_SECONDS": str(RETRY_SECONDS)})
        window.said(r"(you play as player 2)")
        server.seated.set()
        try:
            window.game.wait_for_exit(RETRY_SECONDS * 4 + 10)
        except x_session.Timeout:
            raise x_session.Failure(f"{name}: the program did not end: {window.game.error_output()!r}")
        output = window.game.error_output()
        check(window.game.status == 1, f"{name}: the program ended with status {window.game.status}: {output}")
        ends = [line for line in output.splitlines() if "session is over" in line]
        check(len(ends) == 1 and re.search(ending, ends[0]), f"{name}: not one line saying {ending!r}: {output}")
        check(key_lines(window.recording)[-1].endswith(" stop"), f"{name}: the recording was not kept")
        check((server.connections > 1) == retries, f"{name}: {server.connections} connections")
        return output
    finally:
        if window:
            window.close()
        server.close()


def out_of_step_on_every_return(window_program, folder, number):
    """The room's digest at tick 18 is not the program's own, however often
    it plays the stream: it says so and starts again once, then ends with
    status 1 and one line; the recordings of both desyncs are kept, each
    under names of its own, ending where the game did."""
    digest = "0123456789abcdef"
    output = run_case(window_program, folder, number, "out of step on every return",
                      once(text(f"# digest 18 {digest}"), text("# known 30")),
                      r"out of step with the room at tick 18 \(here [0-9a-f]{16}, the server " + digest + r"\) again",
                      True)
    said = [line for line in output.splitlines() if "out of step" in line]
    check(len(said) == 2 and "starting again" in said[0], f"out of step on every return: {output!r}")
    base = os.path.join(folder, f"case{number}.txt")
    for line, name in zip(said, (base + ".desync", base + ".desync-2")):
        kept = [name + "-local.txt", name + "-server.txt"]
        check(f"both recordings kept: {kept[0]} and {kept[1]}" in line, f"not kept as {kept}: {line!r}")
        with open(kept[0]) as local:
            check(local.read().endswith("# digest 18 " + re.search(r"here ([0-9a-f]+)", line).group(1) +
                                        "\nat 18 stop\n"), f"{kept[0]} does not end where the game did")
        with open(kept[1]) as stream:
            check(f"# digest 18 {digest}\n" in stream.read(), f"{kept[1]} is not the room's stream")
    check(key_lines(base)[-1] == "at 18 stop", "out of step on every return: the recording does not end at 18")


def refused_before_the_seat(window_program, folder):
    """A recording the program refuses (status 2, one line) takes no seat:
    the friend's seat taken, the same command run again only watched."""
    server = ScriptedServer(once())
    display = x_session.XServer(640, 480)
    game = None
    try:
        recording = os.path.join(folder, "refused.txt")
        os.makedirs(recording)
        game = x_session.Game(display, window_program, find_window=False,
                              arguments=["--join", f"127.0.0.1:{server.port}/{ROOM}", "--record", recording])
        status = game.wait_for_exit(20)
        output = game.error_output()
        check(status == 2 and output.count("\n") == 1 and "cannot record to" in output,
              f"a refused recording: status {status}: {output!r}")
        check(server.connections == 0, f"a refused recording: {server.connections} connections to the room")
    finally:
        if game:
            game.stop()
        display.close()
        server.close()


def sigterm_ends_in_order(game, when):
    """SIGTERM ends the program with status 0 and its own line, not the line
    of the watchdog that ends a program whose end is held up."""
    game.process.send_signal(signal.SIGTERM)
    status = game.wait_for_exit(5)
    output = game.error_output()
    check(status == 0 and "in order" not in output, f"SIGTERM {when}: status {status}: {output!r}")


def quit_with_the_server_stalled(window_program, folder):
    """SIGTERM ends a seated program with status 0 in its moment also when
    the server takes no more, its close never answered."""
    server = ScriptedServer(once())  # seats, then reads nothing
    window = None
    try:
        window = Window("stalled", folder, window_program, ["--join", f"127.0.0.1:{server.port}/{ROOM}"], {})
        window.said(r"(you play as player 2)")
        sigterm_ends_in_order(window.game, "with the server stalled")
    finally:
        server.seated.set()
        if window:
            window.close()
        server.close()


def quit_while_waiting_for_the_room(window_program):
    """SIGTERM while the room has not answered yet ends the program with
    status 0, as at any other moment."""
    server = ScriptedServer(lambda number, first: ["seated"])  # never answers
    display = x_session.XServer(640, 480)
    game = None
    try:
        game = x_session.Game(display, window_program, find_window=False,
                              arguments=["--join", f"127.0.0.1:{server.port}/{ROOM}"])
        x_session.wait_for(lambda: server.connections > 0, 20, "the program to connect")
        time.sleep(0.5)
        sigterm_ends_in_order(game, "while waiting for the room")
    finally:
        server.seated.set()
        if game:
            game.stop()
        display.close()
        server.close()


def main():
    window_program = os.path.abspath(sys.argv[2])

    def run():
        with tempfile.TemporaryDirectory(prefix="turfwick-network-server-") as folder:
            for number, (name, answer, ending, retries) in enumerate(CASES):
                run_case(window_program, folder, number, name, answer, ending, retries)
                print(f"{name}: ok")
            out_of_step_on_every_return(window_program, folder, len(CASES))
            print("out of step on every return: ok")
            quit_with_the_server_stalled(window_program, folder)
            print("SIGTERM with the server stalled: ok")
            refused_before_the_seat(window_program, folder)
            print("a refused recording: ok")
            quit_while_waiting_for_the_room(window_program)
            print("SIGTERM while waiting for the room: ok")

    return x_session.run_window_test("window network server", run)


if __name__ == "__main__":
    sys.exit(main())
