"""A small antialiasing rasteriser for the program's pictures.

Shapes are signed distance functions in pixel units (negative inside), each
with a bounding box so that filling only visits the pixels it can touch.
Coverage is taken from the distance at the pixel centre, which gives a
one-pixel antialiased edge; a larger `soft` gives blurred edges for shadows
and glows. The canvas holds premultiplied RGBA floats in 0..1.
"""

import math

INF = float("inf")


# ---------------------------------------------------------------- shapes

class Shape:
    def __init__(self, sdf, bbox):
        self.sdf = sdf
        self.bbox = bbox  # (x0, y0, x1, y1), may be larger than the shape

    def __or__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: min(a(x, y), b(x, y)), _bbox_union(self.bbox, other.bbox))

    def __and__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), b(x, y)), _bbox_meet(self.bbox, other.bbox))

    def __sub__(self, other):
        a, b = self.sdf, other.sdf
        return Shape(lambda x, y: max(a(x, y), -b(x, y)), self.bbox)

    def grow(self, r):
        """Dilates (r > 0) or erodes (r < 0) the shape by r pixels."""
        a = self.sdf
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: a(x, y) - r, (x0 - r, y0 - r, x1 + r, y1 + r))

    def shifted(self, dx, dy):
        a = self.sdf
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: a(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))


def _bbox_union(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _bbox_meet(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    # Not an exact distance, but close enough for highlights and shadows.
    m = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * m,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def sdf(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - r
    return Shape(sdf, (x0, y0, x1, y1))


def rect(x0, y0, x1, y1):
    return rounded_rect(x0, y0, x1, y1, 0.0)


def _segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    if length2 == 0.0:
        return math.hypot(px - ax, py - ay)
    t = ((px - ax) * dx + (py - ay) * dy) / length2
    t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def _points_bbox(points, pad):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def polygon(points):
    """A closed polygon (non-zero winding)."""
    pts = list(points)
    edges = [(pts[i][0], pts[i][1], pts[(i + 1) % len(pts)][0], pts[(i + 1) % len(pts)][1])
             for i in range(len(pts))]

    def sdf(x, y):
        d = INF
        winding = 0
        for ax, ay, bx, by in edges:
            d = min(d, _segment_distance(x, y, ax, ay, bx, by))
            if ay <= y < by or by <= y < ay:
                cross = (bx - ax) * (y - ay) - (x - ax) * (by - ay)
                if ay <= y < by and cross > 0:
                    winding += 1
                elif by <= y < ay and cross < 0:
                    winding -= 1
        return -d if winding else d
    return Shape(sdf, _points_bbox(pts, 0))


def stroke(points, width):
    """An open polyline drawn with round caps and joins."""
    pts = list(points)
    hw = width / 2
    segs = [(pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]) for i in range(len(pts) - 1)]
    if not segs:
        segs = [(pts[0][0], pts[0][1], pts[0][0], pts[0][1])]

    def sdf(x, y):
        return min(_segment_distance(x, y, *s) for s in segs) - hw
    return Shape(sdf, _points_bbox(pts, hw))


def strokes(polylines, width):
    """Several polylines sharing one width, as one shape (one distance scan)."""
    hw = width / 2
    segs = []
    all_pts = []
    for pts in polylines:
        all_pts.extend(pts)
        if len(pts) == 1:
            segs.append((pts[0][0], pts[0][1], pts[0][0], pts[0][1]))
        for i in range(len(pts) - 1):
            segs.append((pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]))

    def sdf(x, y):
        return min(_segment_distance(x, y, *s) for s in segs) - hw
    return Shape(sdf, _points_bbox(all_pts, hw))


def arc_points(cx, cy, rx, ry, a0, a1, step=6.0):
    """Points of an elliptical arc, angles in degrees counter-clockwise on
    screen (y grows downward), from a0 to a1 in either direction."""
    n = max(2, int(math.ceil(abs(a1 - a0) / step)) + 1)
    pts = []
    for i in range(n):
        a = math.radians(a0 + (a1 - a0) * i / (n - 1))
        pts.append((cx + rx * math.cos(a), cy - ry * math.sin(a)))
    return pts


def bezier_points(p0, p1, p2, p3, n=16):
    pts = []
    for i in range(n + 1):
        t = i / n
        u = 1 - t
        pts.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return pts


# ---------------------------------------------------------------- paints

def hex_color(text, alpha=1.0):
    text = text.lstrip("#")
    return (int(text[0:2], 16) / 255, int(text[2:4], 16) / 255, int(text[4:6], 16) / 255, alpha)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def _ramp(stops, t):
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0) if t1 > t0 else 1.0)
    return stops[-1][1]


def linear(x0, y0, x1, y1, stops):
    """Gradient along the line from (x0, y0) to (x1, y1); stops are
    (position 0..1, colour) pairs in increasing order."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1.0
    return lambda x, y: _ramp(stops, ((x - x0) * dx + (y - y0) * dy) / length2)


def radial(cx, cy, r, stops):
    return lambda x, y: _ramp(stops, math.hypot(x - cx, y - cy) / r)


def smoothstep(e0, e1, v):
    t = min(1.0, max(0.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, width, height, background=None):
        self.width = width
        self.height = height
        bg = background or (0.0, 0.0, 0.0, 0.0)
        a = bg[3]
        self.px = [[bg[0] * a, bg[1] * a, bg[2] * a, a] for _ in range(width * height)]

    def fill(self, shape, paint, opacity=1.0, soft=1.0, clip=None):
        """Composites paint (a colour or a function of x, y) over the canvas
        where the shape covers it. soft widens the antialiased edge."""
        x0, y0, x1, y1 = shape.bbox
        pad = soft
        ix0 = max(0, int(math.floor(x0 - pad)))
        iy0 = max(0, int(math.floor(y0 - pad)))
        ix1 = min(self.width, int(math.ceil(x1 + pad)) + 1)
        iy1 = min(self.height, int(math.ceil(y1 + pad)) + 1)
        if clip is not None:
            ix0, iy0 = max(ix0, clip[0]), max(iy0, clip[1])
            ix1, iy1 = min(ix1, clip[2]), min(iy1, clip[3])
        sdf = shape.sdf
        fixed = None if callable(paint) else paint
        for j in range(iy0, iy1):
            y = j + 0.5
            row = j * self.width
            for i in range(ix0, ix1):
                x = i + 0.5
                d = sdf(x, y)
                cov = 0.5 - d / soft
                if cov <= 0.0:
                    continue
                if cov > 1.0:
                    cov = 1.0
                r, g, b, a = fixed if fixed else paint(x, y)
                a *= cov * opacity
                if a <= 0.0:
                    continue
                p = self.px[row + i]
                k = 1.0 - a
                p[0] = r * a + p[0] * k
                p[1] = g * a + p[1] * k
                p[2] = b * a + p[2] * k
                p[3] = a + p[3] * k

    def paint_all(self, paint):
        """Covers the whole canvas with an opaque paint function."""
        for j in range(self.height):
            for i in range(self.width):
                r, g, b, _ = paint(i + 0.5, j + 0.5)
                self.px[j * self.width + i] = [r, g, b, 1.0]

    def rgba_rows(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top row first."""
        rows = []
        for j in range(self.height):
            row = bytearray()
            for i in range(self.width):
                r, g, b, a = self.px[j * self.width + i]
                if a <= 0.0:
                    row += b"\0\0\0\0"
                    continue
                row += bytes((_byte(r / a), _byte(g / a), _byte(b / a), _byte(a)))
            rows.append(bytes(row))
        return rows


def _byte(v):
    v = int(round(v * 255))
    return 0 if v < 0 else 255 if v > 255 else v
