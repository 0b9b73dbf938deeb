"""The game's sound through the real audio path: the window program with SDL's
disk audio driver, which records what a sound card would be given.

A person types through the intro, the title and the menu into a two-player
match and makes nine moves up into the top goal; then Esc, the arrows to
QUIT and Enter. The recording must hold silence through the intro's pauses
and everything up to the goal, then the goal sweep's 38 tones, 50 Hz up to
500 Hz and down again in steps of 25 Hz, each 6 player ticks long, one after
the other; then silence to the end.

With --full-time the match is left idle until full time instead of leaving
it with Esc (about twelve minutes: not for CI), and the recording must end
with the jingle: 1047 Hz for 225 player ticks, silence for 75, the same
again, and 2093 Hz for 298.

    window_sound.py [--full-time] TURFWICK-HEADLESS TURFWICK
"""
import os
import sys
import tempfile
import time

import numpy

import sound_analysis
from sound_analysis import close_to, samples_of_player_ticks
import x_session
from x_session import check

AMPLITUDE = 4_000
SWEEP = list(range(50, 501, 25)) + list(range(500, 49, -25))
SWEEP_TONE_TICKS = 6
# What a gap may hold beyond its queued length: tones queued one after another
# lie apart by the game thread's wake-up, and the disk driver, whose pace is a
# little off real time, adds a device buffer or two where the sound anchors
# afresh to the player's timeline.
LONGEST_DRIFT = 0.25 * sound_analysis.SAMPLE_RATE
JINGLE = [(1047, 225), (2093, 298)]
JINGLE_NOTES = [JINGLE[0], JINGLE[0], JINGLE[1]]
JINGLE_GAP_TICKS = 75

MATCH_LENGTH = 680  # seconds of real time to 90:08, and a little more


class Recording:
    """The disk driver's file as it grows: the tones found so far, reading
    only what is new (a whole match is a file of some 60 MB)."""

    def __init__(self, path):
        self.path = path
        self.tones = 0
        self.read_to = 0  # a sample index after the last tone counted, in silence

    def wait_for_tones(self, count, timeout):
        """Waits until count tones have been played, then half a second of
        silence."""
        x_session.wait_for(lambda: self._count_new() >= count, timeout, f"{count} tones in the recording",
                           interval=0.2)

    def _count_new(self):
        samples = sound_analysis.read_samples(self.path, first=self.read_to)
        found = sound_analysis.tones(samples)
        # Only tones that have ended, with half a second of silence after the
        # last of them, are counted.
        if not found:
            self.read_to += len(samples)  # silence holds no part of a tone
        elif len(samples) - found[-1].end > sound_analysis.SAMPLE_RATE // 2:
            self.tones += len(found)
            self.read_to += found[-1].end
        return self.tones


def check_sweep(found):
    check(len(found) >= len(SWEEP), f"{len(found)} tones, not the sweep's {len(SWEEP)}: {found}")
    sweep = found[:len(SWEEP)]
    length = samples_of_player_ticks(SWEEP_TONE_TICKS)
    for number, (tone, frequency) in enumerate(zip(sweep, SWEEP), start=1):
        check(close_to(tone.frequency, frequency, 0.02 * frequency),
              f"sweep tone {number}: {tone}, not {frequency} Hz")
        check(close_to(tone.length, length, 1), f"sweep tone {number}: {tone}, not {length:.1f} samples long")
    for before, after in zip(sweep, sweep[1:]):
        check(after.start - before.end <= LONGEST_DRIFT, f"a gap in the sweep between {before} and {after}")
    return found[len(SWEEP):]


def check_jingle(found):
    print("the jingle:", found)
    check(len(found) == len(JINGLE_NOTES), f"the jingle's tones are {found}, not {JINGLE_NOTES}")
    for number, (tone, (frequency, ticks)) in enumerate(zip(found, JINGLE_NOTES), start=1):
        check(close_to(tone.frequency, frequency, 0.005 * frequency),
              f"jingle note {number}: {tone}, not {frequency} Hz")
        length = samples_of_player_ticks(ticks)
        check(close_to(tone.length, length, 1), f"jingle note {number}: {tone}, not {length:.1f} samples long")
    for before, after in zip(found, found[1:]):
        gap, queued = after.start - before.end, samples_of_player_ticks(JINGLE_GAP_TICKS)
        check(queued - 1 <= gap <= queued + LONGEST_DRIFT,
              f"jingle: {gap} samples between {before} and {after}, not the {JINGLE_GAP_TICKS} ticks' gap")


def play(server, window_program, recording, full_time):
    with x_session.Game(server, window_program, audio="disk", audio_file=recording) as game:
        started = time.monotonic()
        # Keys wait in the queue: each screen, and each frame of the match,
        # takes the next one when it polls.
        game.press("Return", "Return", "Down", "Return")
        game.press(*["Up"] * 9)
        heard = Recording(recording)
        heard.wait_for_tones(len(SWEEP), timeout=60)
        if full_time:
            heard.wait_for_tones(len(SWEEP) + len(JINGLE_NOTES), timeout=MATCH_LENGTH + 60)
            game.press("Return")
        else:
            game.press("Escape")
        game.press("Down", "Down", "Return")
        status = game.wait_for_exit(timeout=30)
        check(status == 0, f"exit status {status}, not 0")
        run_seconds = time.monotonic() - started
    samples = sound_analysis.read_samples(recording)
    print(f"the device was given {len(samples) / sound_analysis.SAMPLE_RATE:.2f} s of sound "
          f"in a run of {run_seconds:.2f} s")
    return samples


def check_recording(samples, full_time):
    levels = set(numpy.unique(samples).tolist())
    check(levels <= {0, AMPLITUDE, -AMPLITUDE},
          f"samples of other levels than 0 and ±{AMPLITUDE}: not the 16-bit mono square wave asked for")
    # The sweep's first tone must be the first sound: the intro's pauses and
    # everything up to the goal are silence.
    found = sound_analysis.tones(samples)
    rest = check_sweep(found)
    if full_time:
        check_jingle(rest)
    else:
        check(not rest, f"sound after the sweep: {rest}")


def main():
    full_time = "--full-time" in sys.argv
    arguments = [argument for argument in sys.argv[1:] if argument != "--full-time"]
    window_program = os.path.abspath(arguments[1])

    def listen():
        with tempfile.TemporaryDirectory(prefix="turfwick-sound-") as work:
            recording = os.path.join(work, "device.raw")
            with x_session.XServer(1024, 768) as server:
                samples = play(server, window_program, recording, full_time)
            check_recording(samples, full_time)

    return x_session.run_window_test("window sound", listen)


if __name__ == "__main__":
    sys.exit(main())
