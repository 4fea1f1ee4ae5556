#!/usr/bin/env python3
"""Makes assets/twilk.ico, the program's icon, and the web page's install icons.

A small sun inside concentric coloured rings on a dark round plate, with
transparent corners. The .ico holds two 16-colour images, 32 x 32 and 16 x 16,
each drawn for its own size (not a scaled copy), in the standard 16-colour VGA
palette, each with its 1-bit AND mask: 1,078 bytes in all. The install icons,
icon-192.png and icon-512.png, are the 32 x 32 image enlarged pixel by pixel
(each a block; no new colours), as RGBA PNG files.

Usage: python3 assets/make-icon.py [OUTPUT_DIR]   (default: the folder of this script)

Standard library only.
"""

import math
import pathlib
import struct
import sys
import zlib

# The standard 16-colour VGA palette, as (red, green, blue), in Windows order.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 black
    (0x80, 0x00, 0x00),  # 1 maroon
    (0x00, 0x80, 0x00),  # 2 green
    (0x80, 0x80, 0x00),  # 3 olive
    (0x00, 0x00, 0x80),  # 4 navy
    (0x80, 0x00, 0x80),  # 5 purple
    (0x00, 0x80, 0x80),  # 6 teal
    (0xC0, 0xC0, 0xC0),  # 7 silver
    (0x80, 0x80, 0x80),  # 8 grey
    (0xFF, 0x00, 0x00),  # 9 red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 fuchsia
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)

# The darker colour a bright one fades to where it only partly covers a pixel.
DIMMED = {RED: MAROON, LIME: GREEN, YELLOW: OLIVE, BLUE: NAVY,
          FUCHSIA: PURPLE, AQUA: TEAL, WHITE: SILVER, SILVER: GREY}

TRANSPARENT = None


def ring_layers(plate, bands, soften):
    """A drawing made of circles around the centre.

    plate: radius of the dark plate (outside it: transparent).
    bands: (inner radius, outer radius, colour), drawn over the plate.
    soften: whether pixels a band only partly covers take its dimmed colour.
    """
    def colour_at(d):
        if d >= plate:
            return TRANSPARENT
        for inner, outer, colour in bands:
            if inner <= d < outer:
                return colour
        return NAVY
    colour_at.soften = soften
    return colour_at


# Each size has its own drawing: radii in pixels from the centre.
DRAWINGS = {
    32: ring_layers(15.6, [
        (0.0, 1.8, WHITE),      # the sun: white-hot core ...
        (1.8, 4.4, YELLOW),     # ... and its yellow disc
        (6.5, 8.0, RED),
        (10.0, 11.5, FUCHSIA),
        (13.5, 15.0, AQUA),     # the plate shows as a dark edge beyond it
    ], soften=True),
    16: ring_layers(8.0, [
        (0.0, 1.5, WHITE),
        (1.5, 2.6, YELLOW),     # the sun
        (3.6, 4.6, RED),
        (5.6, 6.6, AQUA),
        (7.3, 8.0, BLUE),       # the rim
    ], soften=False),
}

SUPERSAMPLE = 4  # samples per pixel along each axis


def render(size):
    """Returns size x size palette indices (None = transparent), top row first."""
    colour_at = DRAWINGS[size]
    centre = size / 2.0
    n = SUPERSAMPLE
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            counts = {}
            for sy in range(n):
                for sx in range(n):
                    px = x + (sx + 0.5) / n - centre
                    py = y + (sy + 0.5) / n - centre
                    c = colour_at(math.hypot(px, py))
                    counts[c] = counts.get(c, 0) + 1
            total = n * n
            if counts.get(TRANSPARENT, 0) * 2 > total:
                row.append(TRANSPARENT)
                continue
            # The band covering most of the pixel wins over the plate; it is
            # dimmed when it covers less than half of the pixel and left out
            # when it covers less than a fifth.
            bright = [(k, v) for k, v in counts.items() if k not in (TRANSPARENT, NAVY)]
            if not bright:
                row.append(NAVY)
                continue
            colour, cover = max(bright, key=lambda kv: kv[1])
            if cover * 2 >= total:
                row.append(colour)
            elif colour_at.soften and cover * 5 >= total:
                row.append(DIMMED.get(colour, colour))
            else:
                row.append(NAVY)
        rows.append(row)
    return rows


def row_bytes(bits_per_row):
    """Bytes in one bitmap row, padded to a multiple of 4."""
    return (bits_per_row + 31) // 32 * 4


def icon_image(pixels):
    """BITMAPINFOHEADER + palette + 4-bit XOR bitmap + 1-bit AND mask."""
    size = len(pixels)
    xor_stride = row_bytes(size * 4)
    and_stride = row_bytes(size)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(pixels):  # bitmaps are stored bottom row first
        line = bytearray(xor_stride)
        bits = bytearray(and_stride)
        for x, c in enumerate(row):
            if c is TRANSPARENT:
                c = BLACK  # black under a set mask bit leaves the screen as it is
                bits[x // 8] |= 0x80 >> (x % 8)
            line[x // 2] |= c << (4 if x % 2 == 0 else 0)
        xor += line
        mask += bits
    header = struct.pack(
        "<IiiHHIIiiII",
        40,                     # biSize
        size,                   # biWidth
        2 * size,               # biHeight: XOR bitmap and AND mask together
        1,                      # biPlanes
        4,                      # biBitCount
        0,                      # biCompression: BI_RGB
        len(xor) + len(mask),   # biSizeImage
        0, 0,                   # biXPelsPerMeter, biYPelsPerMeter
        0,                      # biClrUsed: 0 = all 16
        0,                      # biClrImportant
    )
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico(sizes):
    images = [(size, icon_image(render(size))) for size in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))  # reserved, type 1 = icon, count
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack(
            "<BBBBHHII",
            size % 256, size % 256,  # width, height (0 would mean 256)
            16,                      # colours in the palette
            0,                       # reserved
            1,                       # colour planes
            4,                       # bits per pixel
            len(data),
            offset,
        )
        offset += len(data)
    for _, data in images:
        out += data
    return bytes(out)


# The sizes of the web page's install icons, and the image they are enlarged from.
INSTALL_ICON_SIDES = (192, 512)
INSTALL_ICON_SOURCE = 32


def enlarged_rgba(pixels, side):
    """The drawing at side x side, each output pixel the one it falls in, as rows of RGBA."""
    size = len(pixels)
    def rgba(c):
        return (0, 0, 0, 0) if c is TRANSPARENT else PALETTE[c] + (255,)
    return [[rgba(pixels[y * size // side][x * size // side]) for x in range(side)] for y in range(side)]


def png(rows):
    """An 8-bit RGBA PNG file of the rows; no time or text chunks, so that a drawing gives the same bytes."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) > 2:
        sys.exit(f"usage: {argv[0]} [OUTPUT_DIR]")
    folder = pathlib.Path(argv[1]) if len(argv) == 2 else pathlib.Path(__file__).resolve().parent
    data = ico([32, 16])
    if len(data) != 1078:
        sys.exit(f"icon came out as {len(data)} bytes, expected 1078")
    files = {"twilk.ico": data}
    drawing = render(INSTALL_ICON_SOURCE)
    for side in INSTALL_ICON_SIDES:
        files[f"icon-{side}.png"] = png(enlarged_rgba(drawing, side))
    for name, content in files.items():
        (folder / name).write_bytes(content)
        print(f"wrote {folder / name} ({len(content)} bytes)")


if __name__ == "__main__":
    main(sys.argv)
