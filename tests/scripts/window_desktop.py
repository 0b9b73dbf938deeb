"""The window's own keys, as a person uses them, in a real window of a private
X server: none of them reaches the game, which shows exactly what the headless
runner shows for the game's keys alone.

- F12 at the finished intro writes a PNG into the XDG pictures folder that is
  byte for byte the runner's snapshot of the intro, and says so in one line.
- F1 shows the help card over the picture; the Enter that closes it does not
  reach the game (the intro stays).
- F6, F7, F8, F5 twice (pause and go on) at the intro change nothing the game
  shows.
- Pause in the middle of a move: the picture, the move and the match clock
  stand still for three seconds; an arrow typed while paused is dropped; after
  Pause again the move ends as the runner's does.
- Keys bound in the settings file (W for Up, Q for Home) make the runner's
  moves for Up and Home.
- With --pause-on-focus-loss another window taking the focus pauses the game
  (the paused mark shows) and the focus coming back ends it; without the option
  the focus leaving changes nothing.

    window_desktop.py TURFWICK-HEADLESS TURFWICK
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy

import picture_compare
import window_play
from window_play import MATCH_CLOCK, Player
import x_session
from x_session import Failure, check

DESKTOP = (1024, 768)

REFERENCE_SCRIPT = """
at 80 snapshot intro.png
at 100 key enter
at 255 snapshot title.png
at 260 key enter
at 265 snapshot menu.png
at 266 key down
at 268 snapshot menu_two_players.png
at 268 key enter
at 285 snapshot kick_off.png
at 285 state kick_off.json
at 290 key up
at 320 snapshot one_up.png
at 330 key up
at 360 snapshot bound_up.png
at 370 key home
at 400 snapshot bound_home.png
at 410 key esc
at 415 snapshot menu_again.png
at 416 key down down
at 420 snapshot quit.png
at 421 key enter
"""

# The paused mark, in frame pixels (see platform/sdl/overlay.cpp).
PAUSED_MARK = picture_compare.region(120, 92, 199, 107)


def same(first, second):
    return first is not None and second is not None and numpy.array_equal(first, second)


def still_picture(game):
    """A condition: the picture, once two screenshots a moment apart agree."""
    last = {}

    def stands():
        shot = game.screenshot()
        agreed = same(shot, last.get("shot"))
        last["shot"] = shot
        if not agreed:
            time.sleep(0.3)
        return (shot,) if agreed else None
    return stands


def shows_paused_mark(game, picture):
    """True when the window shows the picture with the paused mark over it."""
    shot = game.screenshot()
    return (picture_compare.Target(picture, PAUSED_MARK).compare(shot).same and
            not picture_compare.Target(picture).compare(shot).same)


def start(server, program, work, *arguments):
    config = os.path.join(work, "config")
    return x_session.Game(server, program, arguments=arguments, variables={"XDG_CONFIG_HOME": config}, cwd=work)


def window_keys_at_the_intro(game, player, reference, pictures):
    player.expect("the finished intro", reference.picture("intro"))
    game.press("F12")
    made = x_session.wait_for(lambda: [name for name in os.listdir(pictures) if name.endswith(".png")], 10,
                              "a screenshot in the pictures folder")
    check(len(made) == 1 and made[0].startswith("turfwick-"), f"the screenshots are {made}")
    with open(os.path.join(pictures, made[0]), "rb") as shot, open(reference.path("intro"), "rb") as snapshot:
        check(shot.read() == snapshot.read(), "the screenshot is not the runner's snapshot of the intro")

    game.press("F1")
    x_session.wait_for(lambda: not picture_compare.Target(reference.picture("intro")).compare(game.screenshot()).same,
                       10, "the help card")
    game.press("Return")
    player.expect("the intro again once the card is closed", reference.picture("intro"))
    time.sleep(1)  # an Enter that reached the game would start the title by now
    player.expect("still the intro after the card's Enter", reference.picture("intro"), timeout=0.5)

    game.press("F6", "F7", "F8", "F6", "F5", "F5", "XF86AudioMute")
    time.sleep(0.5)
    player.expect("the intro after the window's keys", reference.picture("intro"), timeout=0.5)


def pause_in_a_move(game, player, reference):
    game.press("Up", "Pause")
    paused, = x_session.wait_for(still_picture(game), 10, "the picture to stand still")
    game.press("Down")  # dropped: the game hears nothing while paused
    time.sleep(3)
    check(same(paused, game.screenshot()), "the picture changed while paused")
    check(not picture_compare.Target(reference.picture("one_up")).compare(paused).same,
          "no paused mark over the picture")
    game.press("Pause")
    player.expect("the move ended after the pause", reference.picture("one_up"), ignore=MATCH_CLOCK)
    time.sleep(1)  # the Down typed while paused would have been drawn by now
    player.expect("no move of the key typed while paused", reference.picture("one_up"), ignore=MATCH_CLOCK,
                  timeout=0.5)


def a_whole_run(server, program, references, work, failures):
    pictures = os.path.join(work, "Pictures")
    os.makedirs(pictures)
    os.makedirs(os.path.join(work, "config", "turfwick"))
    with open(os.path.join(work, "config", "user-dirs.dirs"), "w") as dirs:
        dirs.write(f'XDG_PICTURES_DIR="{pictures}"\n')
    with open(os.path.join(work, "config", "turfwick", "settings"), "w") as settings:
        settings.write("bind W = up\nbind Q = home\n")
    with start(server, program, work) as game:
        player = Player(game, failures)
        any_side = next(iter(references.values()))
        window_keys_at_the_intro(game, player, any_side, pictures)
        reference = window_play.into_a_two_player_match(game, player, references)
        pause_in_a_move(game, player, reference)
        game.press("w")
        player.expect("the move of W bound to Up", reference.picture("bound_up"), ignore=MATCH_CLOCK)
        game.press("q")
        player.expect("the move of Q bound to Home", reference.picture("bound_home"), ignore=MATCH_CLOCK)
        window_play.leave_and_quit(game, player, reference)
        status = game.wait_for_exit(10)
        check(status == 0, f"QUIT: exit status {status}, not 0")
        lines = game.error_output().splitlines()
        check(len(lines) == 1 and lines[0].startswith("turfwick: screenshot " + pictures + "/turfwick-"),
              f"standard error is not the screenshot's one line: {lines}")


def focus_loss(server, program, reference, work):
    """Another window (xclock) takes the focus, and gives it back."""
    for arguments, pauses in (((), False), (("--pause-on-focus-loss",), True)):
        with start(server, program, work, *arguments) as game:
            x_session.wait_for(lambda: picture_compare.Target(reference.picture("intro")).compare(
                game.screenshot()).same, 30, "the finished intro")
            other = subprocess.Popen(["xclock"], env=server.environment(), stderr=subprocess.DEVNULL)
            try:
                clock_window = x_session.wait_for(lambda: subprocess.run(
                    ["xdotool", "search", "--onlyvisible", "--class", "XClock"], env=server.environment(),
                    capture_output=True, text=True).stdout.split(), 10, "the other window")[0]
                subprocess.run(["xdotool", "windowfocus", "--sync", clock_window], env=server.environment(), check=True)
                if pauses:
                    x_session.wait_for(lambda: shows_paused_mark(game, reference.picture("intro")), 10,
                                       "the paused mark once the focus left")
                else:
                    time.sleep(1)
                    check(picture_compare.Target(reference.picture("intro")).compare(game.screenshot()).same,
                          "the picture changed when the focus left, without --pause-on-focus-loss")
                subprocess.run(["xdotool", "windowfocus", "--sync", str(game.window)], env=server.environment(),
                               check=True)
                x_session.wait_for(lambda: picture_compare.Target(reference.picture("intro")).compare(
                    game.screenshot()).same, 10, "the intro again once the focus came back")
            finally:
                other.terminate()
                other.wait()


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])
    failures = os.path.abspath("window_desktop-failures")

    def play():
        with tempfile.TemporaryDirectory(prefix="turfwick-desktop-") as work:
            references = window_play.references_for_both_sides(headless, os.path.join(work, "runner"),
                                                               REFERENCE_SCRIPT)
            with x_session.XServer(*DESKTOP) as server:
                a_whole_run(server, window_program, references, os.path.join(work, "run"), failures)
                os.makedirs(os.path.join(work, "focus"))
                focus_loss(server, window_program, next(iter(references.values())), os.path.join(work, "focus"))

    return x_session.run_window_test("window desktop", play)


if __name__ == "__main__":
    sys.exit(main())
