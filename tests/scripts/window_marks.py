"""What the window marks over the picture besides the game, as a person sees
it in a real window of a private X server, and what stays the game's own:

- F7 and F6 at the intro each show the level mark over the picture, and it
  goes again in about a second, leaving the runner's intro;
- a two-player match shows no ring by default; F9 rings the ball exactly
  where the runner's state puts it, white with a black rim, the rest of the
  picture the runner's; the ring follows the ball's move;
- F12's screenshot and --end-screen hold the game's own pixels, no ring;
- the settings file keeps the ring: the next run shows it at the kick-off,
  and F9 takes it away again.

    window_marks.py TURFWICK-HEADLESS TURFWICK
"""
import json
import os
import sys
import tempfile

import numpy
from PIL import Image

import picture_compare
import window_desktop
import window_play
from window_play import MATCH_CLOCK, Player
import x_session
from x_session import check

DESKTOP = window_desktop.DESKTOP

# The desktop test's keys, with the state after the first move.
REFERENCE_SCRIPT = window_desktop.REFERENCE_SCRIPT.replace("at 320 snapshot one_up.png\n",
                                                           "at 320 snapshot one_up.png\nat 320 state one_up.json\n")

# The level mark, in frame pixels (see platform/sdl/overlay.cpp).
LEVEL_MARK = picture_compare.region(80, 8, 239, 23)
# How long the level mark may take to go, with a loaded machine's slack.
LEVEL_MARK_GONE = 5


def ball_of(reference, name):
    with open(os.path.join(reference.folder, name + ".json")) as state:
        variables = json.load(state)
    return 100 + int(variables["ball_dx"]), 100 + int(variables["ball_dy"])


def ringed(picture, ball):
    """The picture with the ring around the ball: white from more than 3 to
    about 4.5 pixels away, a black rim out to about 5.5."""
    ys, xs = numpy.mgrid[0:picture.shape[0], 0:picture.shape[1]]
    distance = (xs - ball[0]) ** 2 + (ys - ball[1]) ** 2
    marked = picture.copy()
    marked[(distance > 9) & (distance <= 20)] = (255, 255, 255)
    marked[(distance > 20) & (distance <= 30)] = (0, 0, 0)
    return marked


def indices_of_png(path):
    with Image.open(path) as picture:
        check(picture.mode == "P", f"{path} is not an indexed picture")
        return numpy.asarray(picture), picture.getpalette()


def the_games_own(indices, reference, name, ball, what):
    """The game's pixels: around the ball exactly the runner's colour
    indices, and elsewhere its colours (the panel holds the time of day in
    a colour that shows as black, which differs from the runner's)."""
    expected, palette = indices_of_png(reference.path(name))
    x, y = ball
    around = (slice(max(0, y - 6), y + 7), slice(max(0, x - 6), x + 7))
    check(numpy.array_equal(indices[around], expected[around]), f"{what} holds the ring")
    colours = numpy.array(palette, dtype=numpy.uint8).reshape(-1, 3)
    differ = (colours[indices] != colours[expected]).any(axis=-1) & ~MATCH_CLOCK
    check(not differ.any(), f"{what} differs from the runner's picture at {numpy.argwhere(differ)[:3].tolist()}")


def level_marks_at_the_intro(game, player, intro):
    with_mark = picture_compare.Target(intro, LEVEL_MARK)
    whole = picture_compare.Target(intro)
    for key in ("F7", "F6"):
        game.press(key)
        x_session.wait_for(lambda: (lambda shot: with_mark.compare(shot).same and not whole.compare(shot).same)(
            game.screenshot()), 10, f"the level mark after {key}")
        player.expect(f"the intro once the mark of {key} went", intro, timeout=LEVEL_MARK_GONE)


def first_run(server, program, references, work, failures):
    pictures = os.path.join(work, "Pictures")
    os.makedirs(pictures)
    os.makedirs(os.path.join(work, "config"))
    with open(os.path.join(work, "config", "user-dirs.dirs"), "w") as dirs:
        dirs.write(f'XDG_PICTURES_DIR="{pictures}"\n')
    end_screen = os.path.join(work, "end-screen")
    with x_session.Game(server, program, arguments=("--end-screen", end_screen),
                        variables={"XDG_CONFIG_HOME": os.path.join(work, "config")}) as game:
        player = Player(game, failures)
        any_side = next(iter(references.values()))
        player.expect("the finished intro", any_side.picture("intro"))
        level_marks_at_the_intro(game, player, any_side.picture("intro"))
        # The kick-off, found exactly as the runner's: no ring by default.
        reference = window_play.into_a_two_player_match(game, player, references)
        game.press("F9")
        player.expect("the ring around the ball at the kick-off",
                      ringed(reference.picture("kick_off"), ball_of(reference, "kick_off")), ignore=MATCH_CLOCK)

        game.press("F12")
        made = x_session.wait_for(lambda: [name for name in os.listdir(pictures) if name.endswith(".png")], 10,
                                  "a screenshot in the pictures folder")
        shot, palette = indices_of_png(os.path.join(pictures, made[0]))
        check(palette == indices_of_png(reference.path("kick_off"))[1], "F12's screenshot has another palette")
        the_games_own(shot, reference, "kick_off", ball_of(reference, "kick_off"), "F12's screenshot")

        game.press("Up")
        player.expect("the ring around the ball after its move",
                      ringed(reference.picture("one_up"), ball_of(reference, "one_up")), ignore=MATCH_CLOCK)
        game.close_window()
        check(game.wait_for_exit(10) == 0, f"a close with the ring shown: exit status {game.status}, not 0")
    with open(end_screen, "rb") as screen:
        pixels = numpy.frombuffer(screen.read(64000), dtype=numpy.uint8).reshape(200, 320)
    the_games_own(pixels, reference, "one_up", ball_of(reference, "one_up"), "--end-screen")
    with open(os.path.join(work, "config", "turfwick", "settings")) as settings:
        check("mark-ball = yes" in settings.read().splitlines(), "the settings file does not keep the ring")


def kept_ring(server, program, references, work, failures):
    with x_session.Game(server, program, variables={"XDG_CONFIG_HOME": os.path.join(work, "config")}) as game:
        player = Player(game, failures)
        any_side = next(iter(references.values()))
        player.expect("the finished intro", any_side.picture("intro"))
        game.press("Return")
        player.expect("the finished title", any_side.picture("title"))
        game.press("Return", "Down", "Return")
        side = player.which("a kick-off of either side, ringed",
                            {side: ringed(reference.picture("kick_off"), ball_of(reference, "kick_off"))
                             for side, reference in references.items()}, ignore=MATCH_CLOCK)
        reference = references[side]
        game.press("F9")
        player.expect("the kick-off without the ring", reference.picture("kick_off"), ignore=MATCH_CLOCK)
        window_play.leave_and_quit(game, player, reference)
        window_play.expect_clean_end(game, "QUIT")
    with open(os.path.join(work, "config", "turfwick", "settings")) as settings:
        check("mark-ball = no" in settings.read().splitlines(), "the settings file keeps the ring after F9")


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])
    failures = os.path.abspath("window_marks-failures")

    def play():
        with tempfile.TemporaryDirectory(prefix="turfwick-marks-") as work:
            references = window_play.references_for_both_sides(headless, os.path.join(work, "runner"),
                                                               REFERENCE_SCRIPT)
            run = os.path.join(work, "run")
            with x_session.XServer(*DESKTOP) as server:
                first_run(server, window_program, references, run, failures)
                kept_ring(server, window_program, references, run, failures)

    return x_session.run_window_test("window marks", play)


if __name__ == "__main__":
    sys.exit(main())
