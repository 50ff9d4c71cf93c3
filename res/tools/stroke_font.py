"""A small geometric stroke font for the banner.

Each glyph is a set of centre lines in font units (baseline 0, x-height 7,
cap height 10, descender -3, y pointing up) and its ink width; the lines are
drawn with round caps by the rasteriser, so one design serves every weight
and size. Only the letters the banner needs are defined.
"""

import math

from raster import strokes


def _arc(cx, cy, rx, ry, a0, a1, step=5.0):
    # Counter-clockwise angles in degrees, y up.
    n = max(2, int(math.ceil(abs(a1 - a0) / step)) + 1)
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / (n - 1))),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / (n - 1)))) for i in range(n)]


def _bowl(cx, rx=3.0):
    return _arc(cx, 3.5, rx, 3.5, 0, 360)


def _s_curve(width, height):
    # Two stacked loops meeting at mid-height: the upper one opens to the
    # lower left, the lower one to the upper right.
    hx = width / 2
    q = height / 4
    top = _arc(hx, 3 * q, hx * 0.92, q, 35, 270)
    bottom = _arc(hx, q, hx, q, 90, -145)
    return [top, bottom]


GLYPHS = {
    " ": (2.2, []),
    "A": (7.4, [[(0, 0), (3.7, 10), (7.4, 0)], [(1.4, 3.4), (6.0, 3.4)]]),
    "K": (6.4, [[(0, 0), (0, 10)], [(6.2, 10), (0, 3.6)], [(2.3, 6.0), (6.4, 0)]]),
    "S": (6.8, _s_curve(6.8, 10)),
    "U": (7.0, [[(0, 10), (0, 3.5)] + _arc(3.5, 3.5, 3.5, 3.5, 180, 360) + [(7.0, 10)]]),
    "W": (10.6, [[(0, 10), (2.55, 0), (5.3, 9.2), (8.05, 0), (10.6, 10)]]),
    "a": (6.0, [_bowl(3.0), [(6.0, 7), (6.0, 0)]]),
    "c": (5.6, [_arc(3.2, 3.5, 3.2, 3.5, 42, 318)]),
    "d": (6.0, [_bowl(3.0), [(6.0, 10.2), (6.0, 0)]]),
    "e": (6.3, [[(0.05, 3.6), (6.3, 3.6)] + _arc(3.15, 3.5, 3.15, 3.5, 0, 318)]),
    "f": (4.2, [[(1.3, 0), (1.3, 8.3)] + _arc(3.1, 8.3, 1.8, 1.9, 180, 45), [(0, 7), (3.9, 7)]]),
    "h": (6.0, [[(0, 0), (0, 10.2)], [(0, 3.8)] + _arc(3.0, 3.8, 3.0, 3.2, 180, 0) + [(6.0, 0)]]),
    "i": (0.0, [[(0, 0), (0, 7)], [(0, 9.4)]]),
    "m": (10.0, [[(0, 0), (0, 7)], [(0, 4.4)] + _arc(2.5, 4.4, 2.5, 2.6, 180, 0) + [(5.0, 0)],
                 [(5.0, 4.4)] + _arc(7.5, 4.4, 2.5, 2.6, 180, 0) + [(10.0, 0)]]),
    "n": (6.0, [[(0, 0), (0, 7)], [(0, 3.8)] + _arc(3.0, 3.8, 3.0, 3.2, 180, 0) + [(6.0, 0)]]),
    "o": (6.6, [_bowl(3.3, 3.3)]),
    "p": (6.2, [_bowl(3.2, 3.1), [(0.1, 7), (0.1, -3)]]),
    "r": (4.2, [[(0, 0), (0, 7)], [(0, 3.6)] + _arc(3.2, 3.6, 3.2, 3.4, 180, 62)]),
    "s": (5.4, _s_curve(5.4, 7)),
    "t": (3.9, [[(1.4, 9.4), (1.4, 1.6)] + _arc(3.2, 1.6, 1.8, 1.6, 180, 300), [(0, 7), (3.9, 7)]]),
    "u": (6.0, [[(0, 7), (0, 3.2)] + _arc(3.0, 3.2, 3.0, 3.2, 180, 360), [(6.0, 7), (6.0, 0)]]),
    "v": (6.2, [[(0, 7), (3.1, 0), (6.2, 7)]]),
    "w": (9.4, [[(0, 7), (2.35, 0), (4.7, 6.4), (7.05, 0), (9.4, 7)]]),
}


def text_shapes(text, x, baseline, size, weight, tracking):
    """The glyph shapes of text whose first glyph's left stroke centre is at
    x and whose baseline is at `baseline` (pixels, y down); size is the cap
    height in pixels and weight the stroke width in font units. One shape per
    glyph keeps each distance scan short; glyphs never overlap."""
    scale = size / 10.0
    shapes = []
    pen = 0.0
    for ch in text:
        width, glyph = GLYPHS[ch]
        if glyph:
            lines = [[(x + (pen + gx) * scale, baseline - gy * scale) for gx, gy in line] for line in glyph]
            shapes.append(strokes(lines, weight * scale))
        pen += width + tracking
    return shapes
