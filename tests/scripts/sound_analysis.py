"""What an audio device played, read back from SDL's disk driver: 16-bit mono
samples at 44,100 Hz, as the game's device asks for them. The game's sound is
a square wave, so a tone is a run of samples that are not zero, and its
frequency shows in the lengths of its half periods (the runs between zero
crossings)."""
import numpy

SAMPLE_RATE = 44_100
TIMER_HZ = 1_193_182
COUNTS_PER_PLAYER_TICK = 2_048


def samples_of_player_ticks(ticks):
    return ticks * COUNTS_PER_PLAYER_TICK * SAMPLE_RATE / TIMER_HZ


def read_samples(path, first=0):
    """The samples recorded so far, from the first-th on; a sample still
    being written is left out."""
    with open(path, "rb") as recording:
        recording.seek(2 * first)
        data = recording.read()
    return numpy.frombuffer(data[:len(data) // 2 * 2], dtype="<i2")


class Tone:
    def __init__(self, start, samples):
        self.start = start
        self.length = len(samples)
        self.frequency = self._frequency(samples)

    @staticmethod
    def _frequency(samples):
        """From the half periods: every one but the last is whole (a tone
        starts at the start of one), so the whole ones give the frequency; a
        tone shorter than a period has only its first."""
        crossings = numpy.flatnonzero(numpy.diff(numpy.sign(samples))) + 1
        edges = numpy.concatenate(([0], crossings))
        if len(edges) < 2:
            return None  # less than half a period: no frequency to measure
        half_period = (edges[-1] - edges[0]) / (len(edges) - 1)
        return SAMPLE_RATE / (2 * half_period)

    @property
    def end(self):
        return self.start + self.length

    def __repr__(self):
        frequency = "?" if self.frequency is None else f"{self.frequency:.1f} Hz"
        return f"Tone({frequency}, {self.length} samples at {self.start})"


def tones(samples):
    """The tones in the samples, in order: runs of samples that are not zero."""
    sounding = samples != 0
    changes = numpy.flatnonzero(numpy.diff(sounding.astype(numpy.int8))) + 1
    bounds = numpy.concatenate(([0], changes, [len(samples)]))
    return [Tone(int(start), samples[start:end]) for start, end in zip(bounds[:-1], bounds[1:]) if sounding[start]]


def close_to(value, wanted, tolerance):
    return value is not None and abs(value - wanted) <= tolerance
