#!/usr/bin/env python3
"""twilk.exe's resource script, compiled with MinGW's windres: a COFF object for the linker, and
a .res file whose resources are read back here: the icon's two images, its group, the version
record with its fixed numbers, its US English / Unicode strings and its translation, and the
application manifest, as it was configured beside the script.

Usage: windows_resource_test.py TWILK.RC TWILK.ICO WINDRES OBJDUMP CXX [unittest args]
"""
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RC = ICO = WINDRES = OBJDUMP = CXX = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EN_US = 0x0409


def windres(output_format, output):
    preprocessor = ["--preprocessor", CXX]
    for arg in ("-E", "-xc", "-DRC_INVOKED"):
        preprocessor += ["--preprocessor-arg", arg]
    subprocess.run([WINDRES, *preprocessor, "-i", RC, "-O", output_format, "-o", output],
                   check=True, capture_output=True, text=True)


def read_res(data):
    """The resources of a .res file as {(type, name, language): bytes}; ids are ints."""
    def name_or_id(pos):
        if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
        end = pos
        while struct.unpack_from("<H", data, end)[0] != 0:
            end += 2
        return data[pos:end].decode("utf-16-le"), end + 2

    resources, pos = {}, 0
    while pos < len(data):
        size, header_size = struct.unpack_from("<II", data, pos)
        kind, at = name_or_id(pos + 8)
        name, at = name_or_id(at)
        at = (at + 3) & ~3
        _, _, language = struct.unpack_from("<IHH", data, at)
        body = pos + header_size
        if size or kind != 0:  # the first entry of a .res file is an empty marker
            resources[(kind, name, language)] = data[body:body + size]
        pos = (body + size + 3) & ~3
    return resources


def read_version_node(data, pos=0):
    """One node of a VS_VERSIONINFO tree: (key, value bytes or text, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
    end_of_key = pos + 6
    while struct.unpack_from("<H", data, end_of_key)[0] != 0:
        end_of_key += 2
    key = data[pos + 6:end_of_key].decode("utf-16-le")
    at = (end_of_key + 2 + 3) & ~3
    if value_type == 1:  # text, value_length counted in characters with its terminator
        value = data[at:at + 2 * value_length].decode("utf-16-le").rstrip("\0")
        at += 2 * value_length
    else:
        value = data[at:at + value_length]
        at += value_length
    at = (at + 3) & ~3
    children, end = [], pos + length
    while at < end:
        child = read_version_node(data, at)
        children.append(child)
        at = (child[3] + 3) & ~3
    return key, value, children, end


class ResourceScriptTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.object = Path(cls.dir.name) / "twilk.res.o"
        windres("coff", cls.object)
        res = Path(cls.dir.name) / "twilk.res"
        windres("res", res)
        cls.resources = read_res(res.read_bytes())

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_compiles_to_a_coff_object_with_a_resource_section(self):
        headers = subprocess.run([OBJDUMP, "-h", self.object], check=True, capture_output=True, text=True).stdout
        self.assertIn("file format pe-i386", headers)
        self.assertIn(".rsrc", headers)

    def test_holds_the_two_icon_images_grouped_as_icon_1(self):
        ico = Path(ICO).read_bytes()
        _, _, count = struct.unpack_from("<HHH", ico, 0)
        images = []
        for i in range(count):
            width, height, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)
            images.append(((width, height), ico[offset:offset + size]))
        icons = {name: body for (kind, name, _), body in self.resources.items() if kind == RT_ICON}
        self.assertEqual(sorted(icons.values()), sorted(body for _, body in images))

        group = self.resources[(RT_GROUP_ICON, 1, EN_US)]
        _, _, entries = struct.unpack_from("<HHH", group, 0)
        grouped = []
        for i in range(entries):
            width, height, _, _, _, _, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            grouped.append(((width, height), icons[icon_id]))
        self.assertEqual(grouped, images)

    def test_version_record_names_twilk_1_00_in_us_english_unicode(self):
        self.assertEqual([key for key in self.resources if key[0] == RT_VERSION], [(RT_VERSION, 1, EN_US)])
        key, fixed, children, _ = read_version_node(self.resources[(RT_VERSION, 1, EN_US)])
        self.assertEqual(key, "VS_VERSION_INFO")

        (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, file_os, file_type, _, _, _) = \
            struct.unpack("<13I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        self.assertEqual((file_ms, file_ls, product_ms, product_ls), (0x00010000, 0, 0x00010000, 0), "1.0.0.0")
        self.assertEqual((flags, file_os, file_type), (0, 0x40004, 1), "a plain Windows NT application")

        blocks = {child[0]: child for child in children}
        self.assertEqual(sorted(blocks), ["StringFileInfo", "VarFileInfo"])
        tables = blocks["StringFileInfo"][2]
        self.assertEqual([table[0] for table in tables], ["040904B0"])
        strings = {entry[0]: entry[1] for entry in tables[0][2]}
        self.assertEqual(strings, {
            "FileDescription": "VESTRAN TWILK",
            "FileVersion": "1.00",
            "InternalName": "TWILK",
            "OriginalFilename": "twilk.exe",
            "ProductName": "TWILK",
            "ProductVersion": "1.00",
        })
        (translation,) = blocks["VarFileInfo"][2]
        self.assertEqual(translation[0], "Translation")
        self.assertEqual(struct.unpack("<HH", translation[1]), (EN_US, 1200))

    def test_application_manifest_is_resource_1_of_its_type_byte_for_byte(self):
        self.assertEqual([key[:2] for key in self.resources if key[0] == RT_MANIFEST], [(RT_MANIFEST, 1)])
        (body,) = [body for key, body in self.resources.items() if key[0] == RT_MANIFEST]
        self.assertEqual(body, (Path(RC).parent / "twilk.manifest").read_bytes())


if __name__ == "__main__":
    RC, ICO, WINDRES, OBJDUMP, CXX = sys.argv[1:6]
    del sys.argv[1:6]
    unittest.main(verbosity=2)
