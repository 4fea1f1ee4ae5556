#!/usr/bin/env python3
"""The page's maskable install icon: an install icon PNG (assets/icon-512.png) at half its
side, every second pixel of it (the icons are enlarged in whole blocks, so nothing is lost), in
the middle of a square of the window's yellow. A launcher may cut a maskable icon to a circle of
80 % of its side; half the side stays inside that circle with its corners.

Usage: make_maskable.py ICON.png OUTPUT.png BACKGROUND     (BACKGROUND as rrggbb)

Reads 8-bit RGB or RGBA PNG files without interlacing, as assets/make-icon.py writes them. Standard
library only.
"""

import struct
import sys
import zlib


def read_png(data):
    """(width, height, rows of (r, g, b, a)), top row first."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("make_maskable.py: not a PNG file")
    at, header, compressed = 8, None, b""
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("make_maskable.py: only 8-bit RGB or RGBA PNG files without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(compressed)
    stride = width * channels
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                nearest = min((abs(p - left), 0, left), (abs(p - up), 1, up), (abs(p - corner), 2, corner))[2]
                line[i] = (line[i] + nearest) & 0xff
        previous = bytes(line)
        rows.append([tuple(line[x * channels:x * channels + 3]) + ((line[x * channels + 3],) if channels == 4 else (255,))
                     for x in range(width)])
    return width, height, rows


def png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 4:
        sys.exit(__doc__)
    with open(argv[1], "rb") as source:
        width, height, rows = read_png(source.read())
    background = tuple(int(argv[3][i:i + 2], 16) for i in (0, 2, 4)) + (255,)
    side = max(width, height)
    out = [[background] * side for _ in range(side)]
    left, top = (side - width // 2) // 2, (side - height // 2) // 2
    for y in range(height // 2):
        for x in range(width // 2):
            pixel = rows[2 * y][2 * x]
            if pixel[3] >= 128:  # the icons are opaque or transparent, pixel by pixel
                out[top + y][left + x] = pixel[:3] + (255,)
    with open(argv[2], "wb") as target:
        target.write(png(out))


if __name__ == "__main__":
    main(sys.argv)
