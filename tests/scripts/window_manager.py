"""Full screen and the starting size as a person meets them, with no window
manager and with Debian's openbox, in a private X server each:

- with no window manager, F11 covers the whole display with the picture (not
  shifted, nothing cut off) and F11 again puts the window back where it was;
- after the window manager puts the window in or out of full screen itself,
  the next F11 goes the other way from what the window really is;
- the starting window and its frame fit the desktop: on 1280 x 960, where
  four times 320 x 240 would leave the title bar off the screen, it is three.

    window_manager.py TURFWICK-HEADLESS TURFWICK
"""
import os
import shutil
import subprocess
import sys
import tempfile

import window_play
from window_play import Player
import x_session
from x_session import check

INTRO_SCRIPT = "at 80 snapshot intro.png\nat 81 state kick_off.json\nat 82 stop\n"


class WindowManager:
    """openbox on the server, ready once it has claimed the screen."""

    def __init__(self, server):
        self.server = server
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=server.environment(),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        x_session.wait_for(lambda: subprocess.run(["wmctrl", "-m"], env=server.environment(),
                                                  capture_output=True).returncode == 0, 20, "openbox to start")

    def fullscreen(self, on):
        subprocess.run(["wmctrl", "-r", x_session.WINDOW_TITLE, "-b", ("add" if on else "remove") + ",fullscreen"],
                       env=self.server.environment(), check=True, timeout=30)

    def close(self):
        self.process.terminate()
        self.process.wait()


def geometry(game):
    return game.server.x.position(game.window), game.server.x.size(game.window)


def wait_for_size(game, size, what):
    x_session.wait_for(lambda: game.server.x.size(game.window) == size, 10,
                       f"{what}: a window of {size}, not {geometry(game)}")


def no_window_manager(program, intro, failures):
    with x_session.XServer(1024, 768) as server, x_session.Game(server, program) as game:
        player = Player(game, failures)
        player.expect("the finished intro", intro)
        windowed = geometry(game)
        game.press("F11")
        x_session.wait_for(lambda: geometry(game) == ((0, 0), (1024, 768)), 10,
                           f"full screen over the whole display, not {geometry(game)}")
        player.expect("the intro in full screen", intro)
        game.press("F11")
        x_session.wait_for(lambda: geometry(game) == windowed, 10, f"the window back at {windowed}, not {geometry(game)}")
        player.expect("the intro in the window again", intro)


def window_manager_changes_full_screen(program, intro, failures):
    with x_session.XServer(1024, 768) as server:
        manager = WindowManager(server)
        try:
            with x_session.Game(server, program) as game:
                player = Player(game, failures)
                player.expect("the finished intro", intro)
                windowed = server.x.size(game.window)
                manager.fullscreen(True)
                wait_for_size(game, (1024, 768), "full screen by the window manager")
                game.press("F11")
                wait_for_size(game, windowed, "F11 after the window manager's full screen")
                player.expect("the intro in the window", intro)
                game.press("F11")
                wait_for_size(game, (1024, 768), "F11")
                manager.fullscreen(False)
                wait_for_size(game, windowed, "the window manager's end of full screen")
                game.press("F11")
                wait_for_size(game, (1024, 768), "F11 after the window manager's end of full screen")
                player.expect("the intro in full screen", intro)
        finally:
            manager.close()


def starting_size_fits_with_the_frame(program):
    with x_session.XServer(1280, 960) as server:
        manager = WindowManager(server)
        try:
            with x_session.Game(server, program) as game:
                x_session.wait_for(lambda: server.x.size(game.window) == (960, 720), 10,
                                   f"a window of 960 x 720, not {geometry(game)}")
                (x, y), (width, height) = geometry(game)
                check(y > 0 and x >= 0 and x + width <= 1280 and y + height <= 960,
                      f"the window at ({x}, {y}) does not leave room for its frame")
        finally:
            manager.close()


def main():
    headless, program = (os.path.abspath(path) for path in sys.argv[1:3])
    failures = os.path.abspath("window_manager-failures")
    missing = [tool for tool in ("openbox", "wmctrl") if not shutil.which(tool)]
    if missing:
        print("skipped:", " and ".join(missing), "missing")
        return 0

    def play():
        with tempfile.TemporaryDirectory(prefix="turfwick-manager-") as work:
            intro = window_play.References(headless, work, "12:00:00.00", INTRO_SCRIPT).picture("intro")
            no_window_manager(program, intro, failures)
            window_manager_changes_full_screen(program, intro, failures)
            starting_size_fits_with_the_frame(program)

    return x_session.run_window_test("window manager", play)


if __name__ == "__main__":
    sys.exit(main())
