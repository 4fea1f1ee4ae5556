#!/usr/bin/env python3
"""twilk-render --animate: the frames it writes, decoded by libwebp (webp_frames), against the
run's trace and picture; --every's choice of frames and their timing; the progress bar; and bad
arguments.

Usage: animation_test.py PATH/TO/twilk-render PATH/TO/webp_frames [unittest args]
"""
import json
import os
import pty
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
TESTS = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(TESTS / "cli"))  # the command-line tests' helpers
from twilk_tests.facts import DARK_BLUE, WIDTH, run_cycles  # noqa: E402
from render_cli_test import read_png, rgb_of  # noqa: E402

RENDER = WEBP_FRAMES = None

# At 80x80 every ring of the run is on the surface, so every cycle changes the picture: the
# encoder merges frames that do not change, which would hide a wrong frame count.
SIZE, CYCLES, CLOCK = "80x80", run_cycles(80), "3600"
# A run at the window's size plays in ten seconds.
MS_PER_CYCLE = 10000 / run_cycles(WIDTH)
FINAL_HOLD_MS = 1000


def run(*args, check=True, **kwargs):
    result = subprocess.run([RENDER, *args], capture_output=True, text=True, timeout=300, **kwargs)
    if check and result.returncode != 0:
        raise AssertionError(f"twilk-render {' '.join(args)} failed ({result.returncode}): {result.stderr}")
    return result


def decode(webp, frames_dir):
    """([frame end times in ms], [frames as rows of (r, g, b)]) of an 80x80 WebP. One frame makes a
    still picture, which has an end time of 0 and plays once; more make an endless animation."""
    frames_dir.mkdir()
    out = subprocess.run([WEBP_FRAMES, webp, frames_dir], capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    _, width, height, _, loop, _, count = lines[0].split()
    assert (int(width), int(height), int(loop)) == (80, 80, 1 if count == "1" else 0), lines[0]
    ends = [int(line.split()[3]) for line in lines[1:]]
    assert len(ends) == int(count)
    frames = []
    for k in range(1, len(ends) + 1):
        data = (frames_dir / f"frame-{k:03d}.ppm").read_bytes()
        pixels = data[len(b"P6\n80 80\n255\n"):]
        frames.append([[tuple(pixels[3 * (80 * y + x):3 * (80 * y + x) + 3]) for x in range(80)] for y in range(80)])
    return ends, frames


def expected_ends(cycles):
    """When each frame stops being shown: at the next chosen cycle, the last one a hold later."""
    if len(cycles) == 1:
        return [0]
    start = [round((c - cycles[0]) * MS_PER_CYCLE) for c in cycles]
    return start[1:] + [start[-1] + FINAL_HOLD_MS]


class EveryCycleTest(unittest.TestCase):
    """A lossless run with a frame per cycle, checked against its trace and its final picture."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        scratch = Path(cls.dir.name)
        cls.summary = run("--size", SIZE, "--clock", CLOCK, "--trace", str(scratch / "run.jsonl"),
                          "--out", str(scratch / "run.png"), "--animate", str(scratch / "run.webp"),
                          "--lossless").stdout
        cls.lines = [json.loads(line) for line in (scratch / "run.jsonl").read_text().splitlines()]
        cls.ends, cls.frames = decode(scratch / "run.webp", scratch / "frames")
        cls.png = read_png(scratch / "run.png")[2]

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_a_frame_per_cycle_timed_so_that_331_cycles_play_in_ten_seconds(self):
        self.assertIn(f"cycles={CYCLES} ", self.summary)
        self.assertEqual(self.ends, expected_ends(list(range(1, CYCLES + 1))))

    def test_frame_k_shows_rings_1_to_k_and_no_later_one(self):
        circles = [line for line in self.lines if line["op"] == "circle"]
        # The clock stands still, so every ring has the same centre and its top pixel is its own.
        cx, cy = int(circles[0]["cx"] // 1), int(circles[0]["cy"] // 1)
        tops = [(cy - c["radius"], c["colour"]) for c in circles if c["radius"] <= cy]
        self.assertGreater(len(tops), 15)
        for k, frame in enumerate(self.frames, start=1):
            for j, (y, colour) in enumerate(tops, start=1):
                with self.subTest(frame=k, ring=j):
                    if j <= k:
                        self.assertEqual(frame[y][cx], rgb_of(colour))
                    elif k > 1:
                        self.assertEqual(frame[y][cx], self.frames[0][y][cx], "a later ring is drawn already")

    def test_a_cycles_frame_has_its_texts(self):
        # Cycle 1 prints row 1 from the centre, in dark blue, before its frame is taken.
        first = next(line for line in self.lines if line["op"] == "text")
        self.assertEqual(first["cycle"], 1)
        row = int(first["y"] // 1) + self.lines[0]["line_height"] // 2
        self.assertIn(DARK_BLUE, self.frames[0][row][int(first["x"] // 1):])

    def test_frames_differ_and_the_last_is_the_picture_after_the_run(self):
        for k in range(1, len(self.frames)):
            with self.subTest(frame=k + 1):
                self.assertNotEqual(self.frames[k], self.frames[k - 1])
        self.assertEqual(self.frames[-1], self.png)


class ChoiceOfFramesTest(unittest.TestCase):
    def test_every_nth_cycle_and_the_last(self):
        with tempfile.TemporaryDirectory() as scratch:
            scratch = Path(scratch)
            run("--size", SIZE, "--clock", CLOCK, "--animate", str(scratch / "all.webp"), "--lossless")
            _, all_frames = decode(scratch / "all.webp", scratch / "all")
            cases = [
                (4, [4, 8, 12, 16, 20, 24, 27]),
                (9, [9, 18, 27]),
                (27, [27]),
                (1000, [27]),
            ]
            for every, cycles in cases:
                with self.subTest(every=every):
                    webp = scratch / f"every-{every}.webp"
                    run("--size", SIZE, "--clock", CLOCK, "--animate", str(webp), "--every", str(every), "--lossless")
                    ends, frames = decode(webp, scratch / f"every-{every}")
                    self.assertEqual(ends, expected_ends(cycles))
                    self.assertEqual(frames, [all_frames[c - 1] for c in cycles])

    def test_lossy_frames_stay_close_to_the_run(self):
        with tempfile.TemporaryDirectory() as scratch:
            scratch = Path(scratch)
            run("--size", SIZE, "--clock", CLOCK, "--animate", str(scratch / "run.webp"), "--quality", "60",
                "--out", str(scratch / "run.png"))
            ends, frames = decode(scratch / "run.webp", scratch / "frames")
            self.assertEqual(len(frames), CYCLES)
            self.assertEqual(ends[-1], expected_ends(list(range(1, CYCLES + 1)))[-1])
            png = read_png(scratch / "run.png")[2]
            error = sum(abs(a - b) for row, png_row in zip(frames[-1], png) for p, q in zip(row, png_row)
                        for a, b in zip(p, q)) / (80 * 80 * 3)
            self.assertLess(error, 8)


class ProgressTest(unittest.TestCase):
    def test_bar_on_a_terminal_only(self):
        with tempfile.TemporaryDirectory() as scratch:
            webp = str(Path(scratch) / "run.webp")
            piped = run("--size", SIZE, "--clock", CLOCK, "--animate", webp)
            self.assertEqual(piped.stderr, "")

            controller, terminal = pty.openpty()
            try:
                result = subprocess.run([RENDER, "--size", SIZE, "--clock", CLOCK, "--animate", webp],
                                        stdout=subprocess.PIPE, stderr=terminal, timeout=300)
                os.close(terminal)
                terminal = None
                shown = b""
                while True:
                    try:
                        chunk = os.read(controller, 65536)
                    except OSError:  # the terminal's other end is closed: all read
                        break
                    if not chunk:
                        break
                    shown += chunk
            finally:
                if terminal is not None:
                    os.close(terminal)
                os.close(controller)
            self.assertEqual(result.returncode, 0)
            self.assertIn(b"1/27 cycles", shown)
            self.assertTrue(shown.rstrip(b"\r\n").endswith(b"] 27/27 cycles"), shown[-80:])
            self.assertTrue(shown.endswith(b"\n"))


class ArgumentsTest(unittest.TestCase):
    def test_bad_arguments_exit_2_and_write_nothing(self):
        with tempfile.TemporaryDirectory() as scratch:
            webp = str(Path(scratch) / "run.webp")
            cases = [
                ["--animate", webp, "--every", "0"],
                ["--animate", webp, "--every", "-3"],
                ["--animate", webp, "--every", "2.5"],
                ["--animate", webp, "--every", "x"],
                ["--animate", webp, "--every"],
                ["--animate", str(Path(scratch) / "run.gif")],
                ["--animate", str(Path(scratch) / "run.png")],
                ["--animate", ".webp"],
                ["--animate", webp, "--quality", "101"],
                ["--animate", webp, "--quality", "-1"],
                ["--animate", webp, "--quality", "60", "--lossless"],
                ["--every", "2"],
                ["--lossless"],
                ["--quality", "50"],
            ]
            for args in cases:
                with self.subTest(args=args):
                    result = run("--size", "8x8", "--clock", "0", *args, check=False)
                    self.assertEqual(result.returncode, 2)
                    self.assertIn("twilk-render:", result.stderr)
                    self.assertIn("usage:", result.stderr)
                    self.assertEqual(result.stdout, "")
                    self.assertEqual(list(Path(scratch).iterdir()), [])

    def test_animations_that_cannot_be_made_fail_clearly(self):
        cases = [
            (["--size", "8x8", "--animate", "/nonexistent/dir/run.webp"], "/nonexistent/dir/run.webp"),
            (["--size", "0x0", "--animate", "run.webp"], "1 to 16383 pixels a side, not 0x0"),
            (["--size", "16384x1", "--animate", "run.webp"], "not 16384x1"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            for args, message in cases:
                with self.subTest(args=args):
                    result = run("--clock", "0", *args, check=False, cwd=scratch)
                    self.assertEqual(result.returncode, 1)
                    self.assertIn(message, result.stderr)
                    self.assertEqual(list(Path(scratch).iterdir()), [])

    def test_version(self):
        result = run("--version")
        self.assertEqual((result.stdout, result.stderr), ("TWILK 1.00\n", ""))


if __name__ == "__main__":
    RENDER, WEBP_FRAMES = (str(Path(arg).resolve()) for arg in sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
