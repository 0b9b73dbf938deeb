"""The volume and mute keys, the --volume option and the kept setting, heard
through SDL's disk audio driver: a person types into a two-player match and
makes nine moves up into the top goal, whose sweep sounds at the level set.

- F7 five times at the intro: the sweep at half the full level, and the
  settings file keeps volume 50;
- the next run, with no key: the file's 50 again;
- --volume 100: the command line wins, the full level;
- F6: muted, the recording all silence (and the file keeps it).

    window_volume.py TURFWICK-HEADLESS TURFWICK
"""
import os
import sys
import tempfile

import numpy

import sound_analysis
import x_session
from x_session import check
from window_sound import AMPLITUDE, SWEEP, Recording

# Long enough for the sweep after nine moves (about six seconds).
QUIET_RUN = 12


def play(server, program, work, arguments, window_keys, sweep_expected):
    recording = os.path.join(work, "device.raw")
    with x_session.Game(server, program, audio="disk", audio_file=recording, arguments=arguments,
                        variables={"XDG_CONFIG_HOME": os.path.join(work, "config")}) as game:
        if window_keys:
            game.press(*window_keys)
        game.press("Return", "Return", "Down", "Return")
        game.press(*["Up"] * 9)
        if sweep_expected:
            Recording(recording).wait_for_tones(len(SWEEP), timeout=60)
        else:
            x_session.wait_for(lambda: len(sound_analysis.read_samples(recording)) >
                               QUIET_RUN * sound_analysis.SAMPLE_RATE, QUIET_RUN * 3, "the quiet run")
        game.press("Escape", "Down", "Down", "Return")
        check(game.wait_for_exit(30) == 0, "the game did not end with status 0")
    return sound_analysis.read_samples(recording)


def levels(samples):
    return set(numpy.unique(samples).tolist())


def main():
    program = os.path.abspath(sys.argv[2])

    def listen():
        with tempfile.TemporaryDirectory(prefix="turfwick-volume-") as work, \
                x_session.XServer(1024, 768) as server:
            settings = os.path.join(work, "config", "turfwick", "settings")
            half = AMPLITUDE // 2
            cases = [
                ("F7 five times", (), ["F7"] * 5, {0, half, -half}, "volume = 50"),
                ("the kept volume", (), [], {0, half, -half}, "volume = 50"),
                ("--volume 100", ("--volume", "100"), [], {0, AMPLITUDE, -AMPLITUDE}, "volume = 50"),
                ("F6", (), ["F6"], {0}, "mute = yes"),
            ]
            for name, arguments, keys, heard, kept in cases:
                samples = play(server, program, work, arguments, keys, sweep_expected=heard != {0})
                check(levels(samples) == heard, f"{name}: the levels {sorted(levels(samples))[:5]}..., "
                      f"not {sorted(heard)}")
                with open(settings) as text:
                    check(kept in text.read().splitlines(), f"{name}: the settings file has no '{kept}'")

    return x_session.run_window_test("window volume", listen)


if __name__ == "__main__":
    sys.exit(main())
