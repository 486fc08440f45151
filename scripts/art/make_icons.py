#!/usr/bin/env python3
"""Makes the program icons that the release build puts into the programs.

  packaging/Tessaro.ico   the controller: a dark rounded panel with the
                          skin's blue edge, a knob gauge and three spectrum
                          bars (the head-up control window)
  packaging/Orvane.ico    the engine: a dark disc with an amber ring and a
                          white play triangle

Each icon holds 16, 32 and 48 pixel images as 32-bit bitmaps with their mask
(every Windows version reads those) and a 256 pixel image as PNG. Colours
follow the skin Corvel.sks (frame #1E2630, edge #5FA8D3). Pure Python; shapes
are signed distances, so every edge is anti-aliased.

    python3 scripts/art/make_icons.py [output folder]
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(__file__))
from png import png_bytes  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BITMAP_SIZES = (16, 32, 48)
PNG_SIZE = 256

FRAME = (0x1E, 0x26, 0x30)
EDGE = (0x5F, 0xA8, 0xD3)
AMBER = (0xF2, 0xA6, 0x3B)
WHITE = (0xF4, 0xF6, 0xF8)


# ------------------------------------------------------------ distance shapes
# Every shape takes a point in the unit square (0,0 top left, 1,1 bottom
# right) and answers its signed distance: negative inside.
def rounded_box(cx, cy, hw, hh, r):
    def d(x, y):
        qx = abs(x - cx) - hw + r
        qy = abs(y - cy) - hh + r
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return d


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2.0


def segment(ax, ay, bx, by, width):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - width / 2.0

    return d


def triangle(points):
    def d(x, y):
        sides = set()
        best = float("inf")
        for i in range(3):
            ax, ay = points[i]
            bx, by = points[(i + 1) % 3]
            vx, vy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(x - ax - vx * t, y - ay - vy * t))
            sides.add(vx * (y - ay) - vy * (x - ax) >= 0)
        return -best if len(sides) == 1 else best

    return d


def inner_outline(shape, width):
    """A band of the given width just inside the shape's edge."""
    return lambda x, y: abs(shape(x, y) + width / 2.0) - width / 2.0


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


# ------------------------------------------------------------- compositing
def render(layers, size):
    """layers: (shape, colour(x, y) -> rgb) from back to front; returns pixel(x, y)."""
    pixel_size = 1.0 / size

    def pixel(px, py):
        x, y = (px + 0.5) / size, (py + 0.5) / size
        r = g = b = a = 0.0
        for shape, colour in layers:
            cover = max(0.0, min(1.0, 0.5 - shape(x, y) / pixel_size))
            if cover <= 0.0:
                continue
            cr, cg, cb = colour(x, y)
            # "over" in premultiplied terms
            r = cr * cover + r * (1.0 - cover)
            g = cg * cover + g * (1.0 - cover)
            b = cb * cover + b * (1.0 - cover)
            a = cover + a * (1.0 - cover)
        if a <= 0.0:
            return (0, 0, 0, 0)
        return (r / a, g / a, b / a, 255.0 * a)

    return pixel


def flat(rgb):
    return lambda x, y: rgb


def shade(rgb, top, bottom):
    """rgb brightened by top at y = 0 and by bottom at y = 1."""

    def c(x, y):
        f = top + (bottom - top) * y
        return tuple(min(255.0, v * f) for v in rgb)

    return c


# ------------------------------------------------------------------ designs
def tessaro_layers(size):
    # thin strokes thicken a little at small sizes so that they stay visible
    stroke = max(0.06, 1.6 / size)
    panel = rounded_box(0.5, 0.5, 0.47, 0.47, 0.16)
    bars = [segment(0.36 + 0.14 * i, 0.84, 0.36 + 0.14 * i, 0.84 - h, 0.09) for i, h in enumerate((0.06, 0.12, 0.08))]
    return [
        (panel, shade(FRAME, 1.35, 0.8)),
        (inner_outline(panel, stroke), flat(EDGE)),
        (ring(0.5, 0.38, 0.18, stroke), flat(EDGE)),
        (segment(0.5, 0.38, 0.61, 0.26, stroke * 1.1), flat(WHITE)),
        (circle(0.5, 0.38, stroke * 0.9), flat(WHITE)),
        (union(*bars), shade(AMBER, 1.15, 0.9)),
    ]


def orvane_layers(size):
    stroke = max(0.07, 1.8 / size)
    return [
        (circle(0.5, 0.5, 0.47), shade(FRAME, 1.35, 0.8)),
        (ring(0.5, 0.5, 0.47 - stroke / 2, stroke), shade(AMBER, 1.15, 0.85)),
        (triangle([(0.40, 0.30), (0.40, 0.70), (0.72, 0.50)]), flat(WHITE)),
    ]


# --------------------------------------------------------------- ICO output
def bitmap_image(size, pixel):
    """A 32-bit icon bitmap: header, bottom-up BGRA rows, then the 1-bit mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = [[tuple(max(0, min(255, int(round(c)))) for c in pixel(x, y)) for x in range(size)] for y in range(size)]
    colour = bytearray()
    mask = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        line = bytearray(mask_stride)
        for x, (r, g, b, a) in enumerate(rows[y]):
            colour += bytes((b, g, r, a))
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(colour) + bytes(mask)


def write_ico(path, layers_for):
    images = [(s, bitmap_image(s, render(layers_for(s), s))) for s in BITMAP_SIZES]
    images.append((PNG_SIZE, png_bytes(PNG_SIZE, PNG_SIZE, render(layers_for(PNG_SIZE), PNG_SIZE))))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = size if size < 256 else 0  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)
    print(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "packaging")
    os.makedirs(folder, exist_ok=True)
    write_ico(os.path.join(folder, "Tessaro.ico"), tessaro_layers)
    write_ico(os.path.join(folder, "Orvane.ico"), orvane_layers)


if __name__ == "__main__":
    main()
