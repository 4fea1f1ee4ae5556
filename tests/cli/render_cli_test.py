#!/usr/bin/env python3
"""twilk-render end to end: the summary line, the trace against the animation's rules, the
picture it writes, and its handling of bad arguments.

Usage: render_cli_test.py PATH/TO/twilk-render [unittest args]
"""
import hashlib
import json
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
from twilk_tests.facts import DARK_BLUE, HEIGHT, WIDTH, run_cycles, run_reach

RENDER = None

# The schedule as the program must print it: divisor, text, ending.
SCHEDULE = [
    (40, "VESTRAN!", "EndsLine"),
    (45, " " * 11 + "JEHOVAH", "Continues"),
    (50, " " * 32 + "VESTRAN!", "EndsLine"),
    (24, "Hallejulah!", "EndsLine"),
    (28, "JEHOVAH!", "EndsLine"),
    (37, " " * 26 + "LORD!" + " " * 42 + "LORD GOD ABOVE!", "EndsLine"),
    (41, " " * 50 + "HOLY! HOLY! HOLY!", "EndsLine"),
]
PAUSE_RESEEDS = 199_999


def run(*args, check=True):
    result = subprocess.run([RENDER, *args], capture_output=True, text=True, timeout=300)
    if check and result.returncode != 0:
        raise AssertionError(f"twilk-render {' '.join(args)} failed ({result.returncode}): {result.stderr}")
    return result


def read_png(path):
    """Decodes an 8-bit RGB or RGBA, non-interlaced PNG into rows of (r, g, b)."""
    data = Path(path).read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    assert depth == 8 and colour_type in (2, 6) and interlace == 0, header
    channels = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def rgb_of(colour):
    """A 0x00BBGGRR colour as (r, g, b)."""
    return (colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF)


class TraceTest(unittest.TestCase):
    """A run at the window's size with a fixed clock, checked line by line."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        trace, png = Path(cls.dir.name) / "run.jsonl", Path(cls.dir.name) / "run.png"
        cls.summary = run("--clock", "45296.5", "--trace", str(trace), "--out", str(png)).stdout
        cls.lines = [json.loads(line) for line in trace.read_text().splitlines()]
        cls.png = png

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_summary_counts_the_cycles_and_every_reseed(self):
        self.assertEqual(self.summary, "cycles=331 reseeds=66199670 last_radius=662\n")

    def test_circles_grow_by_two_around_the_middle_sampling_from_the_left_edge(self):
        head, circles = self.lines[0], [l for l in self.lines if l["op"] == "circle"]
        self.assertEqual(head["op"], "run")
        self.assertEqual((head["width"], head["height"]), (WIDTH, HEIGHT))
        self.assertGreater(head["line_height"], 0)
        self.assertEqual(len(circles), run_cycles(WIDTH))
        for k, circle in enumerate(circles, start=1):
            with self.subTest(cycle=k):
                self.assertEqual(circle["cycle"], k)
                self.assertEqual(circle["radius"], 2 * k)
                self.assertLess(abs(circle["cx"] - WIDTH / 2), 1)
                self.assertLess(abs(circle["cy"] - HEIGHT / 2), 1)
                self.assertEqual(circle["sample_x"], 2 * k + 4)
                # The sample row is the centre before its offset, which is below one unit.
                self.assertTrue(0 <= circle["sample_y"] - circle["cy"] < 1)
                self.assertEqual(circle["reseeds"], 1 + (k - 1) * PAUSE_RESEEDS)
        self.assertGreater(circles[-1]["radius"], run_reach(WIDTH))
        self.assertLessEqual(circles[-2]["radius"], run_reach(WIDTH))

    def test_texts_follow_the_schedule_and_the_print_rules(self):
        line_height = self.lines[0]["line_height"]
        texts_by_cycle = {}
        for line in self.lines:
            if line["op"] == "text":
                texts_by_cycle.setdefault(line["cycle"], []).append(line)
        for circle in (l for l in self.lines if l["op"] == "circle"):
            radius, cycle = circle["radius"], circle["cycle"]
            expected_rows = [i + 1 for i, (divisor, _, _) in enumerate(SCHEDULE) if radius % divisor < 3]
            printed = texts_by_cycle.get(cycle, [])
            with self.subTest(radius=radius):
                self.assertEqual([t["row"] for t in printed], expected_rows)
                x, y = circle["cx"], circle["cy"]
                for text in printed:
                    _, words, ending = SCHEDULE[text["row"] - 1]
                    self.assertEqual((text["text"], text["ending"]), (words, ending))
                    self.assertAlmostEqual(text["x"], x, places=3)
                    self.assertAlmostEqual(text["y"], y, places=3)
                    x, y = (0, y + line_height) if ending == "EndsLine" else (x + text["width"], y)

    def test_first_cycle_prints_six_lines(self):
        first = [l for l in self.lines if l["op"] == "text" and l["cycle"] == 1]
        self.assertEqual(len(first), 7)
        self.assertEqual(len({t["y"] for t in first}), 6)

    def test_picture_shows_each_ring_in_its_sampled_colour(self):
        width, height, rows = read_png(self.png)
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        circles = [l for l in self.lines if l["op"] == "circle"]
        # The clock stood still, so every ring has the same centre; the top of each ring is a pixel
        # no other ring and no text touches.
        cx, cy = int(circles[0]["cx"] // 1), int(circles[0]["cy"] // 1)
        checked = 0
        for circle in circles:
            radius = circle["radius"]
            if radius > cy or circle["colour"] == -1:
                continue
            self.assertEqual(rows[cy - radius][cx], rgb_of(circle["colour"]), f"radius {radius}")
            checked += 1
        self.assertGreater(checked, 150)
        # Row 1's text is drawn from the centre in dark blue.
        self.assertIn(DARK_BLUE, rows[cy + line_middle(self.lines)][cx:cx + 100])


def line_middle(lines):
    return lines[0]["line_height"] // 2


class SizesTest(unittest.TestCase):
    def test_summaries_for_sizes(self):
        cases = [
            (["--size", "15240x10"], "cycles=4954 reseeds=990795047 last_radius=9908"),
            (["--size", "3x741"], "cycles=1 reseeds=200000 last_radius=2"),
            (["--size", "0x0"], "cycles=1 reseeds=200000 last_radius=2"),
            (["--size", "1016x0"], "cycles=331 reseeds=66199670 last_radius=662"),
            (["--size", "40x1"], "cycles=14 reseeds=2799987 last_radius=28"),
        ]
        for args, summary in cases:
            with self.subTest(args=args):
                self.assertEqual(run(*args, "--clock", "0").stdout.strip(), summary)

    def test_narrow_surface_prints_all_rows_as_six_lines(self):
        with tempfile.TemporaryDirectory() as scratch:
            trace = Path(scratch) / "t.jsonl"
            run("--size", "3x741", "--clock", "1", "--trace", str(trace))
            texts = [json.loads(l) for l in trace.read_text().splitlines() if '"text"' in l]
            self.assertEqual([t["row"] for t in texts], list(range(1, 8)))
            self.assertEqual(len({t["y"] for t in texts}), 6)

    def test_fixed_clock_replays_the_run_and_the_real_clock_varies_it(self):
        with tempfile.TemporaryDirectory() as scratch:
            traces = []
            for i, clock in enumerate([["--clock", "3600.25"], ["--clock", "3600.25"], []]):
                path = Path(scratch) / f"{i}.jsonl"
                run("--size", "60x40", *clock, "--trace", str(path))
                traces.append(path.read_text())
            self.assertEqual(traces[0], traces[1])
            self.assertNotEqual(traces[0], traces[2])

    def test_fixed_clock_runs_draw_what_they_always_drew(self):
        # Digests of traces written before the random source put off its arithmetic until a value
        # is drawn: every centre, offset and sample after a reseed must stay as it was.
        cases = [
            (["--clock", "43200"], "56a2f8ecc7c4edffa9c6309cee4e8f6e5d19eb4b9f33444a5e80c28cf864ce98"),
            (["--clock", "86399.999999999"], "e3dc47f970b280219cc5618a86a02be210191a102b0de7a43533a8f7d700dce1"),
            (["--size", "60x40", "--clock", "1.000000001"],
             "5fed0d9e13bcef70adce688fa4d49f2b5f1e955e619b74ad858e8adf8cf08f77"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            for args, digest in cases:
                with self.subTest(args=args):
                    path = Path(scratch) / "t.jsonl"
                    run(*args, "--trace", str(path))
                    self.assertEqual(hashlib.sha256(path.read_bytes()).hexdigest(), digest)


class ArgumentsTest(unittest.TestCase):
    def test_bad_arguments_exit_2_with_a_message(self):
        cases = [
            ["--size", "100"], ["--size", "-1x5"], ["--size", "axb"], ["--size", "10x10x"],
            ["--size", "2000000x1"], ["--clock", "86400"], ["--clock", "-1"], ["--clock", "nan"],
            ["--clock"], ["--frobnicate"], ["extra"],
        ]
        for args in cases:
            with self.subTest(args=args):
                result = run(*args, check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn("twilk-render:", result.stderr)
                self.assertIn("usage:", result.stderr)
                self.assertEqual(result.stdout, "")

    def test_unwritable_outputs_fail_clearly(self):
        for option in ("--trace", "--out"):
            with self.subTest(option=option):
                result = run("--size", "8x8", "--clock", "0", option, "/nonexistent/dir/file", check=False)
                self.assertEqual(result.returncode, 1)
                self.assertIn("/nonexistent/dir/file", result.stderr)

    def test_outputs_cut_short_fail_clearly(self):
        """A full disk or a file-size limit is a failure, not a truncated file reported as written."""
        def size_limit(limit):
            def apply():
                # Ignored, SIGXFSZ turns into a write failing with EFBIG, as for a program that handles it.
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            return apply

        with tempfile.TemporaryDirectory() as scratch:
            cases = [
                ("--out", "/dev/full", None, "No space left on device"),
                ("--trace", "/dev/full", None, "No space left on device"),
                ("--out", f"{scratch}/run.png", 4096, "File too large"),
                ("--trace", f"{scratch}/run.jsonl", 4096, "File too large"),
                ("--animate", f"{scratch}/run.webp", 4096, "Cannot write"),
            ]
            for option, path, limit, reason in cases:
                with self.subTest(option=option, path=path):
                    result = subprocess.run(
                        [RENDER, "--size", "200x200", "--clock", "0", option, path], capture_output=True, text=True,
                        timeout=300, preexec_fn=size_limit(limit) if limit else None)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertIn(f"cannot write {path}".lower(), result.stderr.lower())
                    self.assertIn(reason, result.stderr)
                    self.assertEqual(result.stdout, "")

    def test_messages_to_a_full_disk_fail(self):
        for args in (["--help"], ["--version"], ["--size", "8x8", "--clock", "0"]):
            with self.subTest(args=args), open("/dev/full", "w") as full:
                result = subprocess.run([RENDER, *args], stdout=full, stderr=subprocess.DEVNULL, timeout=300)
                self.assertEqual(result.returncode, 1)

    def test_a_surface_too_large_to_allocate_is_a_run_time_error(self):
        result = run("--size", "1000000x1000000", "--clock", "0", check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("run-time error 7: Out of memory", result.stderr)


class LargestWindowTest(unittest.TestCase):
    """The largest client area the end-to-end tests show in a window, headless."""

    def test_a_gibibyte_of_pixels_runs_to_the_end(self):
        self.assertEqual(run("--size", "16384x16384", "--clock", "0").stdout.strip(),
                         "cycles=5325 reseeds=1064994676 last_radius=10650")


if __name__ == "__main__":
    RENDER = sys.argv.pop(1)
    unittest.main(verbosity=2)
