#!/usr/bin/env python3
"""Writes a Windows icon file (.ico) from the 8-bit RGBA PNG of the tray
icon, with 16, 32 and 48 pixel images as 32-bit bitmaps (alpha and mask),
which every Windows version and Wine read without an image decoder.

    python3 make_ico.py tray_icon.png qx_update.ico
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "ui", "resources"))
from embed_icon import rgba_rows  # noqa: E402


def scaled(rows, width, height, size):
    """Box filter: each target pixel is the mean of the source pixels under it."""
    out = []
    for ty in range(size):
        y0, y1 = ty * height // size, max(ty * height // size + 1, (ty + 1) * height // size)
        row = bytearray()
        for tx in range(size):
            x0, x1 = tx * width // size, max(tx * width // size + 1, (tx + 1) * width // size)
            acc = [0, 0, 0, 0]
            n = 0
            for y in range(y0, y1):
                src = rows[y]
                for x in range(x0, x1):
                    r, g, b, a = src[4 * x:4 * x + 4]
                    # Colours weighted by their alpha, so transparent edges
                    # do not darken the outline.
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
                    n += 1
            alpha = acc[3] // n
            if acc[3]:
                row += bytes((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], alpha))
            else:
                row += bytes(4)
        out.append(row)
    return out


def bitmap(rows, size):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for x in range(size):
            r, g, b, a = row[4 * x:4 * x + 4]
            pixels += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(size):
            if row[4 * x + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + mask


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        width, height, rows = rgba_rows(f.read())
    images = [bitmap(scaled(rows, width, height, s), s) for s in (16, 32, 48)]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for s, img in zip((16, 32, 48), images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    for img in images:
        out += img
    with open(target, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
