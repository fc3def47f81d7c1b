#!/usr/bin/env python3
"""Draws the redirector's application icon: a blue disc with a white arrow pointing right, the
picture of a link being passed on. Run it to regenerate the bitmaps (RGBA PNG, 16, 32, 48, 64,
128 and 256 pixels square) and the scalable vlurlredirector.svg; it needs nothing beyond the
Python standard library."""
import struct
import zlib

SIZE = 16
BLUE = (29, 101, 196)
WHITE = (255, 255, 255)


def coverage(x, y, inside, scale=1.0, samples=4):
    """Fraction of the pixel (x, y) for which inside(px, py) holds, by supersampling; the
    design is drawn on a 16-unit grid and `scale` is the image's pixels per unit."""
    hits = 0
    for sy in range(samples):
        for sx in range(samples):
            if inside((x + (sx + 0.5) / samples) / scale, (y + (sy + 0.5) / samples) / scale):
                hits += 1
    return hits / (samples * samples)


def in_disc(px, py):
    return (px - 8) ** 2 + (py - 8) ** 2 <= 7.5 ** 2


def in_arrow(px, py):
    shaft = 3.5 <= px <= 9 and 6.8 <= py <= 9.2
    head = 8.5 <= px <= 12.5 and abs(py - 8) <= (12.5 - px) * 1.0
    return shaft or head


def pixel(x, y, scale=1.0):
    disc = coverage(x, y, in_disc, scale)
    arrow = coverage(x, y, in_arrow, scale)
    r, g, b = (round(BLUE[i] * (1 - arrow) + WHITE[i] * arrow) for i in range(3))
    return r, g, b, round(255 * disc)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">
  <title>Corvane ALM URL Redirector</title>
  <circle cx="8" cy="8" r="7.5" fill="#{blue}"/>
  <path d="M3.5 6.8H8.5V4L12.5 8L8.5 12V9.2H3.5Z" fill="#{white}"/>
</svg>
"""


if __name__ == "__main__":
    import os

    here = os.path.dirname(os.path.abspath(__file__))
    # Every size a desktop asks for at a scale of 1 or 2 (title bars 16 and 32, task bars and
    # switchers 32 to 128) is drawn as its own bitmap, so that none is a blurred scaling of
    # another; 256 is the largest.
    sizes = (SIZE, 32, 48, 64, 128, 256)
    for size in sizes:
        name = "vlurlredirector.png" if size == SIZE else "vlurlredirector-%d.png" % size
        scale = size / SIZE
        rows = [[pixel(x, y, scale) for x in range(size)] for y in range(size)]
        with open(os.path.join(here, name), "wb") as f:
            f.write(png(size, size, rows))
    with open(os.path.join(here, "vlurlredirector.svg"), "w", encoding="utf-8") as f:
        f.write(SVG.format(blue="%02x%02x%02x" % BLUE, white="%02x%02x%02x" % WHITE))
