"""The window's own files while the disk holds their sync, as under a heavy
load of other writes (tests/preload/held_sync.cpp, loaded with LD_PRELOAD,
holds every fsync until it is let go):

- F7 at the finished intro, its write held: the title, the menu and the menu
  on TWO PLAYERS still come as the keys ask, each the runner's picture, while
  the settings file lacks the change; let go, the file keeps volume = 90;
- F12, F7 and QUIT, held: the program waits for its files, then ends with
  status 0, the screenshot and volume = 80 written.

    window_held_disk.py TURFWICK-HEADLESS TURFWICK
"""
import glob
import os
import sys
import tempfile
import time

import window_play
from window_play import MENU_BALLS, Player
import x_session
from x_session import check


def settings_lines(path):
    try:
        with open(path) as text:
            return text.read().splitlines()
    except FileNotFoundError:
        return []


def let_go(release):
    open(release, "w").close()


def hold_again(release):
    os.unlink(release)
    os.unlink(release + ".held")


def main():
    headless, program = (os.path.abspath(path) for path in sys.argv[1:3])
    shim = os.path.join(os.path.dirname(program), "libturfwick_held_sync.so")
    failures_folder = os.path.abspath("window_held_disk-failures")

    def play():
        with tempfile.TemporaryDirectory(prefix="turfwick-held-") as work, \
                x_session.XServer(*window_play.DESKTOP) as server:
            # The screens before a match are the same whichever side kicks off.
            reference = window_play.References(headless, os.path.join(work, "reference"),
                                               window_play.KICK_OFF_SEARCH[0])
            settings = os.path.join(work, "config", "turfwick", "settings")
            pictures = os.path.join(work, "pictures")
            os.makedirs(pictures)
            release = os.path.join(work, "release")
            variables = {"LD_PRELOAD": shim, "TURFWICK_HELD_SYNC": release, "XDG_CONFIG_HOME":
                         os.path.join(work, "config"), "XDG_PICTURES_DIR": pictures}
            with x_session.Game(server, program, variables=variables) as game:
                player = Player(game, failures_folder)
                player.expect("the finished intro", reference.picture("intro"))
                game.press("F7")
                x_session.wait_for(lambda: os.path.exists(release + ".held"), 10, "F7's write to be held")
                game.press("Return")
                player.expect("the title, F7's write held", reference.picture("title"))
                game.press("Return")
                player.expect("the menu, F7's write held", reference.picture("menu"), ignore=MENU_BALLS)
                game.press("Down")
                player.expect("the menu on TWO PLAYERS, F7's write held", reference.picture("menu_two_players"),
                              ignore=MENU_BALLS)
                check("volume = 90" not in settings_lines(settings), "the settings changed while the disk held")
                let_go(release)
                x_session.wait_for(lambda: "volume = 90" in settings_lines(settings), 10, "volume = 90 in the file")

                hold_again(release)
                game.press("F12", "F7")
                x_session.wait_for(lambda: os.path.exists(release + ".held"), 10, "the screenshot to be held")
                game.press("Down", "Return")  # QUIT
                time.sleep(1)
                check(game.process.poll() is None, "the program ended before its files were written")
                let_go(release)
                status = game.wait_for_exit(10)
                check(status == 0, f"QUIT with files held: status {status}, not 0")
                check("volume = 80" in settings_lines(settings), "the file lacks volume = 80 after QUIT")
                shots = glob.glob(os.path.join(pictures, "turfwick-*.png"))
                check(len(shots) == 1, f"screenshots {shots}, not one")
                check(f"turfwick: screenshot {shots[0]}" in game.error_output(),
                      f"no line for the screenshot: {game.error_output()!r}")

    return x_session.run_window_test("window held disk", play)


if __name__ == "__main__":
    sys.exit(main())
