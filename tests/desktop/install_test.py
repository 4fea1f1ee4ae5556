#!/usr/bin/env python3
"""`cmake --install` into a staging folder: what lands where, what the desktop validators say
about it, and that the staged programs run.

Usage: install_test.py CMAKE BUILD_DIR APP_ID MODULE_DIR DESKTOP_FILE_VALIDATE APPSTREAMCLI [unittest args]
"""
import configparser
import gzip
import os
import socket
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

CMAKE = BUILD = APP_ID = MODULE_DIR = DESKTOP_FILE_VALIDATE = APPSTREAMCLI = None
VERSION_LINE = "TWILK 1.00"


def png_header(path):
    """(width, height, bit depth, colour type) of a PNG file."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", path
    return struct.unpack(">IIBB", data[16:26])


class StagedInstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.stage = Path(cls.dir.name)
        subprocess.run([CMAKE, "--install", BUILD, "--prefix", cls.stage], check=True, capture_output=True)
        cls.files = sorted(str(p.relative_to(cls.stage)) for p in cls.stage.rglob("*") if not p.is_dir())
        print("installed:", *cls.files, sep="\n  ", file=sys.stderr)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_every_file_goes_where_desktops_look_for_it(self):
        self.assertEqual(self.files, sorted([
            "bin/twilk",
            "bin/twilk-render",
            f"{MODULE_DIR}/twilk-wayland.so",
            f"share/applications/{APP_ID}.desktop",
            f"share/metainfo/{APP_ID}.metainfo.xml",
            f"share/icons/hicolor/16x16/apps/{APP_ID}.png",
            f"share/icons/hicolor/32x32/apps/{APP_ID}.png",
            "share/man/man6/twilk.6.gz",
            "share/man/man6/twilk-render.6.gz",
            "share/doc/twilk/copyright",
            "share/doc/twilk/changelog.gz",
            "share/lintian/overrides/twilk",
        ]))

    def test_validators_accept_the_desktop_entry_and_the_metadata(self):
        checks = [
            [DESKTOP_FILE_VALIDATE, self.stage / f"share/applications/{APP_ID}.desktop"],
            [APPSTREAMCLI, "validate", "--no-net", "--no-color", self.stage / f"share/metainfo/{APP_ID}.metainfo.xml"],
        ]
        for command in checks:
            with self.subTest(command=Path(command[0]).name):
                result = subprocess.run(command, capture_output=True, text=True)
                print(result.stdout + result.stderr, file=sys.stderr)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_icons_are_the_two_images_of_the_ico_at_their_sizes(self):
        for side in (16, 32):
            with self.subTest(side=side):
                width, height, depth, colour_type = png_header(
                    self.stage / f"share/icons/hicolor/{side}x{side}/apps/{APP_ID}.png")
                self.assertEqual((width, height), (side, side))
                self.assertEqual((depth, colour_type), (8, 6), "8-bit RGBA, for the transparent corners")

    def test_entry_metadata_and_programs_name_each_other(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.stage / f"share/applications/{APP_ID}.desktop")
        desktop = entry["Desktop Entry"]
        self.assertEqual(desktop["Name"], "VESTRAN TWILK")
        self.assertEqual(desktop["Icon"], APP_ID)
        # The class the program's windows carry (WM_CLASS), which docks match to the entry.
        self.assertEqual(desktop["StartupWMClass"], APP_ID)
        self.assertTrue((self.stage / "bin" / desktop["Exec"]).is_file())

        component = ET.parse(self.stage / f"share/metainfo/{APP_ID}.metainfo.xml").getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(component.find("releases/release").get("version"), VERSION_LINE.split()[1])
        self.assertEqual(sorted(b.text for b in component.findall("provides/binary")), ["twilk", "twilk-render"])
        description = " ".join("".join(component.find("description").itertext()).split())
        for credit in ("Aitzol Berasategi", "CC BY 4.0", "cropped and resized"):
            self.assertIn(credit, description)

    def test_staged_programs_print_their_version(self):
        for program in ("twilk", "twilk-render"):
            with self.subTest(program=program):
                result = subprocess.run([self.stage / "bin" / program, "--version"], capture_output=True, text=True,
                                        timeout=60)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, VERSION_LINE + "\n", ""))

    def test_staged_twilk_finds_its_wayland_port(self):
        # A compositor's socket that nothing listens on, and no X display: the Wayland port itself,
        # loaded from where it was staged, says that the compositor does not answer.
        with tempfile.TemporaryDirectory() as runtime, socket.socket(socket.AF_UNIX) as compositor:
            compositor.bind(f"{runtime}/wayland-0")
            env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_SOCKET")}
            result = subprocess.run([self.stage / "bin/twilk"], env={**env, "XDG_RUNTIME_DIR": runtime,
                                    "WAYLAND_DISPLAY": "wayland-0"}, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Cannot connect to the Wayland compositor 'wayland-0': Connection refused", result.stderr)

    def test_twilk_refuses_other_arguments_with_one_line_of_usage(self):
        # Without the refusal twilk would open its window and wait: hence the time limit.
        for args in (["--help"], ["-v"], ["--version", "extra"], ["file.txt"]):
            with self.subTest(args=args):
                result = subprocess.run([self.stage / "bin/twilk", *args], capture_output=True, text=True, timeout=60)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertRegex(result.stderr, r"\Atwilk: [^\n]*usage: twilk \[--version\]\n\Z")

    def test_manual_pages_and_changelog_carry_the_version(self):
        for page in ("share/man/man6/twilk.6.gz", "share/man/man6/twilk-render.6.gz"):
            with self.subTest(page=page):
                self.assertIn(f'"{VERSION_LINE}"', gzip.decompress((self.stage / page).read_bytes()).decode())
        changelog = gzip.decompress((self.stage / "share/doc/twilk/changelog.gz").read_bytes()).decode()
        self.assertTrue(changelog.startswith(f"twilk ({VERSION_LINE.split()[1]}) "), changelog)


if __name__ == "__main__":
    CMAKE, BUILD, APP_ID, MODULE_DIR, DESKTOP_FILE_VALIDATE, APPSTREAMCLI = sys.argv[1:7]
    del sys.argv[1:7]
    unittest.main(verbosity=2)
