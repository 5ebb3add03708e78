#!/usr/bin/env python3
"""Writes the pixels of an 8-bit RGBA PNG (as make_tray_icon.py draws it) as
a C++ array, so that the icon is made at start without an image decoder:
reading a PNG through Qt first scans and opens every image-format plugin.

    python3 embed_icon.py tray_icon.png tray_icon_pixels.cpp
"""
import struct
import sys
import zlib


def rgba_rows(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG file")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 6, 0):
                raise SystemExit("only 8-bit RGBA PNG without interlace is read")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
            elif kind != 0:
                raise SystemExit("unknown PNG filter %d" % kind)
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def main():
    source, out = sys.argv[1], sys.argv[2]
    with open(source, "rb") as f:
        width, height, rows = rgba_rows(f.read())
    pixels = b"".join(rows)
    lines = [", ".join(str(v) for v in pixels[i:i + 24]) for i in range(0, len(pixels), 24)]
    with open(out, "w") as f:
        f.write("// Made by src/ui/resources/embed_icon.py from tray_icon.png.\n")
        f.write('#include "ui/app_icon.h"\n\n')
        f.write("namespace qx::ui {\n\n")
        f.write("const int kAppIconWidth = %d;\nconst int kAppIconHeight = %d;\n" % (width, height))
        f.write("// RGBA, row by row.\nconst unsigned char kAppIconPixels[] = {\n")
        f.write(",\n".join("    " + line for line in lines))
        f.write("};\n\n}  // namespace qx::ui\n")


if __name__ == "__main__":
    main()
