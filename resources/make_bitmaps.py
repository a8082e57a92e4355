#!/usr/bin/env python3
"""Draws Glyphwell's toolbar bitmaps and writes them as .bmp files.

The picture is a character cell holding the ideograph 山 with a round selector badge in its
lower right corner: a base character and the variation selector that picks its glyph.

Written at 16 x 16 and 24 x 24 pixels, each size in three schemes:
  4 bpp  - the 16-colour palette, hard edges, the background in the key colour (magenta, also
           the top-left pixel) that the host's image list makes transparent;
  32 bpp - anti-aliased, with straight (not premultiplied) alpha: "light" for light toolbars and
           "dark" for dark ones.
All files are bottom-up DIBs with a BITMAPINFOHEADER and BI_RGB.

Usage: make_bitmaps.py OUTPUT_FOLDER
"""

import math
import struct
import sys
from pathlib import Path

# The standard 16-colour palette, in index order.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
KEY_INDEX = 13  # magenta: never used by the picture itself

# Colours of each part of the picture per scheme: RGB for the 32-bit schemes, a palette index
# for the 4-bit one.
SCHEMES = {
    "light": {"frame": (84, 88, 102), "paper": (255, 255, 255), "ink": (32, 33, 38),
              "badge": (22, 110, 220), "mark": (255, 255, 255), "halo": (255, 255, 255)},
    "dark": {"frame": (170, 176, 190), "paper": (45, 47, 54), "ink": (238, 240, 245),
             "badge": (80, 164, 255), "mark": (20, 22, 28), "halo": (45, 47, 54)},
    "palette": {"frame": 8, "paper": 15, "ink": 0, "badge": 12, "mark": 15, "halo": 15},
}

SUPERSAMPLING = 8  # samples per pixel along each axis


# --- Shapes: each answers whether a point (in pixels, y downwards) lies inside it. -------------

def rounded_rect(left, top, right, bottom, radius):
    def inside(x, y):
        if not (left <= x < right and top <= y < bottom):
            return False
        cx = min(max(x, left + radius), right - radius)
        cy = min(max(y, top + radius), bottom - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius
    return inside


def rect(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def stroke(x0, y0, x1, y1, width):
    """A straight stroke with flat ends, width measured across it."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    half = width / 2

    def inside(x, y):
        along = (x - x0) * ux + (y - y0) * uy
        across = -(x - x0) * uy + (y - y0) * ux
        return 0 <= along <= length and abs(across) <= half
    return inside


def union(*shapes):
    return lambda x, y: any(shape(x, y) for shape in shapes)


def difference(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


# --- The picture at each size: layers from bottom to top, as (part, shape). --------------------

def layers_16():
    glyph = union(
        rect(6, 2, 8, 11),     # the middle peak
        rect(2, 5, 4, 11),     # the left peak
        rect(10, 5, 12, 11),   # the right peak
        rect(2, 10, 12, 12),   # the foot
    )
    check = union(stroke(10.6, 12.9, 12.3, 14.6, 1.3), stroke(11.7, 14.6, 14.9, 11.0, 1.3))
    return [
        ("frame", rounded_rect(0, 0, 14, 14, 2)),
        ("paper", rounded_rect(1, 1, 13, 13, 1)),
        ("ink", glyph),
        ("halo", circle(12.75, 12.75, 4.25)),
        ("badge", circle(12.75, 12.75, 3.25)),
        ("mark", check),
    ]


def layers_24():
    glyph = union(
        rect(9, 3, 12, 16),    # the middle peak
        rect(3, 7, 6, 16),     # the left peak
        rect(15, 7, 18, 16),   # the right peak
        rect(3, 15, 18, 18),   # the foot
    )
    check = union(stroke(15.6, 19.1, 18.0, 21.5, 1.9), stroke(17.2, 21.5, 21.9, 16.4, 1.9))
    return [
        ("frame", rounded_rect(0, 0, 21, 21, 3)),
        ("paper", rounded_rect(1.5, 1.5, 19.5, 19.5, 1.5)),
        ("ink", glyph),
        ("halo", circle(18.75, 18.75, 6.25)),
        ("badge", circle(18.75, 18.75, 4.75)),
        ("mark", check),
    ]


def coverage(shape, px, py):
    """Fraction of the pixel (px, py) that the shape covers."""
    n = SUPERSAMPLING
    hits = 0
    for j in range(n):
        for i in range(n):
            if shape(px + (i + 0.5) / n, py + (j + 0.5) / n):
                hits += 1
    return hits / (n * n)


def render_rgba(layers, colours, size):
    """Rows top to bottom of straight-alpha (r, g, b, a) pixels, composited source-over."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0.0  # premultiplied while compositing
            for part, shape in layers:
                c = coverage(shape, px, py)
                if c == 0:
                    continue
                cr, cg, cb = colours[part]
                r = cr * c + r * (1 - c)
                g = cg * c + g * (1 - c)
                b = cb * c + b * (1 - c)
                a = 255 * c + a * (1 - c)
            if a > 0:
                scale = 255 / a
                row.append((round(r * scale), round(g * scale), round(b * scale), round(a)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def render_indexed(layers, colours, size):
    """Rows top to bottom of palette indices: a pixel takes the topmost part covering half."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            index = KEY_INDEX
            for part, shape in layers:
                if coverage(shape, px, py) >= 0.5:
                    index = colours[part]
            row.append(index)
        rows.append(row)
    return rows


# --- BMP files. ---------------------------------------------------------------------------------

def bmp_file(width, height, bit_count, palette, pixel_rows):
    """A BITMAPFILEHEADER, a BITMAPINFOHEADER, the palette and the rows, bottom row first."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bit_count, 0,  # BI_RGB
                       len(pixel_rows), 2835, 2835, len(palette), 0)
    colour_table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + len(info) + len(colour_table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixel_rows), 0, 0, offset)
    return header + info + colour_table + pixel_rows


def encode_4bpp(rows):
    data = bytearray()
    for row in reversed(rows):
        packed = bytearray((row[i] << 4) | (row[i + 1] if i + 1 < len(row) else 0)
                           for i in range(0, len(row), 2))
        packed.extend(b"\0" * (-len(packed) % 4))  # rows are padded to 4 bytes
        data += packed
    return bytes(data)


def encode_32bpp(rows):
    return b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(rows)
                    for r, g, b, a in row)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for size, layers in ((16, layers_16()), (24, layers_24())):
        indexed = render_indexed(layers, SCHEMES["palette"], size)
        (out / f"toolbar{size}_4bpp.bmp").write_bytes(
            bmp_file(size, size, 4, PALETTE_16, encode_4bpp(indexed)))
        for scheme in ("light", "dark"):
            rgba = render_rgba(layers, SCHEMES[scheme], size)
            (out / f"toolbar{size}_32bpp_{scheme}.bmp").write_bytes(
                bmp_file(size, size, 32, [], encode_32bpp(rgba)))


if __name__ == "__main__":
    main()
