"""Images the tests read back and compare: RGB pixels, row by row.

Standard library only; ImageMagick's convert writes and decodes files.
"""

import subprocess

from twilk_tests.waiting import check


class Image:
    """RGB pixels, row by row: a screenshot of a window, a page's canvas read back, a decoded file."""

    def __init__(self, width, height, rgb):
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.rgb[at:at + 3])

    def where(self, test):
        """The points whose pixel passes `test`."""
        return [(x, y) for y in range(self.height) for x in range(self.width) if test(self.pixel(x, y))]

    @classmethod
    def from_rgba(cls, width, height, rgba):
        rgb = bytearray(width * height * 3)
        rgb[0::3] = rgba[0::4]
        rgb[1::3] = rgba[1::4]
        rgb[2::3] = rgba[2::4]
        return cls(width, height, bytes(rgb))

    def shrunk(self, scale):
        """This image with each `scale` x `scale` block of it as one pixel (the block's top-left),
        and the blocks, as (column, row) of blocks, that are not all of one colour. A part of a block
        at the right or bottom edge is left out."""
        width, height, stride = self.width // scale, self.height // scale, self.width * 3
        rgb = bytearray(width * height * 3)
        mixed = []
        for row in range(height):
            lines = [self.rgb[(row * scale + i) * stride:(row * scale + i) * stride + width * scale * 3]
                     for i in range(scale)]
            first = lines[0]
            for channel in range(3):
                rgb[row * width * 3 + channel:(row + 1) * width * 3:3] = first[channel::scale * 3]
            uniform = all(line == first for line in lines) and all(
                first[j * 3 + c::scale * 3] == first[c::scale * 3] for j in range(1, scale) for c in range(3))
            if not uniform:
                block = lambda column: {line[(column * scale + j) * 3:(column * scale + j) * 3 + 3]
                                        for line in lines for j in range(scale)}
                mixed += [(column, row) for column in range(width) if len(block(column)) > 1]
        return Image(width, height, bytes(rgb)), mixed

    def write_png(self, path):
        header = f"P6\n{self.width} {self.height}\n255\n".encode()
        subprocess.run(["convert", "ppm:-", path], input=header + bytes(self.rgb), check=True)


def read_ppm(data):
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    check(fields[0] == b"P6" and fields[3] == b"255", "convert did not give an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, data[at + 1:at + 1 + width * height * 3])


def decode_with_imagemagick(path):
    return read_ppm(subprocess.run(["convert", path, "ppm:-"], capture_output=True, check=True).stdout)
