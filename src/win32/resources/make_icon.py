#!/usr/bin/env python3
"""Draws the program's icon and writes it as a Windows icon file.

The picture is a yellow folder (the accounting program's data folder, as on the browse button)
in front of a blue database drum (the information system's server), drawn on a 16 x 16 grid of
its own and rendered with anti-aliased edges at 16, 24, 32, 48 and 256 pixels. The small sizes
are stored as 32-bit bitmaps with an AND mask, the 256 pixel one as PNG, as Windows expects.

Usage: make_icon.py OUTPUT.ico [--preview PREVIEW.png]
Only the standard library is used, so any python3 builds it.
"""

import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)
GRID = 16.0  # the drawing's own coordinates span 0..GRID in both directions

FOLDER_YELLOW = (255, 214, 90)
FOLDER_LIGHT = (255, 236, 160)
FOLDER_OUTLINE = (160, 120, 20)
DRUM_LIGHT = (150, 200, 255)
DRUM_DARK = (20, 80, 190)
DRUM_TOP = (190, 222, 255)
DRUM_OUTLINE = (16, 56, 130)
ARROW = (30, 140, 50)


def ellipse_arc(cx, cy, rx, ry, start, end, steps=48):
    """Points of an elliptic arc from angle `start` to `end` (radians, y downwards)."""
    return [(cx + rx * math.cos(start + (end - start) * i / steps),
             cy + ry * math.sin(start + (end - start) * i / steps)) for i in range(steps + 1)]


def ellipse(cx, cy, rx, ry):
    return ellipse_arc(cx, cy, rx, ry, 0, 2 * math.pi, 96)[:-1]


def drum(cx, top, bottom, rx, ry):
    """Outline of a cylinder standing upright: the top and bottom ellipses joined at the sides."""
    return (ellipse_arc(cx, top, rx, ry, math.pi, 2 * math.pi) +
            ellipse_arc(cx, bottom, rx, ry, 0, math.pi))


def band(cx, y, rx, ry, thickness):
    """The lower half of an ellipse drawn as a line `thickness` high: a ring of the drum."""
    lower = ellipse_arc(cx, y, rx, ry, 0, math.pi)
    upper = ellipse_arc(cx, y - thickness, rx, ry, math.pi, 0)
    return lower + upper


def rect(left, top, right, bottom):
    return [(left, top), (right, top), (right, bottom), (left, bottom)]


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    """A square RGBA picture with premultiplied float channels, painted shape by shape."""

    def __init__(self, size):
        self.size = size
        self.scale = size / GRID
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]

    def fill(self, polygon, paint, samples=None):
        """Paints `polygon` (grid coordinates) with `paint`, a colour or a function of (x, y)
        in grid coordinates, covering each pixel by the share of it that the polygon covers:
        `samples` scan lines per pixel row, exact horizontal coverage along each."""
        size, scale = self.size, self.scale
        samples = samples or (16 if size <= 48 else 4)
        points = [(x * scale, y * scale) for x, y in polygon]
        edges = list(zip(points, points[1:] + points[:1]))
        top = max(0, int(min(y for _, y in points)))
        bottom = min(size, int(math.ceil(max(y for _, y in points))))
        for row in range(top, bottom):
            cover = [0.0] * (size + 1)
            for k in range(samples):
                y = row + (k + 0.5) / samples
                xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                            for (x0, y0), (x1, y1) in edges if (y0 <= y) != (y1 <= y))
                for a, b in zip(xs[0::2], xs[1::2]):
                    a, b = max(a, 0.0), min(b, float(size))
                    if b <= a:
                        continue
                    first, last = int(a), min(int(b), size - 1)
                    if first == last:
                        cover[first] += (b - a) / samples
                        continue
                    cover[first] += (first + 1 - a) / samples
                    for column in range(first + 1, last):
                        cover[column] += 1.0 / samples
                    cover[last] += (b - last) / samples
            for column in range(size):
                alpha = min(cover[column], 1.0)
                if alpha <= 0.0:
                    continue
                colour = paint((column + 0.5) / scale, (row + 0.5) / scale) if callable(paint) \
                    else paint
                pixel = self.pixels[row * size + column]
                keep = 1.0 - alpha
                for channel in range(3):
                    pixel[channel] = colour[channel] / 255.0 * alpha + pixel[channel] * keep
                pixel[3] = alpha + pixel[3] * keep

    def rgba_rows(self):
        """Rows from the top of straight (not premultiplied) 8-bit RGBA."""
        for row in range(self.size):
            out = bytearray()
            for pixel in self.pixels[row * self.size:(row + 1) * self.size]:
                alpha = pixel[3]
                if alpha <= 0.0:
                    out += b"\0\0\0\0"
                    continue
                out += bytes(min(255, round(channel / alpha * 255)) for channel in pixel[:3])
                out.append(min(255, round(alpha * 255)))
            yield bytes(out)


def draw(size):
    canvas = Canvas(size)
    line = max(GRID / size, 0.25)  # outlines one pixel wide up to 64 pixels, then thicker
    # The drum: outline first, the body inset by the line, rings and the lit top over it.
    cx, top, bottom, rx, ry = 10.0, 3.0, 13.0, 5.0, 2.0
    canvas.fill(drum(cx, top, bottom, rx, ry), DRUM_OUTLINE)

    def body(x, _):
        return mix(DRUM_LIGHT, DRUM_DARK, abs(x - (cx - 1.5)) / (rx + 1.0))

    canvas.fill(drum(cx, top, bottom, rx - line, ry - line * 0.6), body)
    for y in (6.5, 9.75):
        canvas.fill(band(cx, y, rx - line, ry - line * 0.6, line), DRUM_OUTLINE)
    canvas.fill(ellipse(cx, top, rx - line, ry - line * 0.8), DRUM_TOP)
    # The folder in front of it: a tab at the top left, then the front.
    # Edges on whole grid units, so that they fall on pixel borders at 16, 32, 48 and 256.
    left, right, tab, folder_top, folder_bottom = 0.0, 10.0, 4.0, 8.0, 15.0
    canvas.fill(rect(left, folder_top - 2.0, tab, folder_top + 1.0), FOLDER_OUTLINE)
    canvas.fill(rect(left + line, folder_top - 2.0 + line, tab - line, folder_top + 1.0),
                FOLDER_YELLOW)
    canvas.fill(rect(left, folder_top, right, folder_bottom), FOLDER_OUTLINE)

    def front(_, y):
        return mix(FOLDER_LIGHT, FOLDER_YELLOW, (y - folder_top) / (folder_bottom - folder_top))

    canvas.fill(rect(left + line, folder_top + line, right - line, folder_bottom - line), front)
    # An arrow on the folder towards the drum: what the program does.
    mid = (folder_top + folder_bottom) / 2
    canvas.fill([(2.0, mid - 0.5), (5.0, mid - 0.5), (5.0, mid - 2.5), (8.5, mid),
                 (5.0, mid + 2.5), (5.0, mid + 0.5), (2.0, mid + 0.5)], ARROW)
    return canvas


def png(canvas):
    raw = b"".join(b"\0" + row for row in canvas.rgba_rows())

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.size, canvas.size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bitmap(canvas):
    """The icon image as Windows stores it: a BITMAPINFOHEADER of twice the height, the BGRA
    rows from the bottom, then the AND mask (1 where transparent), rows padded to 32 bits."""
    size = canvas.size
    rows = list(canvas.rgba_rows())
    colour = b"".join(bytes(row[i + j] for i in range(0, len(row), 4) for j in (2, 1, 0, 3))
                      for row in reversed(rows))
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x in range(size):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0,
                         len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + bytes(mask)


def icon_file(canvases):
    images = [png(c) if c.size >= 256 else bitmap(c) for c in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for canvas, image in zip(canvases, images):
        side = canvas.size % 256  # 0 means 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def preview(canvases):
    """All sizes side by side on the window's grey, for looking at the drawing."""
    height = max(c.size for c in canvases) + 16
    width = sum(c.size + 16 for c in canvases) + 16
    sheet = Canvas(1)
    sheet.size = width
    grey = (240, 240, 240)
    picture = [[grey] * width for _ in range(height)]
    x0 = 16
    for canvas in canvases:
        for y, row in enumerate(canvas.rgba_rows()):
            for x in range(canvas.size):
                r, g, b, a = row[4 * x:4 * x + 4]
                picture[8 + y][x0 + x] = mix(grey, (r, g, b), a / 255.0)
        x0 += canvas.size + 16
    raw = b"".join(b"\0" + bytes(round(c) for pixel in row for c in pixel) for row in picture)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + \
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                             0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--preview"):
        sys.exit("usage: make_icon.py OUTPUT.ico [--preview PREVIEW.png]")
    canvases = [draw(size) for size in SIZES]
    with open(argv[1], "wb") as out:
        out.write(icon_file(canvases))
    if len(argv) == 4:
        with open(argv[3], "wb") as out:
            out.write(preview(canvases))


if __name__ == "__main__":
    main(sys.argv)
