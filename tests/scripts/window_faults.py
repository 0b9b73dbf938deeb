"""Faults around the program in a real window of a private X server, each
where it was seen.

    window_faults.py TURFWICK-HEADLESS TURFWICK ending|backlog

ending: whatever the sound device, the X server or the standard descriptors
do, a close, QUIT, SIGTERM or SIGINT ends the program in time, with status 0,
or 1 and one line saying why an orderly end was impossible: SDL's disk audio
writing into a FIFO nobody opens and into one whose reader stops, the X
server stopped in the menu and at the start, the standard descriptors
closed. An X server killed under the program ends it once: one line, status 1.

backlog: Esc in a match is taken in time after a burst of 3,000 keys, after an
arrow held for seconds and after a storm of 2,000 resizes; and on a screen of
320 x 200 the window fits, still 4:3.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

import numpy

import x_session
from picture_compare import Target
from sanitized import sanitized
from window_play import MATCH_CLOCK, MENU_BALLS, Player, references_for_both_sides
from x_session import Failure, check

# A second, and as much again for a loaded machine, twice that for a program
# built with a sanitizer (its runtime takes its time to end a process); a
# program that hangs never ends at all.
ENDING_LIMIT = 2.0
# Esc is taken within a second; the test's own presses and screenshots and a
# loaded machine add up to as much again. A backlog took 8 to 95 s.
ESC_LIMIT = 3.0
# A storm as fast as a program makes one: 1,000 resizes a second for two seconds.
STORM = [(400 + (i * 37) % 560, 300 + (i * 53) % 420) for i in range(2000)]
STORM_BATCH, STORM_BATCH_INTERVAL = 10, 0.01
DESKTOP = (1024, 768)
SMALL_SCREEN = (320, 200)
X_SERVER_LOST = "turfwick: the connection to the X server was lost\n"


def threads_of(pid):
    return os.listdir(f"/proc/{pid}/task")


def some_thread_waits_in(pid, kernel_function):
    """Whether a thread sleeps in the kernel in a function of that name
    (kernels name pipe writes pipe_write or anon_pipe_write)."""
    for thread in threads_of(pid):
        try:
            with open(f"/proc/{pid}/task/{thread}/wchan") as wchan:
                if wchan.read().strip().endswith(kernel_function):
                    return True
        except OSError:
            pass
    return False


def expect_end(game, what, started, statuses=(0, 1)):
    """The program has ended within the limit from `started`: status 0 with
    nothing said, or 1 with one line."""
    status = game.wait_for_exit(30)
    took = time.monotonic() - started
    print(f"{what}: ended after {took:.2f} s with status {status}")
    check(took <= ENDING_LIMIT, f"{what}: ended only after {took:.2f} s")
    check(status in statuses, f"{what}: status {status}, not one of {statuses}")
    # SDL's disk audio driver announces itself on standard error when it opens.
    said = [line for line in game.error_output().splitlines() if not line.startswith("CRITICAL: ")]
    if status == 0:
        check(not said, f"{what}: wrote to standard error: {said}")
    else:
        check(len(said) == 1 and said[0].startswith("turfwick: "), f"{what}: said {said}, not one line")


class Session:
    def __init__(self, program, references, work):
        self.program = program
        self.references = references
        self.any_side = next(iter(references.values()))
        self.work = work
        self.failures_folder = os.path.abspath("window_faults-failures")

    def game(self, server, **options):
        # Ending without the X server or the device leaves threads unjoined on
        # purpose; ThreadSanitizer would call them leaks.
        tsan_options = ":".join(filter(None, [os.environ.get("TSAN_OPTIONS"), "report_thread_leaks=0"]))
        game = x_session.Game(server, self.program, variables={"TSAN_OPTIONS": tsan_options}, **options)
        return game, Player(game, self.failures_folder)

    def to_the_menu(self, game, player):
        game.press("Return", "Return")
        player.expect("the menu", self.any_side.picture("menu"), ignore=MENU_BALLS)

    def to_a_match(self, game, player):
        game.press("Return", "Return", "Down", "Return")
        player.which("a two-player match",
                     {side: reference.picture("kick_off") for side, reference in self.references.items()},
                     ignore=MATCH_CLOCK)

    def fifo(self, name):
        path = os.path.join(self.work, name)
        os.mkfifo(path)
        return path


# --- ending whatever the device, the display or the descriptors do ---

def fifo_nobody_opens(session, server):
    fifo = session.fifo("nobody-opens.raw")
    game, player = session.game(server, audio="disk", audio_file=fifo)
    with game:
        player.expect("the intro, the sound device stuck in opening", session.any_side.picture("intro"))
        started = time.monotonic()
        game.close_window()
        expect_end(game, "a close, the sound device stuck in opening", started)


def fifo_reader_stops(session, server):
    fifo = session.fifo("reader-stops.raw")
    reader = subprocess.Popen(["cat", fifo], stdout=subprocess.DEVNULL, preexec_fn=x_session._end_with_parent)
    try:
        game, player = session.game(server, audio="disk", audio_file=fifo)
        with game:
            session.to_the_menu(game, player)
            reader.send_signal(signal.SIGSTOP)
            x_session.wait_for(lambda: some_thread_waits_in(game.process.pid, "pipe_write"), 30,
                               "the sound device to block in writing")
            game.press("Down", "Down", "Return")
            expect_end(game, "QUIT, the sound device stuck in writing", time.monotonic())
    finally:
        reader.send_signal(signal.SIGCONT)
        reader.kill()
        reader.wait()


def x_server_stopped(session, server):
    """SIGSTOP on the X server, in the menu and before the program starts,
    then a signal to the program."""
    for moment, ending in (("in the menu", signal.SIGTERM), ("at the start", signal.SIGINT)):
        game = player = None
        if moment == "in the menu":
            game, player = session.game(server)
            session.to_the_menu(game, player)
        server.process.send_signal(signal.SIGSTOP)
        try:
            if moment == "at the start":
                game, _ = session.game(server, find_window=False)
                # Its watchers run from the first moment: then it waits for the X server.
                x_session.wait_for(lambda: len(threads_of(game.process.pid)) >= 3, 30, "the program to start")
            with game:
                started = time.monotonic()
                game.process.send_signal(ending)
                expect_end(game, f"{signal.Signals(ending).name}, the X server stopped {moment}", started)
        finally:
            server.process.send_signal(signal.SIGCONT)


def standard_descriptors_closed(session, server):
    # Standard output and error closed, as seen: the X connections would take
    # their numbers, and the disk driver's warning would land in the X socket.
    recording = os.path.join(session.work, "closed-descriptors.raw")
    game, player = session.game(server, audio="disk", audio_file=recording, closed_descriptors=(1, 2))
    with game:
        session.to_the_menu(game, player)
        game.press("Down", "Down", "Return")
        expect_end(game, "QUIT, the standard descriptors closed", time.monotonic(), statuses=(0,))


def x_server_killed(session, _server):
    for attempt in range(3):
        with x_session.XServer(*DESKTOP) as server:
            game, player = session.game(server)
            with game:
                player.expect("the intro", session.any_side.picture("intro"))
                server.x.close()  # this script's own connection would die with it
                server.x = None
                started = time.monotonic()
                server.process.kill()
                status = game.wait_for_exit(30)
                took = time.monotonic() - started
                said = game.error_output()
                print(f"the X server killed ({attempt + 1}): ended after {took:.2f} s with status {status}")
                check(status == 1 and said == X_SERVER_LOST,
                      f"the X server killed: status {status}, said {said!r}")
                check(took <= ENDING_LIMIT, f"the X server killed: ended only after {took:.2f} s")


ENDING_CASES = [fifo_nobody_opens, fifo_reader_stops, x_server_stopped,
                standard_descriptors_closed, x_server_killed]


# --- no backlog of keys or resizes ---

def esc_is_taken_in_time(session, game, what):
    """Esc, pressed again as a person would while it has no effect, brings
    the menu within the limit."""
    menu = session.any_side.picture("menu_again")
    started = time.monotonic()

    def menu_shown():
        game.press("Escape")
        shot = game.screenshot()
        return shot is not None and Target(menu, MENU_BALLS).compare(shot).same

    try:
        x_session.wait_for(menu_shown, ESC_LIMIT, f"the menu after {what}", interval=0)
    except x_session.Timeout:
        raise Failure(f"Esc after {what} was not taken within {ESC_LIMIT} s")
    print(f"Esc after {what}: the menu after {time.monotonic() - started:.2f} s")


def burst_of_keys(game, _server):
    # Keys that mean nothing in a match: each is taken and dropped in a frame.
    keys = [key for _ in range(300) for key in "asdfghjklq"]
    game._xdotool("key", "--delay", "0", *keys)


def held_arrow(game, _server):
    game._xdotool("keydown", "Up", "sleep", "4", "keyup", "Up")


def storm_of_resizes(game, server):
    # The last size of the storm is the window's own, for the menu to show right.
    sizes = STORM + [server.x.size(game.window)]
    for first in range(0, len(sizes), STORM_BATCH):
        server.x.resize_storm(game.window, sizes[first:first + STORM_BATCH])
        time.sleep(STORM_BATCH_INTERVAL)


INPUTS_IN_A_MATCH = [("a burst of 3,000 keys", burst_of_keys), ("an arrow held for 4 s", held_arrow),
                     ("2,000 resizes", storm_of_resizes)]


def esc_after_each_input(session, server):
    for what, give_input in INPUTS_IN_A_MATCH:
        game, player = session.game(server)
        with game:
            session.to_a_match(game, player)
            give_input(game, server)
            esc_is_taken_in_time(session, game, what)


def small_screen(session, _server):
    with x_session.XServer(*SMALL_SCREEN) as server:
        game, _ = session.game(server)
        with game:
            width, height = server.x.size(game.window)
            x, y = server.x.position(game.window)
            print(f"on a screen of {SMALL_SCREEN}: a window of {width} x {height} at {x}, {y}")
            check(0 <= x and x + width <= SMALL_SCREEN[0] and 0 <= y and y + height <= SMALL_SCREEN[1],
                  f"a window of {width} x {height} at {x}, {y} leaves the screen")
            check(abs(width * 3 - height * 4) <= 4, f"a window of {width} x {height} is not 4:3")
            x_session.wait_for(lambda: numpy.any(game.screenshot()), 30, "a picture in the small window")
            started = time.monotonic()
            game.close_window()
            expect_end(game, "a close on the small screen", started, statuses=(0,))


BACKLOG_CASES = [esc_after_each_input, small_screen]



def main():
    global ENDING_LIMIT, ESC_LIMIT
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])
    if sanitized(window_program):
        ENDING_LIMIT, ESC_LIMIT = 2 * ENDING_LIMIT, 2 * ESC_LIMIT
    cases = {"ending": ENDING_CASES, "backlog": BACKLOG_CASES}[sys.argv[3]]

    def run_cases():
        failures = []
        with tempfile.TemporaryDirectory(prefix="turfwick-faults-") as work:
            references = references_for_both_sides(headless, work)
            session = Session(window_program, references, work)
            with x_session.XServer(*DESKTOP) as server:
                for case in cases:
                    try:
                        case(session, server)
                    except (Failure, x_session.Timeout) as failure:
                        print(f"FAIL: {case.__name__}: {failure}")
                        failures.append(case.__name__)
        check(not failures, f"{len(failures)} case(s) failed: {', '.join(failures)}")

    return x_session.run_window_test(f"window faults ({sys.argv[3]})", run_cases)


if __name__ == "__main__":
    sys.exit(main())
