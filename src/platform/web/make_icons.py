#!/usr/bin/env python3
"""The page's install icons: the largest image of the program's .ico, enlarged with nearest-neighbour
scaling (each pixel a block; no new colours) to each size asked for, as RGBA PNG files.

Usage: make_icons.py ICON.ico OUTPUT_DIR SIZE...     (writes OUTPUT_DIR/icon-SIZE.png)

Palette bitmaps of 1, 4 or 8 bits per pixel with their transparency masks are understood, as the
program's own decoder (src/forms/ico_decoder.*) understands them. Standard library only, so that
the build needs nothing more than Python.
"""

import os
import struct
import sys
import zlib


class BadIcon(Exception):
    pass


def images(data):
    """Every image of the .ico as (width, height, rows of (r, g, b, a)), top row first."""
    if len(data) < 6:
        raise BadIcon("too short for an icon directory")
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count == 0:
        raise BadIcon("not an icon file")
    found = []
    for index in range(count):
        entry = 6 + 16 * index
        if entry + 16 > len(data):
            raise BadIcon("the directory runs past the file")
        size, offset = struct.unpack_from("<II", data, entry + 8)
        if offset + size > len(data):
            raise BadIcon("image %d runs past the file" % index)
        found.append(bitmap(data[offset:offset + size]))
    return found


def bitmap(dib):
    if dib[:8] == b"\x89PNG\r\n\x1a\n":
        raise BadIcon("PNG images inside the icon are not understood")
    header, width, doubled, planes, bits, compression = struct.unpack_from("<IiiHHI", dib, 0)
    if header < 40 or width <= 0 or doubled <= 0 or doubled % 2 or planes != 1 or compression != 0:
        raise BadIcon("not an uncompressed bitmap")
    if bits not in (1, 4, 8):
        raise BadIcon("%d bits per pixel is not a palette image" % bits)
    height = doubled // 2  # the colour rows, then the mask's
    colours = struct.unpack_from("<I", dib, 32)[0] or (1 << bits)
    palette_at = header
    palette = [tuple(dib[palette_at + 4 * i:palette_at + 4 * i + 3][::-1]) for i in range(colours)]
    stride = ((width * bits + 31) // 32) * 4
    mask_stride = ((width + 31) // 32) * 4
    pixels_at = palette_at + 4 * colours
    mask_at = pixels_at + stride * height
    if mask_at + mask_stride * height > len(dib):
        raise BadIcon("the bitmap runs past its image")
    rows = []
    for y in range(height):
        row_at = pixels_at + (height - 1 - y) * stride  # bottom row first in the file
        masked_at = mask_at + (height - 1 - y) * mask_stride
        row = []
        for x in range(width):
            bit = x * bits
            index = (dib[row_at + bit // 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1)
            if index >= len(palette):
                raise BadIcon("a pixel outside the palette")
            transparent = (dib[masked_at + x // 8] >> (7 - x % 8)) & 1
            row.append((0, 0, 0, 0) if transparent else palette[index] + (255,))
        rows.append(row)
    return width, height, rows


def enlarged(image, side):
    """The image at side x side, each output pixel the source pixel it falls in."""
    width, height, rows = image
    return [[rows[y * height // side][x * width // side] for x in range(side)] for y in range(side)]


def png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    with open(argv[1], "rb") as icon:
        try:
            largest = max(images(icon.read()), key=lambda image: image[0] * image[1])
        except (BadIcon, struct.error) as error:
            sys.exit("make_icons.py: %s: %s" % (argv[1], error))
    for side in argv[3:]:
        with open(os.path.join(argv[2], "icon-%d.png" % int(side)), "wb") as out:
            out.write(png(enlarged(largest, int(side))))


if __name__ == "__main__":
    main(sys.argv)
