"""Network play's figures as a player meets them, against their goals,
written into BENCHMARKS.md as its section "Network play, as a player meets
it". Every window runs in a private Xvfb of its own (1024 x 768, the 960 x
720 window of bench/window_figures.py) with SDL's dummy audio driver.

    network_figures.py TURFWICK FLOOR MARKDOWN-PAGE

- Key to picture at 0, 50 and 150 ms of added one-way delay: a host window
  (`--host`, its server inside it) and a joined window (`--join`). At 0 ms
  both on 127.0.0.1; with delay the host in one network namespace and the
  joined window in another, joined through vde2's wirefilter (as root only).
  For the seat pressing (its own picture) and for the other player's window;
  the same keys and pixels as window_figures.py offline, measured here too,
  beside it, under the same load. The round trip is a TCP connect from the
  joined window's side to the server's port, during the session.
- Back in step: a room's clock run fast (the server's test hook
  TURFWICK_NET_CLOCK_SPEED) through ten minutes of a two-player match, the
  host pauses the room, the joined window is killed and started again with
  its link: the time from its start to its picture being the host's (the
  room's picture at the known tick; cards lie near the foot, left out).
- Processor use in the menu and in an idle two-player match, host and joined
  window at once, each beside floor programs in its own X server; against
  the offline window's figures, as measured and as times its floor, the
  larger judged. The host's server thread and the joined window's
  connection thread (each named so) are also given apart, beside
  turfwick-mark-floor (next to the floor program): the least a thread of
  its own costs here to wake for each turn and send one mark.

Everything started here (windows, X servers, servers, namespaces, links,
wirefilter) is stopped and removed on every path.
"""
import contextlib
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import window_figures
from window_figures import (DESKTOP, GREY, INTERVAL, MENU_KEY_GOAL_MS, MENU_KEYS, MOVE_KEY_GOAL_MS, RED, TICK_MS,
                            WINDOW, Measurement, Use, colour_at, machine, play_and_measure, processor_seconds,
                            start_floors, wait_until_still)
import x_session  # noqa: E402  (on the path window_figures puts it)
from picture_compare import FRAME_HEIGHT, picture_area
from window_network_faults import DelayedNetwork, Server, connect_time, moves
from window_record import RandomPerson
from ws_client import WsClient

SECTION = "## Network play, as a player meets it"
WEB_SECTION = "## The web page"
DELAYS = (0, 50, 150)
MOVE_KEYS = [("Up", (0, -10))] * 7 + [("Right", (10, 0))] * 8  # fresh points: each passes the turn
# Each seat presses as often as the offline window's one keyboard did (its
# MENU_KEYS, and its fifteen moves over two matches): the worst cases held
# against each other are worsts of as many presses.
MATCHES = 2
CLOCK_SPEED = 20
PLAYED_TICKS = round(10 * 60 * 1000 / TICK_MS)  # ten minutes of the match
IN_STEP_GOAL_MS = 1000
CPU_TIMES_OFFLINE = 1.5
SERVER_THREAD = "turfwick-server"  # the name the server gives its thread
CLIENT_THREAD = "turfwick-client"  # and the joined window its connection's
MARK_FLOOR, MARK_THREAD = "turfwick-mark-floor", "turfwick-marks"  # beside the floor program
ROUND_TRIPS = 5
CARD_FREE_ROWS = 140  # frame rows above every card (they lie near the foot)
WHOLE_RUN_SECONDS = 900


class Window:
    """A window program in an X server of its own, run through a prefix (ip
    netns exec N, which becomes the program: the same process)."""

    def __init__(self, name, program, arguments, prefix=(), variables=None):
        self.name = name
        self.server = x_session.XServer(*DESKTOP)
        try:
            command = [*prefix, program]
            self.game = x_session.Game(self.server, command[0], arguments=[*command[1:], *arguments],
                                       variables=variables)
        except BaseException:
            self.server.close()
            raise
        if self.server.x.size(self.game.window) != WINDOW:
            raise RuntimeError(f"{name}: not the 960 x 720 window the pixels are looked for in")

    def said(self, pattern, timeout=20):
        found = x_session.wait_for(lambda: re.search(pattern, self.game.error_output()), timeout,
                                   f"{self.name} to say {pattern!r}")
        return found.group(1)

    def colour(self, frame_point):
        return colour_at(self.server.x, self.game.window, frame_point)

    def close(self):
        self.game.stop()
        self.server.close()


def random_turn_phase():
    """A wait that puts the next press anywhere in the room's turn. The room
    tells its marks every other tick and the last effect was seen at one of
    them, so a phase within one tick (the offline window's) would press at
    much the same moment of the turn every time."""
    time.sleep(random.uniform(0.1, 0.1 + 2 * TICK_MS / 1000))


def times_to_effect(presser, key, watched, timeout=10):
    """Milliseconds from pressing the key in the presser's window to the first
    screenshot of each watched (window, frame point, shows) that shows it;
    None for every one when nothing showed within the timeout."""
    times = [None] * len(watched)
    pressed = time.monotonic()

    def all_seen():
        for number, (window, point, shows) in enumerate(watched):
            if times[number] is None and shows(window.colour(point)):
                times[number] = (time.monotonic() - pressed) * 1000
        return all(seen is not None for seen in times)

    presser.server.x.key(key, True)
    try:
        x_session.wait_for(all_seen, timeout, f"the effect of {key}", interval=0.0005)
    except x_session.Timeout:
        if any(seen is not None for seen in times):
            raise
        return [None] * len(watched)
    finally:
        presser.server.x.key(key, False)
    return times


def reaches(network, port):
    """Whether a connect through the delayed network goes through (its
    bridges forward a moment after they are made)."""
    try:
        network.round_trip(port)
        return True
    except subprocess.CalledProcessError:
        return False


def hosted_port(host):
    invite = host.said(r"your friend joins with: turfwick --join (\S+)")
    found = re.match(r"(?:ws://)?[^/:]+(?::(\d+))?/(\S+)$", invite)
    return int(found.group(1) or 7654), found.group(2)


def at_the_menu(host, friend):
    for window in (host, friend):
        x_session.wait_for(lambda: window.colour((105, 115)) == GREY, 20, f"{window.name}'s menu cursor")


def to_the_menu(host, friend):
    host.game.press("Return")
    wait_until_still(host.game, least=8)
    host.game.press("Return")
    at_the_menu(host, friend)


def back_to_the_menu(host, friend):
    host.game.press("Escape")
    at_the_menu(host, friend)


def into_the_match(host, friend):
    host.game.press("Down", "Return")  # TWO PLAYERS, from the first item
    for window in (host, friend):
        x_session.wait_for(lambda: window.colour((100, 100)) == RED, 20, f"{window.name}'s ball")
    time.sleep(1)


def menu_keys(host, friend):
    """Only the host's keys drive the menu: its own picture, and the friend's."""
    own, seen = [], []
    for number in range(MENU_KEYS):
        random_turn_phase()
        key, item = ("Down", (105, 123)) if number % 2 == 0 else ("Up", (105, 115))
        shows = (lambda colour: colour == GREY)
        times = times_to_effect(host, key, [(host, item, shows), (friend, item, shows)])
        if None in times:
            raise RuntimeError(f"{key} in the menu showed nothing")
        own.append(times[0])
        seen.append(times[1])
    return own, seen


def match_moves(host, friend):
    """Fresh points all the way, so the turn passes at every move: the seat
    to move presses. Which side kicks off is drawn; a first key from the
    other seat is dropped by the room, and then the friend goes first."""
    seats = [host, friend]
    own = {host.name: [], friend.name: []}
    seen = {host.name: [], friend.name: []}
    ball, mover = (100, 100), None
    moved = lambda colour: colour not in (RED, None)  # noqa: E731
    for key, step in MOVE_KEYS:
        random_turn_phase()
        order = [mover] if mover else seats
        for presser in order:
            other = friend if presser is host else host
            times = times_to_effect(presser, key, [(presser, ball, moved), (other, ball, moved)],
                                    timeout=10 if mover else 2 + 4 * TICK_MS / 1000)
            if None not in times:
                break
        else:
            raise RuntimeError(f"{key} from either seat made no move")
        own[presser.name].append(times[0])
        seen[other.name].append(times[1])
        mover = other
        ball = (ball[0] + step[0], ball[1] + step[1])
        for window in seats:
            x_session.wait_for(lambda: window.colour(ball) == RED, 10, f"the end of the move in {window.name}")
    return own, seen


def room_processes(pid):
    """The program's children (the host's room process), by their ids."""
    children = []
    for task in os.listdir(f"/proc/{pid}/task"):
        with contextlib.suppress(OSError):
            children += [int(child) for child in open(f"/proc/{pid}/task/{task}/children").read().split()]
    return children


def thread_seconds(pid, name):
    """Time on a processor of the program's thread of that name, to the
    nanosecond."""
    for task in os.listdir(f"/proc/{pid}/task"):
        with contextlib.suppress(OSError):
            if open(f"/proc/{pid}/task/{task}/comm").read().strip() == name:
                return int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0]) / 1e9
    raise RuntimeError(f"no thread {name} in process {pid}")


def has_thread(pid, name):
    with contextlib.suppress(RuntimeError):
        return thread_seconds(pid, name) >= 0
    return False


@contextlib.contextmanager
def mark_floor(program):
    """turfwick-mark-floor, running, once its thread has its name."""
    floor = subprocess.Popen([program])
    try:
        x_session.wait_for(lambda: has_thread(floor.pid, MARK_THREAD), 10, "the mark floor's thread")
        yield floor
    finally:
        floor.terminate()
        floor.wait()


def network_use(floor_program, host, friend):
    """Processor use of both windows over one interval, each beside floor
    programs in its own X server; with the host's server thread's, the joined
    window's connection thread's, the host's room process's and the mark
    floor's beside it."""
    with contextlib.ExitStack() as floors:
        uses = [Use(window.game, start_floors(floors, window.server, floor_program)) for window in (host, friend)]
        marks = floors.enter_context(mark_floor(os.path.join(os.path.dirname(floor_program), MARK_FLOOR)))
        room = room_processes(host.game.process.pid)
        before = sum(processor_seconds(pid) for pid in room)
        server_before = thread_seconds(host.game.process.pid, SERVER_THREAD)
        client_before = thread_seconds(friend.game.process.pid, CLIENT_THREAD)
        marks_before = thread_seconds(marks.pid, MARK_THREAD)
        started = time.monotonic()
        for use in uses:
            use.start()
        time.sleep(INTERVAL)
        figures = [use.stop() for use in uses]
        elapsed = time.monotonic() - started

        def percent(seconds, since):
            return 100 * (seconds - since) / elapsed

        server_percent = percent(thread_seconds(host.game.process.pid, SERVER_THREAD), server_before)
        client_percent = percent(thread_seconds(friend.game.process.pid, CLIENT_THREAD), client_before)
        marks_percent = percent(thread_seconds(marks.pid, MARK_THREAD), marks_before)
        room_percent = percent(sum(processor_seconds(pid) for pid in room), before)
    for window in (host, friend):
        window.game.find_window()  # the keys' focus again, which a floor's window took
    return {"host": figures[0], "friend": figures[1], "server": server_percent, "client": client_percent,
            "marks": marks_percent, "room": room_percent}


def delayed_network(stack, folder, delay):
    """DelayedNetwork, removed by the stack also when making it fails halfway."""
    network = DelayedNetwork.__new__(DelayedNetwork)
    network.made, network.processes = [], []
    stack.callback(network.close)
    # A folder of its own: a switch's socket left by the last network would
    # be taken for the new one's before it listens.
    network.__init__(tempfile.mkdtemp(dir=folder), delay=str(delay))
    return network


class NetworkBroke(Exception):
    pass


def delayed_session(program, floor_program, delay, folder, measure_use, attempts=2):
    """Key to picture at one added delay (and, at 0 ms, processor use). A
    delayed network whose wirefilter ended (one started as its switch came
    up) is made again, once."""
    for attempt in range(1, attempts + 1):
        try:
            return session_at(program, floor_program, delay, folder, measure_use)
        except NetworkBroke as broke:
            print(f"network figures: at {delay} ms, {broke}; again", file=sys.stderr)
            if attempt == attempts:
                raise


def session_at(program, floor_program, delay, folder, measure_use):
    figures = {"delay": delay}
    with contextlib.ExitStack() as stack:
        network = delayed_network(stack, folder, delay) if delay else None
        try:
            return measured_session(stack, figures, program, floor_program, network, measure_use)
        except (x_session.Timeout, x_session.Failure, RuntimeError, subprocess.CalledProcessError) as failure:
            ended = [process.args[0] for process in network.processes if process.poll() is not None] \
                if network else []
            if ended:
                raise NetworkBroke(f"{' and '.join(ended)} ended ({failure})") from failure
            raise


def measured_session(stack, figures, program, floor_program, network, measure_use):
    """The windows of one session, on the network given (or 127.0.0.1)."""
    host_prefix, friend_prefix = (network.prefix(network.n2), network.prefix(network.n1)) if network else ((), ())
    host = stack.enter_context(contextlib.closing(
        Window("host", program, ["--host", "0.0.0.0:0" if network else "127.0.0.1:0"], host_prefix)))
    port, room = hosted_port(host)
    server_host = network.server if network else "127.0.0.1"
    if network:
        x_session.wait_for(lambda: reaches(network, port), 30, "the joined window's side to reach the host")
    friend = stack.enter_context(contextlib.closing(
        Window("friend", program, ["--join", f"ws://{server_host}:{port}/{room}"], friend_prefix)))
    friend.said(r"(you play as player 2)")

    def round_trips():
        return [1000 * (network.round_trip(port) if network else connect_time((), "127.0.0.1", port))
                for _ in range(ROUND_TRIPS)]

    trips = round_trips()
    to_the_menu(host, friend)
    if measure_use:
        time.sleep(1)
        figures["menu use"] = network_use(floor_program, host, friend)
    figures["menu"] = menu_keys(host, friend)
    into_the_match(host, friend)
    if measure_use:
        figures["match use"] = network_use(floor_program, host, friend)
    trips += round_trips()
    figures["moves"] = match_moves(host, friend)
    for _ in range(1, MATCHES):
        back_to_the_menu(host, friend)
        into_the_match(host, friend)
        for kept, more in zip(figures["moves"], match_moves(host, friend)):
            for seat, times in more.items():
                kept[seat] += times
    figures["round trip"] = statistics.median(trips + round_trips())
    return figures


class Watcher:
    """A watcher of the room on 127.0.0.1, on a thread of its own: the newest
    known tick, the tick of the last Enter (the match's start) and whether
    the room is paused."""

    def __init__(self, port, room):
        self.client = WsClient(port)
        self.client.send(f"watch {room}")
        self.known, self.last_enter, self.paused, self.running = -1, None, False, True
        self.thread = threading.Thread(target=self._follow, daemon=True)
        self.thread.start()

    def _follow(self):
        self.client.sock.settimeout(1)
        while self.running:
            try:
                line = self.client.receive()
            except (TimeoutError, OSError):
                continue
            except Exception:  # the room closed
                return
            words = line.split()
            if line.startswith("# known "):
                self.known = int(words[2])
            elif line.startswith("at ") and "enter" in words[3:]:
                self.last_enter = int(words[1])
            elif line.startswith("# paused"):
                self.paused = True

    def close(self):
        self.running = False
        self.thread.join(5)
        self.client.close()


def card_free_part(window):
    """The window's picture above the cards near its foot."""
    picture = window.game.screenshot()
    if picture is None:
        return None
    x, y, width, height = picture_area(*WINDOW)
    return picture[y:y + CARD_FREE_ROWS * height // FRAME_HEIGHT, x:x + width]


def back_in_step(program, server_program, folder):
    figures = {}
    with contextlib.ExitStack() as stack:
        server = stack.enter_context(contextlib.closing(
            Server(server_program, folder, prefix=("env", f"TURFWICK_NET_CLOCK_SPEED={CLOCK_SPEED}"))))
        host = stack.enter_context(contextlib.closing(
            Window("host", program, ["--host", f"ws://127.0.0.1:{server.port}"])))
        port, room = hosted_port(host)
        friend = Window("friend", program, ["--join", f"ws://127.0.0.1:{port}/{room}"])
        stack.callback(lambda: friend.close())
        way_back = friend.said(r"to come back after a drop: turfwick --join (\S+)")
        watcher = stack.enter_context(contextlib.closing(Watcher(port, room)))
        host.game.press("Return")
        wait_until_still(host.game, least=1)
        host.game.press("Return")
        x_session.wait_for(lambda: host.colour((105, 115)) == GREY, 20, "the host's menu cursor")
        into_the_match(host, friend)
        moves([RandomPerson(host.game, 21), RandomPerson(friend.game, 22)], 3.0)
        x_session.wait_for(lambda: watcher.last_enter is not None and
                           watcher.known >= watcher.last_enter + PLAYED_TICKS, 120, "ten minutes of the match")
        host.game.press("F5")  # the room stands at its known tick
        x_session.wait_for(lambda: watcher.paused, 20, "the room to pause")
        time.sleep(1)
        known = watcher.known
        wait_until_still(host.game, least=0.5)
        room_picture = card_free_part(host)
        friend.game.process.kill()
        friend.game.process.wait()
        friend.close()
        friend = Window("friend back", program, ["--join", way_back])
        started = friend.game.started
        x_session.wait_for(lambda: (lambda part: part is not None and (part == room_picture).all())(
            card_free_part(friend)), 30, "the friend back in step", interval=0.002)
        figures["in step"] = (time.monotonic() - started) * 1000
        if "out of step" in friend.game.error_output():
            raise RuntimeError("the friend came back out of step: " + friend.game.error_output())
        figures["known"], figures["match ticks"] = known, known - watcher.last_enter
    return figures


def spread(values):
    return window_figures.spread(values, "ms")


def key_rows(offline, sessions):
    """Each seat's keys against the offline window's own worst by its goal
    (a tick and a refresh; a move two ticks more), a round trip and a tick.
    The worst of one run's offline presses is given beside it: a network
    worst held against that alone shows over in about one run in three, by
    how far that sample fell short of its own worst (see KEY_GOAL)."""
    rows = []
    offline_menu, offline_move = max(offline["menu keys"]), max(offline["moves"])
    for figures in sessions:
        delay, trip = figures["delay"], figures["round trip"]
        where = "on 127.0.0.1" if delay == 0 else f"{delay} ms added each way"

        def row(what, times, offline_goal, offline_sampled, round_trip):
            """Against the round trip, or, for the host's own seat, none: its
            seat is inside its server."""
            goal = offline_goal + (round_trip or 0) + TICK_MS
            trip_text = f"the round trip {round_trip:.0f} ms" if round_trip is not None else \
                "no round trip (the host's seat is inside its server)"
            rows.append(Measurement(
                f"Key to picture, {where}: {what}", spread(times),
                f"at most the offline window's worst by its goal, {offline_goal:.0f} ms (its slowest press this "
                f"run {offline_sampled:.0f} ms), {trip_text} and a tick: {goal:.0f} ms",
                max(times) <= goal))

        def menu_row(what, times, round_trip):
            row(what, times, MENU_KEY_GOAL_MS, offline_menu, round_trip)

        def move_row(what, times, round_trip):
            row(what, times, MOVE_KEY_GOAL_MS, offline_move, round_trip)

        host_own, friend_sees = figures["menu"]
        own, seen = figures["moves"]
        menu_row("the host's Down or Up in the menu, in its own window", host_own, None)
        menu_row("the host's Down or Up in the menu, in the joined window", friend_sees, trip)
        move_row("the host's direction key in a match, in its own window (the move's first pixel)", own["host"],
                 None)
        move_row("the joined player's direction key in a match, in its own window", own["friend"], trip)
        move_row("the host's direction key, in the joined window", seen["friend"], trip)
        move_row("the joined player's direction key, in the host's window", seen["host"], trip)
        rows.append(Measurement(f"Round trip, {where}: a TCP connect from the joined window's side to the "
                                "server's port, median of the session's", f"{trip:.1f} ms", "stated", True))
    return rows


def use_rows(offline, session):
    """Each window against the offline window's use of the same screen: as
    times its floor, and as measured; the larger is held against the goal,
    since the floors of two X servers can differ by half. The thread each
    window runs for the network is given apart."""
    rows = []
    for screen, offline_key, name in (("menu use", "menu", "in the menu"),
                                      ("match use", "match", "in an idle two-player match")):
        offline_game, offline_floor = offline[offline_key]
        offline_ratio = offline_game / offline_floor
        figures = session[screen]
        for seat, who, thread in (("host", "the host window (its server inside it)", "its server's thread"),
                                  ("friend", "the joined window", "its connection's thread")):
            game, floor = figures[seat]
            network = figures["server" if seat == "host" else "client"]
            times_floor = (game / floor) / offline_ratio
            times = max(times_floor, game / offline_game)
            rows.append(Measurement(
                f"Processor use {name}, {who}, on 127.0.0.1, beside the floor programs",
                f"{game:.2f} % of one core, offline {offline_game:.2f} %: {game / offline_game:.2f} times; as "
                f"times its floor {game / floor:.1f} against {offline_ratio:.1f}: {times_floor:.2f} times; of it, "
                f"{thread} {network:.2f} %" + (f"; the host's room process {figures['room']:.2f} %"
                                               if seat == "host" else ""),
                f"at most {CPU_TIMES_OFFLINE:g} times the offline window's", times <= CPU_TIMES_OFFLINE))
        # What the goal leaves a network thread, were the rest of the window
        # the offline window, against the least such a thread costs here.
        left = (CPU_TIMES_OFFLINE - 1) * offline_game
        rows.append(Measurement(
            f"The network's threads {name}, against the mark floor beside them (`turfwick-mark-floor`: a "
            "thread of its own that sleeps to every other tick and sends one mark on 127.0.0.1)",
            f"the host's server thread {figures['server']:.2f} % of one core, the joined window's connection "
            f"thread {figures['client']:.2f} %; the floor {figures['marks']:.2f} %; the goal above leaves "
            f"either {left:.2f} %", "stated", True))
    return rows


def in_step_row(figures):
    minutes = figures["match ticks"] * TICK_MS / 60000
    return Measurement(
        f"Back in step: the joined window killed after {minutes:.1f} minutes of a two-player match (room tick "
        f"{figures['known']:,}) and started again with its link, to its picture being the room's",
        f"{figures['in step']:.0f} ms", f"at most {IN_STEP_GOAL_MS} ms", figures["in step"] <= IN_STEP_GOAL_MS)


USE_MISSED = (
    "Where the processor time goes past the offline window's: the offline window in an idle match wakes once a "
    "tick. A joined window also wakes its connection's thread for each mark, every other tick. The host window's "
    "own seat goes straight into its server, with no socket, but the server wakes every other tick for the "
    "room's turn and sends the joined window its mark. Both run on threads of their own, since the network runs "
    "beside the game, and each such wake-up costs far more than the work in it; on 127.0.0.1 the sender also "
    "does the receiver's half of TCP. The mark floor's row gives the least a thread of its own costs for that, "
    "beside what the goal leaves such a thread in an idle match. The marks come every other tick because a "
    "key's picture may come at most one tick later than a round trip.")


KEY_GOAL = (
    "Why each network key is held against the offline window's worst by its goal, not against its slowest press "
    "of the run: a key that comes just after the room's turn lands on the tick after the next, one tick later "
    "than offline, and the room asks its process for that tick as soon as no later key could land earlier. So a "
    "network worst is by design the offline worst, the key's way (a round trip, or for the host's own seat a "
    "step inside its program) and that tick: the goal's whole allowance. Both figures are the slowest of fifteen "
    "to twenty presses, spread evenly over a tick offline and over two in the room. Held against each other, a "
    "network row shows over whenever the offline sample fell further short of its own worst, in about one run "
    "in three, by a few milliseconds.")


def write_section(path, rows, where, delays_measured):
    skipped = [delay for delay in DELAYS if delay not in delays_measured]
    lines = [
        SECTION, "",
        "Measured by `make bench` with `bench/network_figures.py`: every window in a private Xvfb of its own "
        "(960 x 720, SDL's dummy audio driver), the host window (`--host`, the server inside it) and the joined "
        "window (`--join`); for the added delays the host in one network namespace and the joined window in "
        "another, joined through vde2's `wirefilter -d N` (both ways), at 0 ms both on 127.0.0.1. The offline "
        "window is measured beside them by `bench/window_figures.py`'s own steps, under the same load.", "",
        f"Measured on {time.strftime('%Y-%m-%d')}: {where}.", "",
        "| Figure | Measured | Goal | |",
        "|---|---|---|---|",
    ]
    lines += [f"| {row.figure} | {row.measured} | {row.goal} | {'met' if row.met else 'MISSED'} |" for row in rows]
    lines += [
        "",
        "Only the host's keys drive the menu; in a match the seat whose side is to move presses, the moves "
        "along fresh points so that the turn passes every time (which side kicks off is drawn), over "
        f"{MATCHES} matches, so that each seat presses as often as the offline window's keyboard did. The round "
        "trip is the connect alone, its socket made first. The back-in-step "
        f"figure runs the room's clock {CLOCK_SPEED} times as fast (the server's test hook "
        "`TURFWICK_NET_CLOCK_SPEED`, on a `turfwick-server` on 127.0.0.1), so ten minutes of the match take "
        "half a minute; the host then pauses the room, which stands at its known tick, and the joined window "
        "is killed and started again with its link: the time runs from its start to its picture above the "
        "cards being the host's (the match clock changes every two or three ticks).",
    ]
    lines += ["", KEY_GOAL]
    if any(not row.met for row in rows if row.figure.startswith("Processor use")):
        lines += ["", USE_MISSED]
    if skipped:
        lines += ["", "Not measured at " + ", ".join(f"{delay} ms" for delay in skipped) +
                  ": the namespaces need root, `ip`, `vde_switch` and `wirefilter`."]
    with open(path) as page:
        text = page.read()
    if SECTION in text:
        start = text.index(SECTION)
        following = text.find("\n## ", start + len(SECTION))
        text = text[:start] + (text[following + 1:] if following >= 0 else "")
    section = "\n".join(lines) + "\n"
    if WEB_SECTION in text:
        at = text.index(WEB_SECTION)
        text = text[:at].rstrip("\n") + "\n\n" + section + "\n" + text[at:]
    else:
        text = text.rstrip("\n") + "\n\n" + section
    with open(path, "w") as page:
        page.write(text)


def can_delay():
    return os.geteuid() == 0 and all(map(shutil.which, ("ip", "vde_switch", "wirefilter")))


def main():
    program, floor_program, page = (os.path.abspath(path) for path in sys.argv[1:4])
    server_program = os.path.join(os.path.dirname(program), "turfwick-server")
    missing = x_session.missing_tools()
    if missing:
        sys.exit("network figures: " + " and ".join(missing) + " missing")
    x_session.end_cleanly_on_sigterm()
    signal.signal(signal.SIGALRM, lambda *_: sys.exit(f"network figures: not done within {WHOLE_RUN_SECONDS} s"))
    signal.alarm(WHOLE_RUN_SECONDS)
    where = machine()
    delays = [delay for delay in DELAYS if delay == 0 or can_delay()]
    with tempfile.TemporaryDirectory(prefix="turfwick-network-bench-") as folder:
        with x_session.XServer(*DESKTOP) as server:
            offline = play_and_measure(server, program, floor_program)
        sessions = [delayed_session(program, floor_program, delay, folder, measure_use=delay == 0) for delay in delays]
        in_step = back_in_step(program, server_program, folder)
    rows = key_rows(offline, sessions) + use_rows(offline, sessions[0]) + [in_step_row(in_step)]
    write_section(page, rows, where, delays)
    for row in rows:
        print(f"{'met   ' if row.met else 'MISSED'} {row.figure}: {row.measured}")


if __name__ == "__main__":
    main()
