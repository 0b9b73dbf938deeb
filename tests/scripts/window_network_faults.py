"""Network play's faults, between real windows (each in an X server of its
own) and a turfwick-server on 127.0.0.1, as a table: in a two-player match,

- killed:  the friend's program is killed and started again with the link it
           printed (its seat's token); it catches up and plays on;
- stopped: the friend's program is stopped for 5 s, then goes on;
- desync:  the test hook makes the friend's digest differ once: it says so,
           keeps both recordings (an earlier report beside its recording
           left as it was) and comes back from the room's stream; the local
           one replays to the moment of the digest, the server's in full;
- host_desync: the same for a host that runs the server itself (--host
           127.0.0.2:0, joining it there): the new program is its child,
           the room kept;
- server:  the server is killed: both programs end with status 1 and a line,
           their recordings kept (they replay to the windows' last screens);
- delay:   150 ms +- 20 ms each way between the windows and the server, in
           two network namespaces joined through vde2's wirefilter (as root
           only: skipped with a message otherwise);
- stall:   the same namespaces, 20 ms each way; the link loses every packet
           for 5 s while both persons press keys in bursts at the picture
           that stands, then comes back, and with it at once what was sent
           meanwhile.

Apart from the server's case, the session ends with QUIT in the menu: both
programs end with status 0, with the same end screen and state, the same as
the runner's replays of the host's recording and of the friend's.

    window_network_faults.py TURFWICK-HEADLESS TURFWICK [CASE ...]

(window_network_faults.sh, window_network_desync.sh and window_network_delay.sh
each run a part of the table.)
"""
import os
import random
import re
import shutil
import signal
import socket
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
# wirefilter's settings for the cases played between two namespaces.
NETWORKS = {"delay": ("-d", "150+20"), "stall": ("-d", "20")}


class Server:
    """turfwick-server on a free port, on 127.0.0.1 or where it is told."""

    def __init__(self, program, folder, bind="127.0.0.1", prefix=()):
        self.bind = bind
        self.log = open(os.path.join(folder, "server.log"), "w+")
        self.process = subprocess.Popen([*prefix, program, "--bind", bind, "--port", "0"], stdout=self.log,
                                        stderr=subprocess.STDOUT)

        def listening():
            self.log.seek(0)
            return re.search(r"ws://" + re.escape(bind) + r":(\d+)", self.log.read())
        self.port = int(x_session.wait_for(listening, 20, "the server to listen").group(1))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log.close()


def connect_time(prefix, address, port):
    """Seconds one TCP connect to a numeric address takes, from a program run
    through the prefix: its socket is made before the clock starts, so that
    neither a name lookup (create_connection's, milliseconds on its first
    call) nor the socket is timed with the round trip."""
    probe = ("import socket, time; connection = socket.socket(); connection.settimeout(10); "
             f"started = time.monotonic(); connection.connect(('{address}', {port})); "
             "print(time.monotonic() - started); connection.close()")
    result = subprocess.run([*prefix, sys.executable, "-c", probe], capture_output=True, text=True, timeout=30,
                            check=True)
    return float(result.stdout)


class DelayedNetwork:
    """Two network namespaces, each with a veth into a bridge of its own; the
    bridges joined by two taps through a VDE hub and wirefilter, which delays
    both directions. Everything is made with names of its own and removed by
    close(), also after a failure."""

    def __init__(self, folder, filters=("-d", "150+20")):
        tag = f"tw{os.getpid() % 10000}{random.randrange(100)}"
        self.n1, self.n2 = tag + "a", tag + "b"
        self.links = [tag + name for name in ("v1", "v2", "bA", "bB", "tA", "tB")]
        v1, v2, bridge_a, bridge_b, tap_a, tap_b = self.links
        subnet = random.randrange(1, 250)
        self.client, self.server = f"10.213.{subnet}.1", f"10.213.{subnet}.2"
        self.folder = folder
        self.processes = []
        self.made = []
        ip = ["ip"]
        for namespace in (self.n1, self.n2):
            self._run(ip + ["netns", "add", namespace])
            self.made.append(("netns", namespace))
        for veth, namespace in ((v1, self.n1), (v2, self.n2)):
            self._run(ip + ["link", "add", veth, "type", "veth", "peer", "name", veth + "p"])
            self.made.append(("link", veth + "p"))
            self._run(ip + ["link", "set", veth, "netns", namespace])
        for bridge in (bridge_a, bridge_b):
            self._run(ip + ["link", "add", bridge, "type", "bridge"])
            self.made.append(("link", bridge))
        for tap in (tap_a, tap_b):
            self._run(ip + ["tuntap", "add", "dev", tap, "mode", "tap"])
            self.made.append(("link", tap))
        for member, bridge in ((v1 + "p", bridge_a), (tap_a, bridge_a), (v2 + "p", bridge_b), (tap_b, bridge_b)):
            self._run(ip + ["link", "set", member, "master", bridge])
        for device in (v1 + "p", v2 + "p", bridge_a, bridge_b, tap_a, tap_b):
            self._run(ip + ["link", "set", device, "up"])
        for namespace, veth, address in ((self.n1, v1, self.client), (self.n2, v2, self.server)):
            self._run(ip + ["netns", "exec", namespace, "sh", "-c",
                            f"ip addr add {address}/24 dev {veth}; ip link set {veth} up; ip link set lo up"])
        # Sockets of this network's own: a switch's left behind would be taken for the new one's.
        folder = tempfile.mkdtemp(prefix="network-", dir=folder)
        switch = os.path.join(folder, "switch")
        self.processes.append(subprocess.Popen(["vde_switch", "--hub", "--tap", tap_a, "--sock", switch],
                                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        x_session.wait_for(lambda: os.path.exists(os.path.join(switch, "ctl")), 10, "the VDE switch")
        self.control = os.path.join(folder, "filter-control")
        self.processes.append(subprocess.Popen(["wirefilter", "-v", f"{switch}:tap://{tap_b}", "-M", self.control,
                                                *filters],
                                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))

        x_session.wait_for(lambda: os.path.exists(self.control), 10, "wirefilter's control socket")

    def _run(self, command):
        subprocess.run(command, check=True, timeout=30, capture_output=True)

    def filter(self, command):
        """A command to wirefilter while it runs (\"loss 100\", \"delay 0\")."""
        with socket.socket(socket.AF_UNIX) as control:
            control.settimeout(10)
            control.connect(self.control)
            control.sendall(command.encode() + b"\n")
            answer = b""
            while b"1000 Success" not in answer:
                got = control.recv(4096)
                check(got and b"Error" not in got, f"wirefilter did not take {command!r}: {answer + got!r}")
                answer += got

    def prefix(self, namespace):
        return ["ip", "netns", "exec", namespace]

    def round_trip(self, port):
        """Seconds a TCP connect from the windows' side to the server takes."""
        return connect_time(self.prefix(self.n1), self.server, port)

    def close(self):
        for process in self.processes:
            if process.poll() is None:
                process.kill()
                process.wait()
        for kind, name in reversed(self.made):
            command = ["ip", "netns", "del", name] if kind == "netns" else ["ip", "link", "del", name]
            subprocess.run(command, timeout=30, capture_output=True)


def children_of(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            found.append(int(entry))
    return found


def sockets_of(pid):
    found = set()
    try:
        descriptors = os.listdir(f"/proc/{pid}/fd")
    except OSError:
        return found
    for fd in descriptors:
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:"):
            found.add(target)
    return found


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


def ended(window, status, line, windows=()):
    try:
        window.game.wait_for_exit(RETRY_SECONDS * 4 + 20)
    except x_session.Timeout:
        said = "; ".join(f"{w.name}: {w.game.error_output()!r}" for w in windows or [window])
        raise Failure(f"{window.name} did not end ({said})")
    output = window.game.error_output()
    check(window.game.status == status, f"{window.name} ended with status {window.game.status}: {output}")
    check(re.search(line, output), f"{window.name} did not say {line!r}: {output}")


def fnv1a_64(*paths):
    """The digest the room sends (platform/net/digest.h) of an end screen and
    state as the runner writes them."""
    digest = 0xcbf29ce484222325
    for path in paths:
        with open(path, "rb") as data:
            for byte in data.read():
                digest = ((digest ^ byte) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return f"{digest:016x}"


EARLIER_REPORT = "# an earlier session's report, not to be touched\n"


def check_desync_recordings(headless, folder, out, line):
    """The two recordings the line says were kept: under names of their own
    (the earlier report planted at the first name left as it was), the local
    one ending at the tick whose digest differed, its replay on the moment
    the room digested (the hook changed only the digest said), the server's
    stream played by the runner to its end."""
    tick, here, there, local, server = re.search(
        r"at tick (\d+) \(here ([0-9a-f]{16}), the server ([0-9a-f]{16})\); both recordings kept: (\S+) and (\S+);",
        line).groups()
    check(local == out.recording + ".desync-2-local.txt" and server == out.recording + ".desync-2-server.txt",
          f"{out.name}: the recordings kept as {local} and {server}")
    with open(out.recording + ".desync-local.txt") as earlier:
        check(earlier.read() == EARLIER_REPORT, f"{out.name}: the earlier report was written over")
    with open(local) as text:
        check(text.read().endswith(f"\n# digest {tick} {here}\nat {tick} stop\n"),
              f"{out.name}: the local recording does not end where the game did")
    screen, state = runner_replay(headless, folder, local, out.name + "-local-replay")
    check(fnv1a_64(screen, state) == there, f"{out.name}: the runner's replay of {local} does not end on the "
          f"moment the room digested at tick {tick}")
    result = subprocess.run([headless, server], cwd=folder, capture_output=True, text=True, timeout=120)
    check(result.returncode == 3 and "reached --max-ticks" in result.stderr,
          f"{out.name}: the runner's replay of {server} ended with {result.returncode}: {result.stderr}")


def host_child_killed(window_program, folder):
    """A host started with SIGCHLD ignored (as some launchers leave it) runs
    its new program after a desync; that program killed, the host ends with
    status 1 and a line, not 0."""
    ignoring = [sys.executable, "-c",
                "import os, signal, sys; signal.signal(signal.SIGCHLD, signal.SIG_IGN); os.execv(sys.argv[1], sys.argv[1:])"]
    variables = {"TURFWICK_NET_RETRY_SECONDS": str(RETRY_SECONDS), "TURFWICK_NET_DESYNC_AT": "36"}
    host = Window("host_child_killed-host", folder, window_program, ["--host", "127.0.0.2:0"], variables, ignoring)
    try:
        host.said(r"(out of step with the room at tick \d+)", timeout=60)
        x_session.wait_for(lambda: host.game.error_output().count("to come back after a drop") >= 1, 60,
                           "the host's new program to take its seat back")
        children = [pid for pid in children_of(host.game.process.pid)
                    if os.path.basename(os.readlink(f"/proc/{pid}/exe")) == os.path.basename(window_program)]
        check(len(children) == 1, f"the host has not one new program: {children}")
        os.kill(children[0], signal.SIGKILL)
        ended(host, 1, r"the new program ended by signal 9")
    finally:
        host.close()


def run_case(case, headless, window_program, server_program, folder):
    if case == "host_child_killed":
        return host_child_killed(window_program, folder)
    network = DelayedNetwork(folder, NETWORKS[case]) if case in NETWORKS else None
    try:
        run_on(network, case, headless, window_program, server_program, folder)
    finally:
        if network:
            network.close()


def run_on(network, case, headless, window_program, server_program, folder):
    if network:
        server = Server(server_program, folder, network.server, network.prefix(network.n2))
        window_prefix = network.prefix(network.n1)
        if case == "delay":
            round_trip = network.round_trip(server.port)
            check(round_trip > 0.25, f"the delayed network's round trip took only {round_trip:.3f} s")
    else:
        server = Server(server_program, folder)
        window_prefix = []
    variables = {"TURFWICK_NET_RETRY_SECONDS": str(RETRY_SECONDS)}
    windows = []
    try:
        # A host on a loopback address of its own joins its server there.
        hosting = ["--host", "127.0.0.2:0"] if case == "host_desync" else ["--host", f"ws://{server.bind}:{server.port}"]
        host_variables = dict(variables)
        if case == "host_desync":
            host_variables["TURFWICK_NET_DESYNC_AT"] = str(DESYNC_TICK)
        if case in ("desync", "host_desync"):
            out_name = case + ("-friend" if case == "desync" else "-host")
            with open(os.path.join(folder, out_name + ".txt.desync-local.txt"), "w") as earlier:
                earlier.write(EARLIER_REPORT)
        host = Window(case + "-host", folder, window_program, hosting, host_variables, window_prefix)
        windows.append(host)
        address = host.said(r"your friend joins with: turfwick --join (\S+)")
        friend_variables = dict(variables)
        if case == "desync":
            friend_variables["TURFWICK_NET_DESYNC_AT"] = str(DESYNC_TICK)
        friend = Window(case + "-friend", folder, window_program, ["--join", address], friend_variables,
                        window_prefix)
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
            friend.said(r"(you play as player 2)")  # back in its seat: the room goes on
            people[1] = RandomPerson(friend.game, 13)
        elif case == "stopped":
            friend.game.process.send_signal(signal.SIGSTOP)
            moves(people[:1], 5.0)
            friend.game.process.send_signal(signal.SIGCONT)
        elif case == "stall":
            network.filter("loss 100")
            stalled_until = time.monotonic() + 5.0
            while time.monotonic() < stalled_until:
                for person in people:
                    person.burst(MOVES)
                time.sleep(0.5)
            network.filter("loss 0")
        elif case in ("desync", "host_desync"):
            out = friend if case == "desync" else host
            said = out.said(r"(out of step with the room at tick .*)", timeout=60)
            # The new program back in the seat (the room stands meanwhile).
            ways_back = 2 if case == "desync" else 1
            x_session.wait_for(lambda: out.game.error_output().count("to come back after a drop") >= ways_back, 60,
                               f"{out.name} to take its seat back")
            if case == "host_desync":
                # The new program holds none of its parent's server: else, the
                # parent gone, its port and its friend's connection would
                # stay open in the child.
                parent = host.game.process.pid
                for child in children_of(parent):
                    shared = sockets_of(parent) & sockets_of(child)
                    check(not shared, f"the host's child {child} holds the host's sockets {sorted(shared)}")
            check_desync_recordings(headless, folder, out, said)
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
            ended(window, 0, re.escape(SESSION_OVER), windows)
    finally:
        for window in windows:
            window.close()
        server.close()
    same_ends((host.screen, host.state), (friend.screen, friend.state), f"{case}: the two players")
    # Each player's recording (after a desync, a return or a stop, the last
    # program's) is the whole session.
    for window in (host, friend):
        same_ends((host.screen, host.state), runner_replay(headless, folder, window.recording, window.name + "-replay"),
                  f"{case}: the host and the runner's replay of {window.name}'s recording")


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])
    server_program = os.path.join(os.path.dirname(window_program), "turfwick-server")
    cases = sys.argv[3:] or ["killed", "stopped", "desync", "host_desync", "host_child_killed", "server", *NETWORKS]

    def run():
        with tempfile.TemporaryDirectory(prefix="turfwick-network-faults-") as folder:
            for case in cases:
                if case in NETWORKS and (os.geteuid() != 0 or not all(map(shutil.which, ("ip", "vde_switch",
                                                                                        "wirefilter")))):
                    print(f"{case}: skipped: it needs root, ip, vde_switch and wirefilter for its namespaces")
                    continue
                run_case(case, headless, window_program, server_program, folder)
                print(f"{case}: ok")

    return x_session.run_window_test("window network faults", run)


if __name__ == "__main__":
    sys.exit(main())
