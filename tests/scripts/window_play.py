"""The game as a person plays it, in a real window of a private X server.

Keys are pressed as a person presses them: Enter through the finished intro
(also seen letterboxed in a wider window) and title, the menu's arrows, a
two-player match with nine moves up into the top goal and eight moves on the
keypad with Num Lock off, Esc, the arrows to QUIT and Enter. At each stop the window must show what the headless runner
shows for the same keys: the same picture through the palette, scaled and
letterboxed. Only what depends on the exact moment is left out: the menu's
bouncing balls and the match clock's digits. The kick-off side is random,
drawn from the clock when the title is left, so the runner is asked for both
and the one the window shows is followed.

Then the program must end with status 0 on QUIT, and on a window close in the
middle of a match, saying nothing on standard error.

    window_play.py TURFWICK-HEADLESS TURFWICK
"""
import json
import os
import subprocess
import sys
import tempfile

import picture_compare
from picture_compare import Target, load_snapshot, region
import x_session
from x_session import Failure, check

# The 1600 x 1200 desktop gives a window of 1600 x 1200: each frame pixel is
# 5 x 6 window pixels, with no blending at all.
DESKTOP = (1600, 1200)
# A window wider than 4:3 shows the picture in the middle with black bars at
# the sides, each frame pixel 3.75 x 4.5 window pixels: blended at its edges.
WIDER = (1400, 900)

# Runner starts that give each side the kick-off (the seed is the clock's
# reading when the title is left); found again if the game's draw changes.
KICK_OFF_SEARCH = [f"12:00:{second:02d}.00" for second in range(60)]

# The keys of the match, as X keysyms, and the runner's names for the
# cursor-block keys that the keypad's must act like.
KEYPAD_MOVES = ["KP_Down", "KP_Next", "KP_Right", "KP_Prior", "KP_Up", "KP_Home", "KP_Left", "KP_End"]
CURSOR_NAMES = ["down", "pgdn", "right", "pgup", "up", "home", "left", "end"]

REFERENCE_SCRIPT = f"""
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
at 290 key up up up up up up up up up
at 440 snapshot goal.png
at 450 key {" ".join(CURSOR_NAMES)}
at 560 snapshot keypad.png
at 570 key esc
at 575 snapshot menu_again.png
at 576 key down down
at 580 snapshot quit.png
at 581 key enter
"""

# The free space of the menu, where the two balls bounce, and the corners of
# the box that a ball's margin may cover for a frame.
MENU_BALLS = (region(2, 37, 317, 197) & ~region(83, 85, 236, 148)) | region(83, 85, 85, 88) | \
    region(233, 145, 236, 148)
# The match clock's digits in the panel's display strip.
MATCH_CLOCK = region(220, 97, 274, 103)

# Generous for a loaded machine: the slowest step, the title, takes 7.5 s.
SCREEN_TIMEOUT = 30
POLL_INTERVAL = 0.1


class References:
    """The runner's snapshots of the same program run from a start time of
    day, which decides the kick-off side."""

    def __init__(self, headless, folder, start, script_text=REFERENCE_SCRIPT):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        script = os.path.join(folder, "script.txt")
        with open(script, "w") as out:
            out.write(script_text)
        status = subprocess.run([headless, "--start", start, script], cwd=folder, timeout=120).returncode
        check(status == 0, f"the runner ended with status {status} for the reference run")
        with open(os.path.join(folder, "kick_off.json")) as state:
            self.kick_off_side = json.load(state)["side_to_move"]

    def path(self, name):
        return os.path.join(self.folder, name + ".png")

    def picture(self, name):
        return load_snapshot(self.path(name))


def references_for_both_sides(headless, work, script_text=REFERENCE_SCRIPT):
    """The runner's snapshots of a script (which must write kick_off.json at
    the kick-off) for each side's kick-off."""
    found = {}
    for start in KICK_OFF_SEARCH:
        references = References(headless, os.path.join(work, start.replace(":", "")), start, script_text)
        found.setdefault(references.kick_off_side, references)
        if len(found) == 2:
            return found
    raise Failure("no start time of the runner gives each side the kick-off")


class Player:
    """One person at the window, checking each screen against the runner."""

    def __init__(self, game, failures_folder):
        self.game = game
        self.failures_folder = failures_folder

    def expect(self, what, expected, ignore=None, timeout=SCREEN_TIMEOUT):
        target = Target(expected, ignore)
        last = {}

        def shows_it():
            shot = self.game.screenshot()
            if shot is None:
                return False
            last["shot"], last["comparison"] = shot, target.compare(shot)
            return last["comparison"].same

        try:
            x_session.wait_for(shows_it, timeout, what, interval=POLL_INTERVAL)
        except x_session.Timeout:
            self.keep_for_inspection(what, last.get("shot"), expected)
            found = last["comparison"].describe() if last else "no screenshot could be taken"
            raise Failure(f"the window never showed {what}: {found}")

    def which(self, what, candidates, ignore=None, timeout=SCREEN_TIMEOUT):
        """The name of the candidate picture that the window comes to show."""
        targets = {name: Target(picture, ignore) for name, picture in candidates.items()}

        def match():
            shot = self.game.screenshot()
            if shot is None:
                return None
            return next((name for name, target in targets.items() if target.compare(shot).same), None)

        try:
            return x_session.wait_for(match, timeout, what, interval=POLL_INTERVAL)
        except x_session.Timeout:
            raise Failure(f"the window never showed {what}")

    def keep_for_inspection(self, what, shot, expected):
        os.makedirs(self.failures_folder, exist_ok=True)
        stem = os.path.join(self.failures_folder, what.replace(" ", "_"))
        picture_compare.save_picture(expected, stem + "-expected.png")
        if shot is not None:
            picture_compare.save_picture(shot, stem + "-window.png")
        print(f"kept the pictures as {stem}-*.png")


def into_a_two_player_match(game, player, references):
    """From the finished intro: Enter through the title, the menu to TWO
    PLAYERS and Enter. The references of the side that kicks off."""
    any_side = next(iter(references.values()))
    game.press("Return")
    player.expect("the finished title", any_side.picture("title"))
    game.press("Return")
    player.expect("the menu", any_side.picture("menu"), ignore=MENU_BALLS)
    game.press("Down")
    player.expect("the menu on TWO PLAYERS", any_side.picture("menu_two_players"), ignore=MENU_BALLS)
    game.press("Return")
    side = player.which("a kick-off of either side",
                        {side: reference.picture("kick_off") for side, reference in references.items()},
                        ignore=MATCH_CLOCK)
    return references[side]


def leave_and_quit(game, player, reference):
    """Esc from the match, the arrows to QUIT and Enter."""
    game.press("Escape")
    player.expect("the menu after Esc", reference.picture("menu_again"), ignore=MENU_BALLS)
    game.press("Down", "Down")
    player.expect("the menu on QUIT", reference.picture("quit"), ignore=MENU_BALLS)
    game.press("Return")


def expect_clean_end(game, how, timeout=10):
    status = game.wait_for_exit(timeout)
    check(status == 0, f"{how}: exit status {status}, not 0")
    check(not game.error_output(), f"{how}: wrote to standard error: {game.error_output()}")


def play_a_whole_run(server, window_program, references, failures_folder):
    with x_session.Game(server, window_program) as game:
        player = Player(game, failures_folder)
        any_side = next(iter(references.values()))
        player.expect("the finished intro", any_side.picture("intro"))
        game.resize(*WIDER)
        player.expect("the finished intro in a wider window", any_side.picture("intro"))
        game.resize(*DESKTOP)
        player.expect("the finished intro at the full size again", any_side.picture("intro"))
        reference = into_a_two_player_match(game, player, references)
        game.press(*["Up"] * 9)
        player.expect("the goal after nine moves up", reference.picture("goal"), ignore=MATCH_CLOCK)

        check(not server.x.num_lock_on(), "Num Lock is on in a fresh X server")
        game.press(*KEYPAD_MOVES)
        player.expect("the keypad's moves, as the cursor block's", reference.picture("keypad"), ignore=MATCH_CLOCK)

        leave_and_quit(game, player, reference)
        expect_clean_end(game, "QUIT")


def close_in_a_match(server, window_program, references, failures_folder):
    with x_session.Game(server, window_program) as game:
        # Keys wait in the queue: each screen takes the next one when it polls.
        game.press("Return", "Return", "Down", "Return")
        Player(game, failures_folder).which(
            "a two-player match", {side: reference.picture("kick_off") for side, reference in references.items()},
            ignore=MATCH_CLOCK)
        game.close_window()
        expect_clean_end(game, "a window close in a match")


def main():
    headless, window_program = (os.path.abspath(path) for path in sys.argv[1:3])
    failures_folder = os.path.abspath("window_play-failures")

    def play():
        with tempfile.TemporaryDirectory(prefix="turfwick-play-") as work:
            references = references_for_both_sides(headless, work)
            with x_session.XServer(*DESKTOP) as server:
                play_a_whole_run(server, window_program, references, failures_folder)
                close_in_a_match(server, window_program, references, failures_folder)

    return x_session.run_window_test("window play", play)


if __name__ == "__main__":
    sys.exit(main())
