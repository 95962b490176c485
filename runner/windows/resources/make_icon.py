#!/usr/bin/env python3
"""Draws the Ulvo program icon and writes it as a Windows .ico file.

The icon holds seven 32-bit images, 16, 24, 32, 48, 64, 128 and 256 pixels square: the smaller ones as
uncompressed bitmaps with an alpha channel, the 256-pixel one PNG-compressed, as Windows expects.

Usage: make_icon.py OUTPUT.ico
"""
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)

TOP = (0x2D, 0xD4, 0xBF)     # teal, top of the tile
BOTTOM = (0x0F, 0x6E, 0x6A)  # deep teal, bottom of the tile
MARK = (0xFF, 0xFF, 0xFF)


def rounded_square(x, y, half, radius):
    """Signed distance from (x, y) to a rounded square centred on the origin."""
    qx = abs(x) - (half - radius)
    qy = abs(y) - (half - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def letter_u(x, y):
    """Signed distance to a "U" drawn as a stroke: two stems joined by a half ring."""
    stroke = 0.075
    radius = 0.19
    stem_top = -0.22
    if y <= 0.0:
        # Stems: vertical segments at x = +-radius from stem_top down to y = 0.
        cy = min(max(y, stem_top), 0.0)
        d = min(math.hypot(x - radius, y - cy), math.hypot(x + radius, y - cy))
    else:
        d = abs(math.hypot(x, y) - radius)
    return d - stroke


def pixels(size):
    """RGBA rows, top row first."""
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            # Pixel centre in a unit square centred on the origin.
            x = (px + 0.5) / size - 0.5
            y = (py + 0.5) / size - 0.5
            aa = 1.0 / size
            tile = min(max(0.5 - rounded_square(x, y, 0.47, 0.11) / aa, 0.0), 1.0)
            mark = min(max(0.5 - letter_u(x, y + 0.02) / aa, 0.0), 1.0)
            t = py / max(size - 1, 1)
            base = [TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)]
            colour = [base[i] + (MARK[i] - base[i]) * mark for i in range(3)]
            row += bytes((round(colour[0]), round(colour[1]), round(colour[2]), round(255 * tile)))
        rows.append(bytes(row))
    return rows


def bitmap_image(size, rows):
    """A DIB icon image: header, bottom-up BGRA pixels and an all-clear AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, size * size * 4, 0, 0, 0, 0)
    colour = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            r, g, b, a = row[i:i + 4]
            colour += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    return header + bytes(colour) + bytes(mask_stride * size)


def png_image(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUTPUT.ico")
    images = []
    for size in SIZES:
        rows = pixels(size)
        images.append(png_image(size, rows) if size >= 256 else bitmap_image(size, rows))
    directory = struct.pack("<HHH", 0, 1, len(SIZES))
    offset = len(directory) + 16 * len(SIZES)
    entries = b""
    for size, data in zip(SIZES, images):
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(sys.argv[1], "wb") as out:
        out.write(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
