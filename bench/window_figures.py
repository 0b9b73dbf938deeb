"""The game's figures as a person meets them, against their goals, written
as a Markdown page: the window build measured in a private X server (Xvfb)
with a 960 x 720 window and SDL's dummy audio driver (a device that takes
samples in real time), and the headless runner's speed from Google
Benchmark's results.

    window_figures.py TURFWICK FLOOR BENCHMARK-JSON MARKDOWN-PAGE

- Processor use: user and system time of all the program's threads
  (/proc/PID/stat) over an interval, at the finished title, in the menu, in
  an idle two-player match and while moves are made; each beside the floor
  program (bench/floor), which waits in the same X server at the same time
  as a window that wakes at 18.2 Hz and presents nothing: on a busy machine
  both rise together, and their ratio holds. What a wake-up costs depends
  on where it falls beside the game's own (single floor programs beside the
  same game cost from 0.13 % to 0.29 % of a core, each keeping its figure
  from one interval to the next), so the floor is the mean of three floor
  programs started at random moments of a tick.
- Start to the intro's first picture: from starting the program to the
  first screenshot that shows the intro's banner.
- Resident memory: the peak (VmHWM) over a run through intro, title, menu
  and a match.
- Key to picture: from a key press sent through XTest to the first
  screenshot that shows its effect, the tick's phase taken at random.
"""
import contextlib
import datetime
import json
import os
import random
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "scripts"))
import x_session  # noqa: E402
from picture_compare import picture_area  # noqa: E402

TICK_MS = 65536 / 1193182 * 1000
REFRESH_MS = 1000 / 60
# Key to picture at worst: a key just after the game read its queue waits a
# tick, then a refresh. A move adds the game's own two ticks (the frame after
# the key and the move's first step each wait for one).
MENU_KEY_GOAL_MS = TICK_MS + REFRESH_MS
MOVE_KEY_GOAL_MS = 2 * TICK_MS + MENU_KEY_GOAL_MS
DESKTOP = (1024, 768)  # the default window on it is 960 x 720
WINDOW = (960, 720)
INTERVAL = 20  # seconds of each processor-use measurement: long, for a steady ratio to the floor
FLOORS = 3
STARTS = 10
MENU_KEYS = 20

RED, GREY = (255, 0, 0), (170, 170, 170)


class Measurement:
    def __init__(self, figure, measured, goal, met):
        self.figure, self.measured, self.goal, self.met = figure, measured, goal, met


def window_pixel(frame_x, frame_y, size=WINDOW):
    """The window pixel at the middle of a frame pixel."""
    x, y, width, height = picture_area(*size)
    return x + (2 * frame_x + 1) * width // 640, y + (2 * frame_y + 1) * height // 400


def pixel_colour(display, drawable, x, y):
    picture = display.capture(drawable, (x, y, 1, 1))
    return None if picture is None else tuple(int(c) for c in picture[0, 0])


def colour_at(display, window, frame_point):
    return pixel_colour(display, window, *window_pixel(*frame_point))


def processor_seconds(pid):
    """Time on a processor of all the program's threads, to the nanosecond
    (schedstat: the clock ticks of /proc/PID/stat are too coarse for a tenth
    of a per cent). The threads live as long as the program."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            total += int(open(f"/proc/{pid}/task/{task}/schedstat").read().split()[0])
        except (OSError, IndexError, ValueError):
            pass  # a thread that ended just now
    return total / 1e9


class Use:
    """Per cent of one core of the game and of the floor beside it (the
    floor programs' mean), from start() to stop()."""

    def __init__(self, game, floors):
        self.pids = [game.process.pid] + [floor.process.pid for floor in floors]

    def start(self):
        self.before, self.started = [processor_seconds(pid) for pid in self.pids], time.monotonic()
        return self

    def stop(self):
        elapsed = time.monotonic() - self.started
        game, *floors = (100 * (processor_seconds(pid) - before) / elapsed
                         for pid, before in zip(self.pids, self.before))
        return game, statistics.mean(floors)


def processor_use(use, seconds=INTERVAL):
    use.start()
    time.sleep(seconds)
    return use.stop()


def peak_resident_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def wait_until_still(game, least, timeout=60):
    """Waits at least `least` seconds, then until the picture holds still for
    a second: a screen has finished drawing and waits for a key."""
    time.sleep(least)
    last = [game.screenshot()]

    def still():
        time.sleep(1)
        now = game.screenshot()
        same = now is not None and last[0] is not None and (now == last[0]).all()
        last[0] = now
        return same

    x_session.wait_for(still, timeout, "the screen to hold still", interval=0)


def time_to_effect(display, window, key, frame_point, shows):
    """Milliseconds from pressing the key to the first screenshot of the
    frame pixel for which shows(colour) holds."""
    pressed = time.monotonic()
    display.key(key, True)
    try:
        x_session.wait_for(lambda: shows(colour_at(display, window, frame_point)), 10, f"the effect of {key}",
                           interval=0.0005)
        return (time.monotonic() - pressed) * 1000
    finally:
        display.key(key, False)


def random_phase():
    time.sleep(random.uniform(0.1, 0.1 + TICK_MS / 1000))


def start_times(server, program):
    """Milliseconds from starting the program to the intro's banner on the
    screen, once per start."""
    x, y = (DESKTOP[0] - WINDOW[0]) // 2, (DESKTOP[1] - WINDOW[1]) // 2  # a centred window
    banner_x, banner_y = window_pixel(147, 100)  # the banner's red face between the panels
    times = []
    for _ in range(STARTS):
        with x_session.Game(server, program, find_window=False) as game:
            x_session.wait_for(lambda: pixel_colour(server.x, server.x.root, x + banner_x, y + banner_y) == RED,
                               10, "the intro's banner", interval=0.0005)
            times.append((time.monotonic() - game.started) * 1000)
            game.find_window()
            if server.x.size(game.window) != WINDOW or server.x.position(game.window) != (x, y):
                raise RuntimeError("the window is not the centred 960 x 720 window the banner was looked for in")
    return times


def start_floors(stack, server, floor_program):
    floors = []
    for _ in range(FLOORS):
        time.sleep(random.uniform(0, TICK_MS / 1000))
        floors.append(stack.enter_context(x_session.Game(server, floor_program, find_window=False)))
    return floors


def play_and_measure(server, program, floor_program, arguments=()):
    figures = {}
    with contextlib.ExitStack() as stack:
        floors = start_floors(stack, server, floor_program)
        game = stack.enter_context(x_session.Game(server, program, arguments=arguments))
        use = Use(game, floors)
        display, window = server.x, game.window
        game.press("Return")
        wait_until_still(game, least=8)
        figures["title"] = processor_use(use)

        game.press("Return")
        x_session.wait_for(lambda: colour_at(display, window, (105, 115)) == GREY, 10, "the menu's cursor")
        figures["menu"] = processor_use(use)

        # The cursor's middle turns grey at the item it moves to.
        menu_keys = []
        for number in range(MENU_KEYS):
            random_phase()
            key, item = ("Down", (105, 123)) if number % 2 == 0 else ("Up", (105, 115))
            menu_keys.append(time_to_effect(display, window, key, item, lambda colour: colour == GREY))
        figures["menu keys"] = menu_keys

        game.press("Down", "Return")
        x_session.wait_for(lambda: colour_at(display, window, (100, 100)) == RED, 10, "the match's ball")
        time.sleep(1)
        figures["match"] = processor_use(use)

        # Fresh points all the way: seven up, then eight right along that row.
        # The move's first pixel is the ball's own, in the mover's colour.
        ball, moves = (100, 100), []
        use.start()
        for key, step in [("Up", (0, -10))] * 7 + [("Right", (10, 0))] * 8:
            random_phase()
            moves.append(time_to_effect(display, window, key, ball, lambda colour: colour not in (RED, None)))
            ball = (ball[0] + step[0], ball[1] + step[1])
            x_session.wait_for(lambda: colour_at(display, window, ball) == RED, 10, "the end of the move")
        figures["moving"] = use.stop()
        figures["moves"] = moves
        figures["memory"] = peak_resident_kib(game.process.pid)

        game.press("Escape")
        x_session.wait_for(lambda: colour_at(display, window, (105, 115)) == GREY, 10, "the menu again")
        game.press("Down", "Down", "Return")
        if game.wait_for_exit(10) != 0:
            raise RuntimeError(f"QUIT ended the program with status {game.status}")
    return figures


def headless_runs(benchmark_json):
    """The whole-program runs by their number of matches."""
    with open(benchmark_json) as results:
        runs = {int(run["matches"]): run for run in json.load(results)["benchmarks"]
                if run["name"].startswith("BM_HeadlessWholeProgram")}
    if not {1, 2, 4} <= runs.keys():
        raise RuntimeError(f"no whole-program runs of 1, 2 and 4 matches in {benchmark_json}")
    return runs


def gif_figures(benchmark_json):
    with open(benchmark_json) as results:
        for run in json.load(results)["benchmarks"]:
            if run["name"].startswith("BM_GifOfAWholeMatch"):
                return run["real_time"], run["gif_bytes"]
    raise RuntimeError(f"no GIF run in {benchmark_json}")


def gif_measurements(figures):
    milliseconds, size = figures
    return [Measurement("Animated GIF of a whole one-player match to full time at scale 1 (`--gif`): the run with it",
                        f"{milliseconds:.0f} ms", "at most 2 s", milliseconds <= 2000),
            Measurement("Animated GIF of a whole one-player match to full time at scale 1: its size",
                        f"{size / 1e6:.2f} MB", "at most 3 MB", size <= 3e6)]


def spread(values, unit):
    return f"median {statistics.median(values):.0f} {unit}, worst {max(values):.0f} {unit} ({len(values)} runs)"


# Processor use: each screen's goal, and at most this many times the floor.
USE_GOALS = {"title": 0.5, "menu": 1.0, "match": 1.0, "moving": 1.0}
TIMES_THE_FLOOR = 3


def use_row(name, use, goal):
    game, floor = use
    ratio = game / floor if floor > 0 else float("inf")
    return Measurement(f"Processor use {name}, 960 x 720 window, beside the floor programs",
                       f"{game:.2f} % of one core; the floor {floor:.2f} %: {ratio:.1f} times",
                       f"at most {goal:g} % of one core and {TIMES_THE_FLOOR} times the floor",
                       game <= goal and ratio <= TIMES_THE_FLOOR)


def runner_rows(runs):
    one, two, four = runs[1], runs[2], runs[4]
    # What each match adds, from one match to two and from two to four.
    first, later = two["median_processor_ms"] - one["median_processor_ms"], \
        (four["median_processor_ms"] - two["median_processor_ms"]) / 2
    growth = four["peak_kib"] - one["peak_kib"]
    return [
        Measurement("Headless runner, a whole program (intro, title, menu, an idle two-player match to full "
                    f"time, the menu, QUIT: {one['game_seconds']:.0f} s of game time), processor time of the "
                    "median run",
                    f"{one['median_processor_ms']:.1f} ms: {one['times_real_time']:,.0f} times real time",
                    "at least 25,000 times real time", one["times_real_time"] >= 25_000),
        Measurement("Headless runner, cost per match: what the second match adds, and each of the third "
                    "and fourth",
                    f"{first:.1f} ms and {later:.1f} ms", "within a quarter of each other (linear)",
                    first > 0 and later > 0 and max(first, later) <= 1.25 * min(first, later)),
        Measurement("Headless runner, peak resident memory: one match, and four",
                    f"{one['peak_kib'] / 1024:.1f} MB and {four['peak_kib'] / 1024:.1f} MB",
                    "four matches no more than one and a megabyte (it grows with the script only)",
                    growth <= 1024),
    ]


def measurements(figures, starts, runs):
    rows = runner_rows(runs)
    for screen, name in (("title", "at the finished title"), ("menu", "in the menu"),
                         ("match", "in an idle two-player match"), ("moving", "while moves are made")):
        rows.append(use_row(name, figures[screen], USE_GOALS[screen]))
    rows += [
        Measurement("Start to the intro's first picture on the screen", spread(starts, "ms"), "at most 150 ms",
                    max(starts) <= 150),
        Measurement("Resident memory, peak over intro, title, menu and a match",
                    f"{figures['memory'] / 1024:.1f} MB", "at most 40 MB", figures["memory"] <= 40 * 1024),
        Measurement("Key to picture: Down or Up in the menu to the cursor at its new item",
                    spread(figures["menu keys"], "ms"),
                    f"at most one tick and one refresh ({MENU_KEY_GOAL_MS:.0f} ms)",
                    max(figures["menu keys"]) <= MENU_KEY_GOAL_MS),
        Measurement("Key to picture: a direction key in a match to the move's first pixel",
                    spread(figures["moves"], "ms"),
                    f"the game's own two ticks (the frame after the key and the move's first step each wait "
                    f"for one), then at most one tick and one refresh ({MOVE_KEY_GOAL_MS:.0f} ms)",
                    max(figures["moves"]) <= MOVE_KEY_GOAL_MS),
    ]
    return rows


def recording_measurements(figures):
    """The same keys while the window records: it hands keys to the game only
    at moments a recording can name."""
    return [
        Measurement("Key to picture while recording (--record): Down or Up in the menu",
                    spread(figures["menu keys"], "ms"), f"as without it: at most {MENU_KEY_GOAL_MS:.0f} ms",
                    max(figures["menu keys"]) <= MENU_KEY_GOAL_MS),
        Measurement("Key to picture while recording (--record): a direction key in a match",
                    spread(figures["moves"], "ms"), f"as without it: at most {MOVE_KEY_GOAL_MS:.0f} ms",
                    max(figures["moves"]) <= MOVE_KEY_GOAL_MS),
        use_row("while recording (--record), in an idle two-player match", figures["match"], USE_GOALS["match"]),
    ]


def machine():
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                  if line.startswith("model name")), "unknown processor")
    load = " ".join(open("/proc/loadavg").read().split()[:3])
    return f"{model}, {os.cpu_count()} cores, load average {load} at the start"


WEB_SECTION = "## The web page"
SERVER_SECTION = "## The network server"


def write_page(path, rows, where):
    lines = [
        "# Benchmarks",
        "",
        "Measured by `make bench` (Google Benchmark for the headless runner and the drawing, sound and picture "
        "code, results in `benchmarks.json`; `bench/window_figures.py` for the window, in a private Xvfb with "
        "SDL's dummy audio driver). Each figure against its goal.",
        "",
        f"Measured on {datetime.date.today().isoformat()}: {where}.",
        "",
        "| Figure | Measured | Goal | |",
        "|---|---|---|---|",
    ]
    lines += [f"| {row.figure} | {row.measured} | {row.goal} | {'met' if row.met else 'MISSED'} |" for row in rows]
    lines += [
        "",
        "A tick is 65536/1,193,182 s (54.9 ms), a refresh 1/60 s. Key-to-picture times include the screenshot "
        "that sees the change (under a millisecond for one pixel) and the X server's delivery of the key. "
        "The floor is the mean of three floor programs (`bench/floor`: a window of the game's size that wakes "
        "at 18.2 Hz and presents nothing) started at random moments of a tick, in the same X server at the "
        "same time: what one wake-up costs depends on where it falls beside the game's own.",
        "",
    ]
    # The server's and the web page's sections (bench/server_figures.py,
    # bench/web_figures.mjs) stay as they were.
    web_section = ""
    if os.path.exists(path):
        with open(path) as page:
            before = page.read()
        kept = [before.index(section) for section in (SERVER_SECTION, WEB_SECTION) if section in before]
        if kept:
            web_section = "\n" + before[min(kept):]
    with open(path, "w") as page:
        page.write("\n".join(lines) + web_section)


def main():
    program, floor_program, benchmark_json, page = sys.argv[1:5]
    missing = x_session.missing_tools()
    if missing:
        sys.exit("window figures: " + " and ".join(missing) + " missing")
    x_session.end_cleanly_on_sigterm()
    where = machine()
    with x_session.XServer(*DESKTOP) as server:
        starts = start_times(server, program)
        figures = play_and_measure(server, program, floor_program)
        with tempfile.TemporaryDirectory(prefix="turfwick-bench-") as folder:
            recording = play_and_measure(server, program, floor_program,
                                         ["--record", os.path.join(folder, "session.txt")])
    rows = measurements(figures, starts, headless_runs(benchmark_json))
    rows += recording_measurements(recording)
    rows += gif_measurements(gif_figures(benchmark_json))
    write_page(page, rows, where)
    for row in rows:
        print(f"{'met   ' if row.met else 'MISSED'} {row.figure}: {row.measured}")


if __name__ == "__main__":
    main()
