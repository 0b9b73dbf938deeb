"""The window against the headless runner's snapshot of the same screen.

The window shows the 320 x 200 frame through the palette, scaled into the
largest 4:3 area centred in the window, with black bars around it. A window
pixel that lies inside one frame pixel must have that pixel's colour exactly;
one that straddles a pixel edge may blend the colours on both sides, and only
there is a tolerance (one step per channel for the rounding of the blend).
"""
import numpy
from PIL import Image

FRAME_WIDTH, FRAME_HEIGHT = 320, 200


def load_snapshot(path):
    """A runner snapshot (an indexed PNG) as rows of (red, green, blue)."""
    with Image.open(path) as picture:
        return numpy.asarray(picture.convert("RGB"))


def picture_area(width, height):
    """(x, y, width, height) of the 4:3 picture area in a window."""
    if width * 3 >= height * 4:
        area_width, area_height = (height * 8 + 3) // 6, height
    else:
        area_width, area_height = width, (width * 6 + 4) // 8
    return (width - area_width) // 2, (height - area_height) // 2, area_width, area_height


def _spans(source_size, output_size):
    """For each window pixel along an axis, the first and last frame pixel it
    covers."""
    pixels = numpy.arange(output_size)
    first = pixels * source_size // output_size
    last = ((pixels + 1) * source_size - 1) // output_size
    return first, last


def region(x1, y1, x2, y2):
    """A mask of frame pixels, corners included."""
    mask = numpy.zeros((FRAME_HEIGHT, FRAME_WIDTH), bool)
    mask[y1:y2 + 1, x1:x2 + 1] = True
    return mask


class Comparison:
    def __init__(self, wrong_frame_pixels, bars_black):
        self.wrong = wrong_frame_pixels
        self.bars_black = bars_black

    @property
    def same(self):
        return self.bars_black and not self.wrong.any()

    def describe(self):
        if self.same:
            return "the same picture"
        parts = [] if self.bars_black else ["the bars around the picture are not black"]
        ys, xs = numpy.nonzero(self.wrong)
        if len(xs):
            parts.append(f"{len(xs)} frame pixels differ, within x {xs.min()}..{xs.max()}, "
                         f"y {ys.min()}..{ys.max()}; first at ({xs[0]}, {ys[0]})")
        return "; ".join(parts)


class Target:
    """A 320 x 200 picture that a window should show; frame pixels where
    ignore is set are not looked at. What a window pixel may hold is worked
    out once per window size."""

    def __init__(self, expected, ignore=None):
        self.expected = expected
        self.ignore = ignore
        self._bounds = {}

    def compare(self, window):
        """Compares a screenshot of the whole window with the picture."""
        height, width, _ = window.shape
        x, y, area_width, area_height = picture_area(width, height)
        bars_black = not (window[:y].any() or window[y + area_height:].any() or
                          window[:, :x].any() or window[:, x + area_width:].any())
        if (width, height) not in self._bounds:
            self._bounds[(width, height)] = self._bounds_for(area_width, area_height)
        low, high, ignored, first_x, first_y = self._bounds[(width, height)]

        area = window[y:y + area_height, x:x + area_width].astype(numpy.int16)
        wrong = ((area < low) | (area > high)).any(axis=-1) & ~ignored
        wrong_frame_pixels = numpy.zeros((FRAME_HEIGHT, FRAME_WIDTH), bool)
        rows, columns = numpy.nonzero(wrong)
        wrong_frame_pixels[first_y[rows], first_x[columns]] = True
        return Comparison(wrong_frame_pixels, bars_black)

    def _bounds_for(self, area_width, area_height):
        first_x, last_x = _spans(FRAME_WIDTH, area_width)
        first_y, last_y = _spans(FRAME_HEIGHT, area_height)

        def spread(frame, combine):
            """frame, scaled to the area: per window pixel, combine() of the
            frame pixels it covers (rows first, then columns: cheaper)."""
            rows = combine(frame.take(first_y, axis=0), frame.take(last_y, axis=0))
            return combine(rows.take(first_x, axis=1), rows.take(last_x, axis=1))

        colours = self.expected.astype(numpy.int16)
        straddles = ((first_y != last_y)[:, None] | (first_x != last_x)[None, :])[..., None]
        low = spread(colours, numpy.minimum) - straddles
        high = spread(colours, numpy.maximum) + straddles
        ignore = self.ignore if self.ignore is not None else numpy.zeros(colours.shape[:2], bool)
        return low, high, spread(ignore, numpy.logical_or), first_x, first_y


def save_picture(pixels, path):
    Image.fromarray(pixels).save(path)
