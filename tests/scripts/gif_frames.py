"""The runner's animated GIF against its own snapshots, decoded by another
program's decoder (PIL): every frame is the snapshot of the tick it starts
at, a frame comes exactly where the screen changed, and every frame starts within
a hundredth of a second of its tick's moment on the 18.2 Hz clock, and the
delays add up to the run's length. At scale 3 every pixel is a 3 x 3 block. The GIF loops forever,
or plays once with --gif-once.

    gif_frames.py TURFWICK-HEADLESS
"""
import os
import subprocess
import sys
import tempfile

import numpy
from PIL import Image, ImageSequence

FIRST, LAST = 60, 470  # the intro's end, the title, the menu, a match with moves and a goal
TICK_SECONDS = 65536 / 1193182
KEYS = ("start 10:20:30+4567\n"
        "at 100 key enter\nat 260 key enter\nat 300 key down\nat 330 key enter\n"
        "at 360 key up\nat 380 key pgup\nat 400 key up up up up up up up up up\n")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(headless, folder, *arguments):
    result = subprocess.run([headless, *arguments], cwd=folder, capture_output=True, text=True, timeout=300)
    check(result.returncode == 0, f"the runner ended with status {result.returncode}: {result.stderr}")


def snapshots(headless, folder):
    """The runner's picture at every tick from FIRST to LAST - 1, in RGB."""
    script = os.path.join(folder, "snapshots.txt")
    with open(script, "w") as out:
        out.write(KEYS + "".join(f"at {tick} snapshot s{tick}.png\n" for tick in range(FIRST, LAST)))
        out.write(f"at {LAST} stop\n")
    run(headless, folder, script)
    pictures = []
    for tick in range(FIRST, LAST):
        with Image.open(os.path.join(folder, f"s{tick}.png")) as picture:
            pictures.append(numpy.asarray(picture.convert("RGB")))
    return pictures


def decoded(path):
    with Image.open(path) as gif:
        loop = gif.info.get("loop")
        frames = [(numpy.asarray(frame.convert("RGB")), frame.info["duration"])
                  for frame in ImageSequence.Iterator(gif)]
    return frames, loop


def check_gif(path, pictures, scale, loop):
    """Each frame starts at a tick, within a hundredth of a second: it is the
    snapshot of that tick, and every snapshot until the next frame's tick
    looks the same (no change left out)."""
    frames, found_loop = decoded(path)
    check(found_loop == (0 if loop else None), f"{path}: loop {found_loop!r}")
    starts, shown = [], 0
    for _, duration in frames:
        ticks = round(shown / 1000 / TICK_SECONDS)
        check(abs(shown / 1000 - ticks * TICK_SECONDS) <= 0.01 + 1e-9,
              f"{path}: a frame starts at {shown / 1000} s, {ticks * TICK_SECONDS:.4f} s is its tick's moment")
        starts.append(ticks)
        shown += duration
    ends = starts[1:] + [LAST - FIRST]
    check(abs(shown / 1000 - (LAST - FIRST) * TICK_SECONDS) <= 0.01 + 1e-9,
          f"{path}: the delays add up to {shown / 1000} s, the run to {(LAST - FIRST) * TICK_SECONDS:.4f} s")
    check(starts[0] == 0 and all(a < b for a, b in zip(starts, ends)), f"{path}: frames start at ticks {starts}")
    for number, ((picture, _), start, end) in enumerate(zip(frames, starts, ends)):
        for offset in range(start, end):
            want = pictures[offset].repeat(scale, axis=0).repeat(scale, axis=1)
            check(picture.shape == want.shape, f"{path}: frame {number} is {picture.shape}, not {want.shape}")
            wrong = numpy.argwhere((picture != want).any(axis=2))
            check(len(wrong) == 0, f"{path}: frame {number} differs from the snapshot of tick {FIRST + offset} at "
                  f"{len(wrong)} pixels, the first at {tuple(wrong[0][::-1]) if len(wrong) else None}")
    changes = sum(not numpy.array_equal(a, b) for a, b in zip(pictures, pictures[1:]))
    check(len(frames) >= changes + 1, f"{path}: {len(frames)} frames for {changes} changes")


def main():
    headless = os.path.abspath(sys.argv[1])
    try:
        with tempfile.TemporaryDirectory(prefix="turfwick-gif-") as folder:
            pictures = snapshots(headless, folder)
            script = os.path.join(folder, "keys.txt")
            with open(script, "w") as out:
                out.write(KEYS + f"at {LAST + 10} stop\n")
            common = ["--from", str(FIRST), "--to", str(LAST)]
            for name, scale, extra in (("one.gif", 1, []), ("three.gif", 3, ["--scale", "3", "--gif-once"])):
                run(headless, folder, "--gif", name, *common, *extra, script)
                check_gif(os.path.join(folder, name), pictures, scale, loop=not extra)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("gif frames: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
