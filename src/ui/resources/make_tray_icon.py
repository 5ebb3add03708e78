#!/usr/bin/env python3
"""Draws the utility's icon (window and tray): a green disc with a white
arrow pointing down into a tray, 128 x 128 pixels, anti-aliased, written as
an RGBA PNG with nothing but the standard library.

    python3 make_tray_icon.py tray_icon.png
"""
import math
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4  # per axis, for the anti-aliasing


def inside_disc(x, y):
    c = SIZE / 2
    return (x - c) ** 2 + (y - c) ** 2 <= (SIZE / 2 - 3) ** 2


def inside_rim(x, y):
    c = SIZE / 2
    d = math.hypot(x - c, y - c)
    return SIZE / 2 - 8 <= d <= SIZE / 2 - 3


def inside_arrow(x, y):
    # Shaft, head and the tray under it.
    if 54 <= x <= 74 and 26 <= y <= 66:
        return True
    if 62 <= y <= 88 and abs(x - 64) <= (88 - y) * 1.15:
        return True
    if 92 <= y <= 100 and 34 <= x <= 94:
        return True
    if 80 <= y <= 100 and (34 <= x <= 42 or 86 <= x <= 94):
        return True
    return False


def pixel(px, py):
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES
            y = py + (sy + 0.5) / SAMPLES
            if not inside_disc(x, y):
                continue
            if inside_arrow(x, y):
                rgb = (255, 255, 255)
            elif inside_rim(x, y):
                rgb = (0, 90, 0)
            else:
                t = y / SIZE  # lighter at the top
                rgb = (int(40 + 40 * (1 - t)), int(150 + 60 * (1 - t)), int(40 + 40 * (1 - t)))
            acc[0] += rgb[0]
            acc[1] += rgb[1]
            acc[2] += rgb[2]
            acc[3] += 1
    n = SAMPLES * SAMPLES
    if acc[3] == 0:
        return (0, 0, 0, 0)
    return (int(acc[0] / acc[3]), int(acc[1] / acc[3]), int(acc[2] / acc[3]), int(255 * acc[3] / n))


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tray_icon.png"
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(out, "wb") as f:
        f.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
