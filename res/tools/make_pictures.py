#!/usr/bin/env python3
"""Draws Kestrava's icons and bitmaps into res/pictures/.

    make_pictures.py                 write the pictures
    make_pictures.py --check         exit 1 if a committed picture differs
    make_pictures.py --preview DIR   also write enlarged PNG previews

Only the Python 3 standard library is used, so the pictures can be rebuilt
anywhere; the build itself uses the committed files.
"""

import argparse
import math
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from image_files import bmp_bytes, ico_bytes, png_bytes  # noqa: E402
from raster import (Canvas, arc_points, bezier_points, circle, ellipse, hex_color,  # noqa: E402
                    linear, mix, polygon, radial, rect, rounded_rect, smoothstep, stroke)
from stroke_font import text_shapes  # noqa: E402

PICTURES = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "pictures")

WHITE = (1.0, 1.0, 1.0, 1.0)
BLACK = (0.0, 0.0, 0.0, 1.0)
DIALOG_FACE = hex_color("f0f0f0")  # the face colour the About box is shaded around


def with_alpha(colour, alpha):
    return colour[:3] + (alpha,)


# ---------------------------------------------------------------- badges

def draw_badge(c, s, top, bottom, rim):
    """A glossy round badge filling an s-pixel icon, with a soft shadow."""
    cx = cy = s / 2
    r = s / 2 - max(1.0, s * 0.045)
    c.fill(circle(cx, cy + s * 0.035, r), with_alpha(BLACK, 0.30), soft=max(1.2, s * 0.05))
    c.fill(circle(cx, cy, r), rim)
    c.fill(circle(cx, cy, r - max(0.9, s * 0.035)), linear(0, cy - r, 0, cy + r, [(0, top), (1, bottom)]))
    gloss = ellipse(cx, cy - r * 0.42, r * 0.70, r * 0.46)
    c.fill(gloss, linear(0, cy - r * 0.9, 0, cy, [(0, with_alpha(WHITE, 0.60)), (1, with_alpha(WHITE, 0.04))]))
    return cx, cy, r


def draw_glyph(c, shape, s):
    """A white sign on a badge, lifted by a faint shadow below it."""
    c.fill(shape.shifted(0, max(0.6, s * 0.03)), with_alpha(BLACK, 0.28), soft=1.3)
    c.fill(shape, WHITE)


def tick_icon(s):
    c = Canvas(s, s)
    cx, cy, r = draw_badge(c, s, hex_color("6fdc5c"), hex_color("1f8f2c"), hex_color("15651e"))
    pts = [(cx - 0.50 * r, cy + 0.02 * r), (cx - 0.14 * r, cy + 0.38 * r), (cx + 0.52 * r, cy - 0.36 * r)]
    draw_glyph(c, stroke(pts, r * 0.30), s)
    return c


def cross_icon(s):
    c = Canvas(s, s)
    cx, cy, r = draw_badge(c, s, hex_color("f57a66"), hex_color("c0221b"), hex_color("8a1510"))
    d = 0.36 * r
    cross = stroke([(cx - d, cy - d), (cx + d, cy + d)], r * 0.29) | stroke([(cx + d, cy - d), (cx - d, cy + d)], r * 0.29)
    draw_glyph(c, cross, s)
    return c


def help_icon(s, hover):
    c = Canvas(s, s)
    if hover:
        cx, cy, r = draw_badge(c, s, hex_color("8fd0ff"), hex_color("2f86e6"), hex_color("1d5fb3"))
    else:
        cx, cy, r = draw_badge(c, s, hex_color("5aa6ec"), hex_color("1c56b4"), hex_color("143f87"))
    hook = arc_points(cx, cy - 0.26 * r, 0.30 * r, 0.30 * r, 165, -40) + [(cx, cy + 0.16 * r), (cx, cy + 0.24 * r)]
    mark = stroke(hook, r * 0.25) | circle(cx, cy + 0.56 * r, r * 0.155)
    draw_glyph(c, mark, s)
    return c


# ---------------------------------------------------------------- four panes

PANE_COLOURS = [  # (top, bottom) of the top-left, top-right, bottom-left, bottom-right panes
    (hex_color("ff7a52"), hex_color("d9351c")),
    (hex_color("9fdc3c"), hex_color("4f9e12")),
    (hex_color("4fc3ff"), hex_color("1478d2")),
    (hex_color("ffd256"), hex_color("eb9a08")),
]


def draw_panes(c, x0, y0, x1, y1, gap, radius, gloss=True):
    """Four coloured panes filling the box, separated by gap pixels."""
    mx = (x0 + x1) / 2
    my = (y0 + y1) / 2
    boxes = [(x0, y0, mx - gap / 2, my - gap / 2), (mx + gap / 2, y0, x1, my - gap / 2),
             (x0, my + gap / 2, mx - gap / 2, y1), (mx + gap / 2, my + gap / 2, x1, y1)]
    for (bx0, by0, bx1, by1), (top, bottom) in zip(boxes, PANE_COLOURS):
        c.fill(rounded_rect(bx0, by0, bx1, by1, radius), linear(0, by0, 0, by1, [(0, top), (1, bottom)]))
        if gloss:
            shine = rounded_rect(bx0, by0, bx1, by0 + (by1 - by0) * 0.48, radius)
            c.fill(shine, linear(0, by0, 0, by1, [(0, with_alpha(WHITE, 0.40)), (0.48, with_alpha(WHITE, 0.12))]))


# ---------------------------------------------------------------- action shield

def shield_outline(s):
    top, tip = s * 0.05, s * 0.965
    left, right = s * 0.10, s * 0.90
    mid = s / 2
    pts = []
    pts += bezier_points((left, s * 0.19), (s * 0.26, s * 0.18), (s * 0.40, s * 0.12), (mid, top), 10)
    pts += bezier_points((mid, top), (s * 0.60, s * 0.12), (s * 0.74, s * 0.18), (right, s * 0.19), 10)[1:]
    pts += bezier_points((right, s * 0.19), (right, s * 0.62), (s * 0.74, s * 0.84), (mid, tip), 14)[1:]
    pts += bezier_points((mid, tip), (s * 0.26, s * 0.84), (left, s * 0.62), (left, s * 0.19), 14)[1:-1]
    return pts


def action_icon(s):
    """A blue shield carrying the four panes: the updates of the system."""
    c = Canvas(s, s)
    outline = polygon(shield_outline(s))
    c.fill(outline.shifted(0, s * 0.03), with_alpha(BLACK, 0.30), soft=1.4)
    c.fill(outline, hex_color("123a7e"))
    body = outline.grow(-max(0.9, s * 0.04))
    c.fill(body, linear(0, 0, 0, s, [(0, hex_color("6aa8f0")), (1, hex_color("1b4ea6"))]))
    left_half = body & rect(0, 0, s / 2, s)
    c.fill(left_half, with_alpha(WHITE, 0.16))
    # Panes on whole pixels so that their gaps stay sharp at 24 and 26 pixels.
    pane = round(s * 0.2)
    gap = 2 if s >= 20 else 1
    x0 = round(s / 2 - pane - gap / 2)
    y0 = round(s * 0.26)
    draw_panes(c, x0, y0, x0 + 2 * pane + gap, y0 + 2 * pane + gap, gap, 0.6, gloss=True)
    return c


# ---------------------------------------------------------------- emblem

def arrow_shape(cx, cy, radius, width, start, end, head=1.15):
    """A circular arrow from angle start to end (degrees, counter-clockwise
    on screen; the arrow turns clockwise when end < start), head at end,
    head times the width to each side of the arc."""
    body = stroke(arc_points(cx, cy, radius, radius, start, end, step=4.0), width)
    direction = -1.0 if end < start else 1.0
    head_half = width * head
    e = math.radians(end)
    base_out = (cx + (radius + head_half) * math.cos(e), cy - (radius + head_half) * math.sin(e))
    base_in = (cx + (radius - head_half) * math.cos(e), cy - (radius - head_half) * math.sin(e))
    advance = (head_half * 1.35) / radius  # radians along the circle to the tip
    t = e + direction * advance
    tip = (cx + radius * math.cos(t), cy - radius * math.sin(t))
    return body | polygon([base_out, tip, base_in])


# Emblem layouts in pixels. Small icons get hand-placed layouts so that
# frame, mullions and the arrow fall on whole pixels; larger ones scale the
# 64-pixel design.
#   window box, border, frame, gap between panes,
#   arrow (centre x, centre y, radius, stroke width, head half-width in strokes)
EMBLEM_LAYOUTS = {
    16: dict(window=(0, 0, 13, 13), border=1, frame=0, gap=1, arrow=(10.0, 10.0, 4.4, 1.7, 1.7)),
    24: dict(window=(0, 1, 19, 20), border=1, frame=1, gap=1, arrow=(17.0, 17.0, 5.3, 2.3, 1.6)),
    32: dict(window=(1, 1, 26, 26), border=1, frame=2, gap=2, arrow=(23.0, 23.0, 6.6, 2.9, 1.5)),
}
EMBLEM_64 = dict(window=(2, 4, 50, 52), border=1, frame=3, gap=3, arrow=(46.0, 46.0, 11.5, 5.4, 1.15))


def emblem_layout(s):
    if s in EMBLEM_LAYOUTS:
        return EMBLEM_LAYOUTS[s], 1.0
    u = s / 64.0
    layout = dict(EMBLEM_64)
    layout["window"] = tuple(v * u for v in EMBLEM_64["window"])
    layout["arrow"] = tuple(v * u for v in EMBLEM_64["arrow"][:4]) + EMBLEM_64["arrow"][4:]
    for key in ("border", "frame", "gap"):
        layout[key] = max(1.0, EMBLEM_64[key] * u)
    return layout, u


def draw_emblem(c, ox, oy, s):
    """The product emblem in an s-pixel square at (ox, oy): a four-pane
    window with a circular green arrow over its lower right corner."""
    layout, u = emblem_layout(s)
    detailed = s >= 40
    wx0, wy0, wx1, wy1 = layout["window"]
    wx0, wy0, wx1, wy1 = wx0 + ox, wy0 + oy, wx1 + ox, wy1 + oy
    window = rounded_rect(wx0, wy0, wx1, wy1, 4.5 * u if detailed else 1.0)
    if detailed:
        c.fill(window.shifted(1.2 * u, 2.0 * u), with_alpha(BLACK, 0.30), soft=2.5 * u)
    c.fill(window, hex_color("2e3c50"))
    border = layout["border"]
    inner = window.grow(-border)
    if layout["frame"]:
        c.fill(inner, linear(0, wy0, 0, wy1, [(0, hex_color("fbfcfe")), (1, hex_color("aab6c4"))]))
    inset = border + layout["frame"]
    glass = (wx0 + inset, wy0 + inset, wx1 - inset, wy1 - inset)
    if layout["frame"]:
        c.fill(rect(*glass).grow(max(0.6, 0.8 * u) if detailed else 0.0), with_alpha(hex_color("3a4658"), 0.85))
    draw_panes(c, *glass, layout["gap"], 0.8 * u if detailed else 0.0, gloss=s >= 32)

    # The arrow on a light disc, ringed by a halo so that it stands off the panes.
    acx, acy, radius, width, head = layout["arrow"]
    acx, acy = acx + ox, acy + oy
    # The head sits at the left; small sizes open the ring wider so that it shows.
    start, end = (112, -176) if detailed else (100, -160)
    arrow = arrow_shape(acx, acy, radius, width, start, end, head)
    halo = max(1.0, 2.0 * u)
    disc = circle(acx, acy, radius)
    if detailed:
        c.fill((arrow | disc).grow(halo).shifted(0.6 * u, 1.2 * u), with_alpha(BLACK, 0.22), soft=2.0 * u)
    c.fill((arrow | disc).grow(halo), with_alpha(WHITE, 0.96))
    c.fill(disc, radial(acx - radius * 0.3, acy - radius * 0.3, radius * 1.3,
                        [(0, WHITE), (1, hex_color("dfe6dc"))]))
    outline = max(0.8, 0.9 * u) if detailed else 0.0
    if outline:
        c.fill(arrow.grow(outline), hex_color("14601a"))
    c.fill(arrow, linear(acx - radius, acy - radius, acx + radius * 0.6, acy + radius * 1.2,
                         [(0, hex_color("8ee85a")), (1, hex_color("2c9a1f") if detailed else hex_color("1f8a18"))]))


def emblem_icon(s):
    c = Canvas(s, s)
    draw_emblem(c, 0, 0, s)
    return c


def emblem_bitmap():
    c = Canvas(64, 64, DIALOG_FACE)
    draw_emblem(c, 0, 0, 64)
    return c


# ---------------------------------------------------------------- banner

BANNER_W, BANNER_H = 514, 103
# The dialog fits the banner to its width, so where its links (53 of the
# control's 63 dialog units down) meet the picture depends on the font's
# aspect: row 86 with 6 x 13 dialog base units, row 73 with 7 x 13. The band
# starts above both.
BAND_TOP = 70


def banner_bitmap(k=1):
    """Product name and purpose on deep blue; below BAND_TOP a calm band
    that is dark on the left (under the white notice link) and light on the
    right (under the dark "Help" and "About" links). k: the scale, 1 for
    96-DPI screens, 2 for the banner drawn at twice the size (every length
    but the width of the antialiased edges grows with it)."""
    c = Canvas(BANNER_W * k, BANNER_H * k)
    navy, blue = hex_color("0b2c5e"), hex_color("2466b8")
    pale = hex_color("e6eef8")
    band_top = BAND_TOP * k

    def upper(x, y):
        t = smoothstep(0, BANNER_W * k, x) * 0.85 + 0.15 * (1 - y / band_top)
        return mix(navy, blue, t)

    def band(x, y):
        return mix(hex_color("0d3169"), pale, smoothstep(300 * k, 430 * k, x))

    c.paint_all(lambda x, y: upper(x, y) if y < band_top else band(x, y))

    # Faint rings of the arrow motif at the right of the upper part.
    clip = (0, 0, BANNER_W * k, band_top)
    for radius, alpha in ((92, 0.07), (68, 0.06), (44, 0.05)):
        ring = circle(470 * k, 34 * k, (radius + 7) * k) - circle(470 * k, 34 * k, (radius - 7) * k)
        c.fill(ring, with_alpha(WHITE, alpha), clip=clip)
    # A light edge on top of the band and a soft shade beneath it.
    c.fill(rect(0, band_top, BANNER_W * k, band_top + k), linear(0, 0, BANNER_W * k, 0, [
        (0, with_alpha(WHITE, 0.22)), (0.6, with_alpha(WHITE, 0.35)), (1, with_alpha(WHITE, 0.8))]))
    c.fill(rect(0, band_top - 3 * k, BANNER_W * k, band_top), with_alpha(BLACK, 0.10), clip=clip)

    # The emblem on a soft glow.
    c.fill(circle(42 * k, 35 * k, 36 * k),
           radial(42 * k, 35 * k, 36 * k, [(0, with_alpha(WHITE, 0.22)), (1, with_alpha(WHITE, 0.0))]))
    draw_emblem(c, 13 * k, 6 * k, 58 * k)

    # Name and purpose.
    name_x, name_base, name_size = 90 * k, 37 * k, 27 * k
    for shape in text_shapes("Kestrava", name_x, name_base, name_size, 2.1, 2.5):
        c.fill(shape.shifted(1.2 * k, 2.0 * k), with_alpha(BLACK, 0.35), soft=2.2 * k)
    for shape in text_shapes("Kestrava", name_x, name_base, name_size, 2.1, 2.5):
        c.fill(shape, linear(0, name_base - name_size, 0, name_base, [(0, WHITE), (1, hex_color("d4e4f7"))]))
    purpose = "Switch Windows Automatic Updates on or off"
    for shape in text_shapes(purpose, name_x + 1 * k, 57 * k, 10.5 * k, 1.45, 2.6):
        c.fill(shape, hex_color("cfe0f5"))
    return c


# ---------------------------------------------------------------- output

# Every button icon also comes in these sizes, and at its own size scaled
# to 125, 150, 175 and 200 % (the program loads an icon at its 96-DPI size
# scaled to the screen; the system takes the nearest image).
ICON_SERIES = (16, 20, 24, 32, 40, 48, 64)
SCALED_DPIS = (120, 144, 168, 192)


def scaled(size, dpi):
    """size at dpi, rounded as the program rounds (MulDiv, half up)."""
    return (size * dpi + 48) // 96


def button_icon_sizes(design):
    """The design (96-DPI) size first: the program reads it from there."""
    others = set(ICON_SERIES) | {scaled(design, dpi) for dpi in SCALED_DPIS}
    return [design] + sorted(others - {design})


def button_icon(draw, design):
    return [(s, draw(s)) for s in button_icon_sizes(design)]


def icon_set():
    """File name -> list of (size, canvas) for each icon resource."""
    return {
        "kestrava.ico": [(s, emblem_icon(s)) for s in (128, 72, 64, 48, 32, 24, 16)],
        "action.ico": button_icon(action_icon, 24),
        "action_hover.ico": button_icon(action_icon, 26),
        "status_enabled.ico": button_icon(tick_icon, 28),
        "status_enabled_hover.ico": button_icon(tick_icon, 30),
        "status_disabled.ico": button_icon(cross_icon, 28),
        "status_disabled_hover.ico": button_icon(cross_icon, 30),
        "help.ico": button_icon(lambda s: help_icon(s, hover=False), 24),
        "help_hover.ico": button_icon(lambda s: help_icon(s, hover=True), 24),
    }


def render_all():
    """File name -> (file bytes, preview rows)."""
    out = {}
    for name, images in icon_set().items():
        rows = [(s, canvas.rgba_rows()) for s, canvas in images]
        out[name] = (ico_bytes(rows), rows)
    banner = banner_bitmap().rgba_rows()
    out["banner.bmp"] = (bmp_bytes(banner, 32), [(None, banner)])
    large = banner_bitmap(2).rgba_rows()
    out["banner_large.bmp"] = (bmp_bytes(large, 32), [(None, large)])
    emblem = emblem_bitmap().rgba_rows()
    out["emblem.bmp"] = (bmp_bytes(emblem, 24), [(None, emblem)])
    return out


def enlarge(rows, factor, background):
    """Nearest-neighbour enlargement composited over an opaque colour."""
    out = []
    bg = [int(round(v * 255)) for v in background[:3]]
    for row in rows:
        line = bytearray()
        for i in range(len(row) // 4):
            r, g, b, a = row[4 * i:4 * i + 4]
            px = bytes([(v * a + w * (255 - a)) // 255 for v, w in zip((r, g, b), bg)] + [255])
            line += px * factor
        out.extend([bytes(line)] * factor)
    return out


def write_previews(rendered, folder):
    os.makedirs(folder, exist_ok=True)
    for name, (_, images) in rendered.items():
        for size, rows in images:
            stem = os.path.splitext(name)[0] + ("" if size is None else "-%d" % size)
            factor = 2 if size is None else max(2, 256 // size)
            with open(os.path.join(folder, stem + ".png"), "wb") as f:
                f.write(png_bytes(enlarge(rows, factor, DIALOG_FACE)))


def same_picture(current, drawn):
    """Equal but for a level of rounding here and there, which another
    build of Python's maths library may shift."""
    if current is None or len(current) != len(drawn):
        return False
    return current == drawn or all(abs(a - b) <= 1 for a, b in zip(current, drawn))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed pictures")
    parser.add_argument("--preview", metavar="DIR", help="write enlarged PNG previews into DIR")
    args = parser.parse_args()

    rendered = render_all()
    if args.preview:
        write_previews(rendered, args.preview)
    stale = []
    for name, (data, _) in sorted(rendered.items()):
        path = os.path.join(PICTURES, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    current = f.read()
            except OSError:
                current = None
            if not same_picture(current, data):
                stale.append(name)
        else:
            os.makedirs(PICTURES, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if stale:
        print("out of date with make_pictures.py: " + ", ".join(stale))
        return 1
    print("%d pictures %s" % (len(rendered), "up to date" if args.check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
