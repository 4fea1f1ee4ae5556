#!/usr/bin/env python3
"""End-to-end tests of twilk: each starts its own Xvfb and the real program, and uses it as a
person would (the mouse through xdotool, screenshots, covering and resizing the window, asking
it to close), checking what the screen shows and how much work the program did.

Usage: e2e.py TWILK_EXECUTABLE [TEST ...]    (no TEST: all of them)

Runs are counted exactly, by the program's reads of the time-of-day clock (facts.run_reads).
Screenshot checks are structural (rings crossing the middle row at the expected radii, text pixels
on the expected lines, untouched picture elsewhere), never a stored golden image; where a run is
replayed at a fixed time of day, what it shows is held to what twilk-render draws for that time.
"""

import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

from twilk_tests.desktop import PATIENCE, Twilk, check, near, poll, untouched
from twilk_tests.image import decode_with_imagemagick
from twilk_tests import scenarios
from twilk_tests.desktop_test import DesktopDriver, SessionTest, main, no_fonts, on_desktop
from twilk_tests.facts import (APP_ID, DARK_BLUE, DOUBLE_CLICK_DISTANCE, DOUBLE_CLICK_MS, HEIGHT, ICON, PAUSE_READS,
                   PICTURE_TOLERANCE, START_READS, TITLE, WIDTH, YELLOW, cycle_reads, run_cycles, run_reads)

# A ring's colour is sampled from elsewhere in the picture: it differs from what it covers by more.
RING_TOLERANCE = 8
# Lines of text start at the last circle's centre and run down from it, up to seven of them.
TEXT_ROWS = range(HEIGHT // 2 - 4, HEIGHT // 2 + 8 * 26)
# The error box draws in the X server's built-in "fixed" font, 6 pixels a character. A window
# manager draws its title in a font of its own: one up to twice as wide is allowed for, and 128
# pixels of title-bar buttons beside it, so that the title shows whole.
BOX_TITLE_CHARACTER_WIDTH = 2 * 6
BOX_TITLE_BAR_BUTTONS = 128
# The images in twilk.ico, which every window of the program carries.
ICON_SIZES = [(32, 32), (16, 16)]
# A desktop that doubles its windows, as a 4K laptop's does: 192 dots per inch, twice the usual 96;
# XSETTINGS count them in 1024ths.
SCALED_DPI = 192
XSETTINGS_DPI = 1024
# The time of day a replayed run reads, for the program (through the clock counter's
# TWILK_CLOCK_FIXED) and for twilk-render (--clock) alike.
REPLAY_CLOCK = 43200


def rings_on_middle_row(shot):
    """For each even radius whose crossing fits in the window: whether a ring crosses the middle
    row at centre + radius (the centre wobbles by under a pixel). Only the right-hand crossings
    are looked at: a ring's colour is sampled at radius + 4 from the left edge, which for the
    left-hand crossing of radii near a quarter of the width is the very pixel it covers."""
    cx, row = shot.width // 2, shot.height // 2
    changed = lambda x: not near(shot.pixel(x, row), untouched(x, row), RING_TOLERANCE)
    return {radius: changed(cx - 1 + radius) or changed(cx + radius) for radius in range(2, shot.width - cx, 2)}


def left_crossings(shot, up_to):
    """How many of the even radii up to `up_to` show a ring crossing at centre - radius."""
    cx, row = shot.width // 2, shot.height // 2
    changed = lambda x: not near(shot.pixel(x, row), untouched(x, row), RING_TOLERANCE)
    return sum(changed(cx - 1 - radius) or changed(cx - radius) for radius in range(2, up_to + 1, 2))


def drawn_extent(crossings):
    """The largest radius up to which nearly all rings are drawn, and how many show beyond it."""
    radii = sorted(crossings)
    extent, count = 0, 0
    for index, radius in enumerate(radii):
        count += crossings[radius]
        if count >= 0.9 * (index + 1):
            extent = radius
    stray = sum(crossings[r] for r in radii if r > extent + 10)
    return extent, stray


def text_pixels(shot):
    """Rows holding text-coloured pixels, with how many each holds."""
    rows = {}
    for y in range(shot.height):
        row = shot.rgb[y * shot.width * 3:(y + 1) * shot.width * 3]
        count = sum(1 for x in range(0, len(row), 3) if near(row[x:x + 3], DARK_BLUE, 2))
        if count:
            rows[y] = count
    return rows


class EndToEndTest(SessionTest):
    """The program on a desktop of its own, used as a person would use it."""

    def test_startup(self):
        """The window as it first appears: title, size, the photograph, both icon images."""
        twilk = self.start()
        startup = time.monotonic() - twilk.started
        x, y, width, height, _ = self.desktop.x.geometry(twilk.window)
        check((width, height) == (WIDTH, HEIGHT), f"client area is {width} x {height}")

        def photograph_shown():
            shot = twilk.screenshot()
            corner = (WIDTH - 1, HEIGHT - 1)
            return shot if near(shot.pixel(*corner), untouched(*corner), PICTURE_TOLERANCE) else None
        shot = poll("the photograph to show", photograph_shown, 10)
        off = [(px, py) for py in range(0, HEIGHT, 13) for px in range(0, WIDTH, 17)
               if not near(shot.pixel(px, py), untouched(px, py), PICTURE_TOLERANCE)]
        check(not off, f"{len(off)} sampled pixels differ from the photograph, e.g. at {off[:5]}")

        name = self.desktop.xdotool("getwindowname", twilk.window).strip()
        check(name == TITLE, f"window is titled {name!r}")
        # Docks link the window to its desktop entry by its class.
        window_class = self.desktop.window_class(twilk.window)
        check(window_class == self.window_class, f"WM_CLASS is {window_class}")
        # Asking to bypass the compositor turns compositing off for the whole desktop under KWin.
        bypass = self.desktop.property(twilk.window, "_NET_WM_BYPASS_COMPOSITOR")
        check(bypass in (None, "0"), f"_NET_WM_BYPASS_COMPOSITOR = {bypass}")

        icons = parse_net_wm_icon(self.desktop, twilk.window)
        check([(w, h) for w, h, _ in icons] == ICON_SIZES, f"icon sizes {[(w, h) for w, h, _ in icons]}")
        for index, (w, h, argb) in enumerate(icons):
            expected = decode_icon_rgba(index, w, h)
            mismatched = [i for i, (value, (r, g, b, a)) in enumerate(zip(argb, expected))
                          if (value >> 24) != a or (a and (value & 0xFFFFFF) != (r << 16 | g << 8 | b))]
            check(not mismatched, f"{w} x {h} icon differs from twilk.ico at pixels {mismatched[:8]}")
        print(f"  start-up to window shown: {startup:.2f} s; window at {x},{y}")

    @on_desktop(width=2400, height=1700)
    def test_scale_sources(self):
        """Each way an X11 desktop says how much it enlarges windows is heard, in its order:
        GDK_SCALE, then the XSETTINGS (Gdk/WindowScalingFactor, then Xft/DPI), then the resource
        database's Xft.dpi. The window opens at twice its size in device pixels where the first
        that speaks says 2, at its usual size where it says 1."""
        desktop = self.desktop
        usual, doubled = (WIDTH, HEIGHT), (2 * WIDTH, 2 * HEIGHT)
        publish = lambda integers: lambda: desktop.x.publish_settings(xsettings(integers, {}))
        # Each step adds to the desktop the steps before it made.
        steps = [
            ("nothing said", lambda: None, {}, usual),
            ("GDK_SCALE=2 alone", lambda: None, {"GDK_SCALE": "2"}, doubled),
            ("Xft.dpi: 192 in the resource database",
             lambda: desktop.merge_resources(f"Xft.dpi: {SCALED_DPI}\n"), {}, doubled),
            ("XSETTINGS Xft/DPI of 96 dpi, over the resource database's 192",
             publish({"Xft/DPI": 96 * XSETTINGS_DPI}), {}, usual),
            ("XSETTINGS Gdk/WindowScalingFactor 2, over its Xft/DPI of 96",
             publish({"Gdk/WindowScalingFactor": 2, "Xft/DPI": 96 * XSETTINGS_DPI}), {}, doubled),
            ("GDK_SCALE=1, over all of them", lambda: None, {"GDK_SCALE": "1"}, usual),
        ]
        for what, prepare, env, size in steps:
            prepare()
            twilk = self.start(env)
            try:
                shown = tuple(desktop.x.geometry(twilk.window)[2:4])
                check(shown == size, f"{what}: the window is {shown[0]} x {shown[1]}, not {size[0]} x {size[1]}")
                print(f"  {what}: {shown[0]} x {shown[1]}")
            finally:
                twilk.stop()

    @on_desktop(width=2400, height=1700)
    def test_scaled(self):
        """On a desktop at 192 dpi (its resource database, its settings daemon and GDK_SCALE all say
        so) each pixel is shown as a 2 x 2 block: the window is twice its size in device pixels, with
        size hints and icons to match; a run replayed at a fixed time of day shows exactly what
        twilk-render draws at the usual size; presses land on the pixel under them, and a resize
        made during a run gives the client area the whole pixels the new size holds."""
        desktop = self.desktop
        desktop.merge_resources(f"Xft.dpi: {SCALED_DPI}\n")
        desktop.x.publish_settings(xsettings({"Xft/DPI": SCALED_DPI * XSETTINGS_DPI, "Gdk/WindowScalingFactor": 2}, {}))
        twilk = self.start({"GDK_SCALE": "2", "TWILK_CLOCK_FIXED": str(REPLAY_CLOCK)})
        desktop.xdotool("windowmove", twilk.window, 0, 0)
        poll("the window to move", lambda: desktop.x.geometry(twilk.window)[:2] == (0, 0), 10)
        width, height = desktop.x.geometry(twilk.window)[2:4]
        check((width, height) == (2 * WIDTH, 2 * HEIGHT), f"the window is {width} x {height} device pixels")
        hints = desktop.property(twilk.window, "WM_NORMAL_HINTS") or ""
        for hint in ("minimum size: 2 by 2", "resize increment: 2 by 2", "base size: 0 by 0"):
            check(hint in hints, f"WM_NORMAL_HINTS lack \"{hint}\": {hints!r}")
        icons = parse_net_wm_icon(desktop, twilk.window)
        check([(w, h) for w, h, _ in icons] == ICON_SIZES + [(64, 64)], f"icon sizes {[(w, h) for w, h, _ in icons]}")
        small, large = icons[0][2], icons[2][2]
        check(all(large[y * 64 + x] == small[y // 2 * 32 + x // 2] for y in range(64) for x in range(64)),
              "the 64 x 64 icon is not the 32 x 32 one with each pixel doubled")

        # Device (1016, 740) is pixel (508, 370), inside.
        twilk.wait_idle()
        before = twilk.reads()
        twilk.click(WIDTH, HEIGHT - 1)
        runs = twilk.runs_since(before, WIDTH)
        check(runs == 1, f"a click at device {WIDTH},{HEIGHT - 1} made {runs:g} runs at {WIDTH} px")
        shown, mixed = twilk.screenshot().shrunk(2)
        check(not mixed, f"{len(mixed)} 2 x 2 blocks are not of one colour, e.g. {mixed[:5]}")
        rendered = render_run(self.executable, WIDTH, HEIGHT, REPLAY_CLOCK)
        differing = [(x, y) for y in range(HEIGHT) for x in range(WIDTH) if shown.pixel(x, y) != rendered.pixel(x, y)] \
            if shown.rgb != rendered.rgb else []
        check(not differing, f"{len(differing)} pixels differ from twilk-render --clock {REPLAY_CLOCK}, "
              f"e.g. {[(p, shown.pixel(*p), rendered.pixel(*p)) for p in differing[:3]]}")

        # The window made 1201 x 901 device pixels while a run draws: the resize is asked for right
        # behind the click, on the same connection, so that it reaches the program during the run
        # however quick the run is (a replayed one takes under a second). Once the run is over the
        # client area is 600 x 450 pixels, and the odd device column and row, which no pixel covers,
        # are the window's yellow back colour, also after an expose of the strip alone.
        x0, y0 = desktop.x.geometry(twilk.window)[:2]
        before = twilk.reads()
        desktop.x.clicks([(x0 + WIDTH, y0 + HEIGHT)])
        desktop.x.resize(twilk.window, 1201, 901)
        runs = twilk.runs_since(before, WIDTH)
        check(runs == 1, f"a click with a resize behind it made {runs:g} runs at {WIDTH} px")
        poll("the window to be 1201 x 901", lambda: desktop.x.geometry(twilk.window)[2:4] == (1201, 901), 10)
        twilk.wait_idle()
        shot = twilk.screenshot()
        shown, mixed = shot.shrunk(2)
        check((shown.width, shown.height) == (600, 450) and not mixed,
              f"{len(mixed)} 2 x 2 blocks of the resized window are not of one colour, e.g. {mixed[:5]}")
        strips = [(1200, y) for y in range(901)] + [(x, 900) for x in range(1200)]
        yellow = (255, 255, 0)
        other = [p for p in strips if shot.pixel(*p) != yellow]
        check(not other, f"the odd column and row are not the back colour at {other[:5]}")
        # Covering the strip alone and uncovering it: only the strip is exposed.
        desktop.x.destroy(desktop.x.cover(x0 + 1200, y0, 1, 901))
        twilk.wait_idle()
        shot = twilk.screenshot()
        other = [p for p in strips if shot.pixel(*p) != yellow]
        check(not other, f"after an expose of the strip alone, it is not the back colour at {other[:5]}")
        # Device (1199, 899) is pixel (599, 449), the last inside; device column 1200 is pixel 600,
        # beyond the client area.
        for x, y, expected in ((1200, 450, 0), (1199, 899, 1)):
            before = twilk.reads()
            twilk.click(x, y)
            runs = twilk.runs_since(before, 600, expected=max(expected, 1))
            check(runs == expected, f"a click at device {x},{y} of the 1201 x 901 window made {runs:g} runs at 600 px")

    @on_desktop(width=2400, height=1700)
    def test_strip(self):
        """At scales 2 and 3, a window of 1001 x 701 device pixels holds whole blocks and a strip
        past the last of them, less than a block wide: the strip is the window's yellow back colour
        before a click, after a run and after an expose of the strip alone, and a click on it starts
        nothing."""
        desktop = self.desktop
        yellow = (255, 255, 0)
        device = (1001, 701)
        for scale in (2, 3):
            pixels = (device[0] // scale, device[1] // scale)
            twilk = self.start({"GDK_SCALE": str(scale)})
            desktop.xdotool("windowmove", twilk.window, 0, 0)
            poll("the window to move", lambda: desktop.x.geometry(twilk.window)[:2] == (0, 0), 10)
            desktop.size_window(twilk.window, *device)
            twilk.wait_idle()
            strip = [(x, y) for y in range(device[1]) for x in range(pixels[0] * scale, device[0])] + \
                    [(x, y) for y in range(pixels[1] * scale, device[1]) for x in range(pixels[0] * scale)]

            def strip_is_yellow(when):
                shot = twilk.screenshot()
                other = [p for p in strip if shot.pixel(*p) != yellow]
                check(not other, f"at scale {scale}, {when}, the strip is not the back colour at {other[:5]}")
            strip_is_yellow("before a click")
            before = twilk.reads()
            twilk.click(device[0] // 2, device[1] // 2)
            runs = twilk.runs_since(before, pixels[0])
            check(runs == 1, f"at scale {scale}, a click in the middle made {runs:g} runs at {pixels[0]} px")
            strip_is_yellow("after a run")
            desktop.x.destroy(desktop.x.cover(pixels[0] * scale, 0, device[0] - pixels[0] * scale, device[1]))
            twilk.wait_idle()
            strip_is_yellow("after an expose of the strip alone")
            before = twilk.reads()
            twilk.click(device[0] - 1, device[1] // 2)
            runs = twilk.runs_since(before, pixels[0], expected=1)
            check(runs == 0, f"at scale {scale}, a click on the strip made {runs:g} runs")
            twilk.stop()

    def test_scenarios(self):
        """What every platform's program must do (twilk_tests/scenarios.py), here."""
        skipped = scenarios.run_all(self.scenario_driver)
        check(not skipped, f"scenarios this platform cannot do: {skipped}")

    def scenario_driver(self):
        return DesktopDriver(self.executable, failing_start=no_fonts)

    def test_clock_counter(self):
        """The counter the other tests count runs with is exact: a program that only starts has read
        the clock once, and known runs at known widths add exactly their reads."""
        twilk = self.start()
        twilk.wait_idle()
        check(twilk.reads() == START_READS, f"after start-up the clock was read {twilk.reads()} times")
        expected = START_READS
        for width, height in ((40, 30), (200, 150), (121, 90)):
            self.desktop.size_window(twilk.window, width, height)
            for _ in range(2):
                self.one_run(at=(width // 2, height // 2))
                expected += run_reads(width)
                check(twilk.reads() == expected, f"after runs at {width} px: {twilk.reads()} reads, not {expected}")
        # Idle, the program sleeps until something happens. The last run's count is reached at its
        # last read, before its last rows are printed and shown, so the second starts once the
        # program has settled. Counted exactly: the times it woke in that second (none here; two
        # leave room for a stray event from the X server), which a program that polls would run up
        # at its rate. A loop that never sleeps wakes no more, but is charged much of the second in
        # CPU time even on a busy machine, far above the 50 ms allowed for the two wake-ups.
        cpu = twilk.wait_idle()
        wakeups = twilk.wakeups()
        time.sleep(1)
        check(twilk.reads() == expected, f"idle for a second, the count moved from {expected} to {twilk.reads()}")
        woken = twilk.wakeups() - wakeups
        check(woken <= 2, f"idle for a second, twilk was woken {woken} times")
        check(twilk.cpu() - cpu <= 0.05, f"idle for a second, twilk used {twilk.cpu() - cpu:.2f} s of CPU")
        print(f"  six runs at 40, 200 and 121 px: {expected} clock reads, as computed")

    def test_click(self):
        """A click draws rings outwards from the centre, shown as they are drawn, then text."""
        twilk = self.start()
        twilk.wait_idle()
        before = twilk.reads()
        twilk.click(WIDTH // 2, HEIGHT // 2)
        # A screenshot once a third of the rings are drawn, and the clock's count on either side
        # of it: it shows the rings drawn by then, and none the run had not reached.
        start_cycle = run_cycles(WIDTH) // 3
        twilk.wait_reads(before + cycle_reads(start_cycle))
        middle = twilk.screenshot()
        cycles_after = (twilk.reads() - before - 1) // PAUSE_READS
        check(cycles_after < run_cycles(WIDTH), "the run was over before the mid-run screenshot was read")
        check(twilk.runs_since(before, WIDTH) == 1, "the click did not make exactly one run")
        final = twilk.screenshot()

        extent, stray = drawn_extent(rings_on_middle_row(middle))
        # Ring k has radius 2k and is drawn before the k-th pause; the texts printed from the centre
        # cross the middle row too, and may carry the extent a few rings further.
        drawn = 2 * (cycles_after + 1)
        check(10 <= extent <= drawn + 40, f"mid-run rings reach radius {extent} where the run had drawn them to "
              f"radius {drawn}: not the partial set")
        check(stray <= 2, f"{stray} rings beyond radius {extent} mid-run")
        # Beyond the rings drawn so far the photograph is untouched.
        cx, cy = WIDTH // 2, HEIGHT // 2
        far = [(x, y) for y in range(0, HEIGHT, 9) for x in range(0, WIDTH, 11)
               if (x - cx) ** 2 + (y - cy) ** 2 > (extent + 30) ** 2 and y not in TEXT_ROWS]
        touched = [p for p in far if not near(middle.pixel(*p), untouched(*p), PICTURE_TOLERANCE)]
        check(len(touched) <= len(far) // 100, f"{len(touched)} of {len(far)} pixels beyond the rings changed mid-run")

        final_extent, _ = drawn_extent(rings_on_middle_row(final))
        check(final_extent >= WIDTH // 2 - 12, f"after the run rings reach only radius {final_extent}")
        # Left of the centre too, as far as the sampled colours come from well away from the ring.
        left = left_crossings(final, 200)
        check(left >= 0.9 * 100, f"only {left} of 100 rings cross the middle row left of the centre")
        rows = text_pixels(final)
        check(sum(rows.values()) > 300, f"only {sum(rows.values())} text pixels after the run")
        outside = {y: n for y, n in rows.items() if y not in TEXT_ROWS}
        check(not outside, f"text pixels on rows {sorted(outside)[:10]}, away from the lines below the centre")
        print(f"  mid-run rings to radius {extent}; text on rows {min(rows)}..{max(rows)}")

    def test_desktop_double_click(self):
        """Where the desktop publishes a longer double-click time and a wider distance, two clicks a
        second and 6 pixels apart are a double-click: one run, where the defaults would make two."""
        self.desktop.x.publish_settings(xsettings({"Net/DoubleClickTime": 2000, "Net/DoubleClickDistance": 8},
                                                     {"Net/ThemeName": "Adwaita"}))
        twilk = self.start()
        self.desktop.size_window(twilk.window, 200, 150)
        # Too slow and too far apart for the usual limits, within the published ones.
        gap, shift = 1.0, 6
        check(gap * 1000 > DOUBLE_CLICK_MS and shift > DOUBLE_CLICK_DISTANCE,
              "the pair is a double-click by the usual limits too: inconclusive")
        twilk.wait_idle()
        x0, y0, _, _, _ = self.desktop.x.geometry(twilk.window)
        before = twilk.reads()
        # Through XTest on one connection, so that the server stamps the presses the gap apart.
        self.desktop.x.clicks([(x0 + 100, y0 + 75)])
        time.sleep(gap)
        self.desktop.x.clicks([(x0 + 100 + shift, y0 + 75)])
        runs = twilk.runs_since(before, 200)
        apart = f"{gap:g} s and {shift} px apart"
        print(f"  two clicks {apart}: {runs:g} runs")
        check(runs == 1, f"two clicks {apart}, published limits 2000 ms and 8 px, made {runs:g} runs")

    def test_cover(self):
        """Covering part of the window and uncovering it erases the drawing there, and only there."""
        twilk = self.start()
        self.one_run()
        drawn = twilk.screenshot()
        left, top, width, height = 100, 120, 220, 160
        inside = [(x, y) for y in range(top, top + height) for x in range(left, left + width)]
        check(sum(not near(drawn.pixel(x, y), untouched(x, y), PICTURE_TOLERANCE) for x, y in inside) > 1000,
              "too little drawing under the part to be covered")
        wx, wy, _, _, _ = self.desktop.x.geometry(twilk.window)
        cover = self.desktop.x.cover(wx + left, wy + top, width, height)
        self.desktop.x.destroy(cover)

        def repainted():
            shot = twilk.screenshot()
            return shot if all(near(shot.pixel(x, y), untouched(x, y), PICTURE_TOLERANCE) for x, y in inside) else None
        shot = poll("the uncovered part to show the photograph again", repainted, 15, 0.2)
        changed = [y for y in range(HEIGHT) for span in outside_spans(y, left, top, width, height)
                   if shot.rgb[y * WIDTH * 3 + span.start * 3:y * WIDTH * 3 + span.stop * 3]
                   != drawn.rgb[y * WIDTH * 3 + span.start * 3:y * WIDTH * 3 + span.stop * 3]]
        check(not changed, f"pixels changed outside the uncovered part, on rows {changed[:10]}")

    def test_destroyed(self):
        """A window destroyed by another client (xdotool windowclose, as xkill or a script would)
        ends the program with status 0, idle or in the middle of a run, as a close does."""
        for during_run in (False, True):
            twilk = self.start()
            twilk.wait_idle()
            if during_run:
                before = twilk.reads()
                twilk.click(WIDTH // 2, HEIGHT // 2)
                twilk.wait_reads(before + cycle_reads(run_cycles(WIDTH) // 4))
            self.desktop.xdotool("windowclose", twilk.window)
            status, _ = twilk.wait_exit(60)
            where = "during a run" if during_run else "while idle"
            check(status == 0, f"destroyed {where}, the program ended with {status}: {twilk.stderr()}")

    def test_enlarge(self):
        """Enlarging shows yellow beyond the picture; the next run sees the new size."""
        twilk = self.start()
        desktop = self.desktop
        # Room on the screen to grow into.
        desktop.xdotool("windowmove", twilk.window, 0, 0)
        poll("the window to move", lambda: desktop.x.geometry(twilk.window)[:2] == (0, 0), 10)
        desktop.size_window(twilk.window, 1300, 1100)

        def yellow_beyond():
            shot = twilk.screenshot()
            points = [(1100, 300), (1299, 1099), (300, 1000), (1023, 946), (1024, 945)]
            return shot if all(shot.pixel(x, y) == YELLOW for x, y in points) else None
        shot = poll("yellow right of and below the picture", yellow_beyond, 10, 0.2)
        for x, y in [(1023, 945), (700, 900), (1000, 200)]:
            check(near(shot.pixel(x, y), untouched(x, y), PICTURE_TOLERANCE), f"the picture is not at {x},{y}")

        desktop.size_window(twilk.window, 400, 300)
        self.one_run(at=(200, 150))
        extent, _ = drawn_extent(rings_on_middle_row(twilk.screenshot()))
        check(extent >= 400 // 2 - 12, f"rings around the new centre reach only radius {extent}")

    def test_startup_errors(self):
        """No font at all, or no display: a message on stderr (and a box where one can be shown,
        dismissed with Return or Escape), exit status 1, no crash."""
        with tempfile.NamedTemporaryFile("w", suffix=".conf") as config:
            config.write('<?xml version="1.0"?>\n<fontconfig></fontconfig>\n')
            config.flush()
            for key in ("Return", "Escape"):
                twilk = Twilk(self.desktop, self.executable, {"FONTCONFIG_FILE": config.name})
                box = poll("the error message box", lambda: self.desktop.windows_named(TITLE), 20)[0]
                self.desktop.xdotool("key", "--window", box, key)
                status, _ = twilk.wait_exit(20)
                check(status == 1, f"exit status {status} without fonts")
                check("Run-time error '53':" in twilk.stderr(), f"stderr without fonts: {twilk.stderr()!r}")

        env = {k: v for k, v in self.desktop.env.items() if k != "DISPLAY"}
        result = subprocess.run([self.executable], env=env, capture_output=True, text=True, timeout=PATIENCE)
        check(result.returncode == 1, f"exit status {result.returncode} without a display")
        check("Run-time error '57':" in result.stderr and "display" in result.stderr,
              f"stderr without a display: {result.stderr!r}")

    def test_wayland_module_missing(self):
        """A copy of the program without the Wayland port's module beside it, where a compositor's
        socket is there: it runs on X11 all the same, and with no display either it says on stderr
        which module it could not load, with status 1."""
        with tempfile.TemporaryDirectory(prefix="twilk-") as folder, socket.socket(socket.AF_UNIX) as compositor:
            alone = os.path.join(folder, "twilk")
            shutil.copy(self.executable, alone)
            compositor.bind(os.path.join(folder, "wayland-0"))
            wayland = {"XDG_RUNTIME_DIR": folder, "WAYLAND_DISPLAY": "wayland-0"}
            self.twilk = Twilk(self.desktop, alone, wayland)
            self.twilk.wait_for_window()
            self.twilk.stop()

            env = {k: v for k, v in self.desktop.env.items() if k != "DISPLAY"}
            result = subprocess.run([alone], env={**env, **wayland}, capture_output=True, text=True, timeout=PATIENCE)
        check(result.returncode == 1, f"exit status {result.returncode} without the module and a display")
        unloaded = re.search(f"Cannot load the Wayland port: {re.escape(folder)}/[^:]*/twilk-wayland.so: ", result.stderr)
        check("Run-time error '57':" in result.stderr and unloaded and "display" in result.stderr,
              f"stderr without the module and a display: {result.stderr!r}")

    @on_desktop(font_path="built-ins")  # only the fonts built into every X server
    def test_error_box(self):
        """The fatal-error box on an X server with only its built-in fonts and no helper program: it
        shows the title and the text, is wide enough for the title, says whose it is and carries its
        icon, takes the focus, and each way of dismissing it ends the program with status 1."""
        cases = [(no_font, press_key("Return")), (no_font, press_key("Escape")), (no_font, click_ok),
                 (no_font, close_button), (too_large, click_ok)]
        desktop = self.desktop
        for cause, dismiss in cases:
            what = f"{cause.__doc__.split(':')[0]}, dismissed by {dismiss.__doc__}"
            twilk, parent, number = cause(self)
            self.twilk = twilk
            try:
                box = poll(f"{what}: the error box", lambda: [w for w in desktop.windows_named(TITLE) if w != parent], 30)[0]
                poll(f"{what}: the box to show", lambda: desktop.x.geometry(box)[4], 10)
                poll(f"{what}: the box to take the focus", lambda: desktop.x.focus() == box, 10)
                check(desktop.window_class(box) == ("twilk", APP_ID), f"{what}: WM_CLASS {desktop.window_class(box)}")
                check(desktop.property(box, "_NET_WM_PID") == str(twilk.process.pid),
                      f"{what}: _NET_WM_PID {desktop.property(box, '_NET_WM_PID')}, not {twilk.process.pid}")
                icons = parse_net_wm_icon(desktop, box)
                check([(w, h) for w, h, _ in icons] == ICON_SIZES, f"{what}: icon sizes {[(w, h) for w, h, _ in icons]}")
                check(not parent or icons == parse_net_wm_icon(desktop, parent),
                      f"{what}: the box's icon differs from its window's")
                transient_for = re.findall(r"0x[0-9a-f]+", desktop.property(box, "WM_TRANSIENT_FOR") or "")
                check([int(w, 16) for w in transient_for] == ([parent] if parent else []),
                      f"{what}: WM_TRANSIENT_FOR {transient_for}")
                x, y, width, height, _ = desktop.x.geometry(box)
                _, _, screen_width, screen_height, _ = desktop.x.geometry(desktop.x.root)
                check(0 <= x and 0 <= y and x + width <= screen_width and y + height <= screen_height,
                      f"{what}: the box at {x},{y} {width} x {height} is not wholly on the screen")
                title_width = len(TITLE) * BOX_TITLE_CHARACTER_WIDTH + BOX_TITLE_BAR_BUTTONS
                check(width >= title_width, f"{what}: the box is {width} pixels wide, its title needs {title_width}")
                # The text above the button: at least a few pixels for each character.
                buttons = desktop.x.children(box)
                text_height = desktop.x.geometry(buttons[0])[1] - y if buttons else height
                text = desktop.x.area(box, 0, 0, width, text_height)
                ink = sum(1 for i in range(0, len(text.rgb), 3) if max(text.rgb[i:i + 3]) < 0x40)
                check(ink > 150, f"{what}: only {ink} dark pixels above the button: no text drawn")

                dismiss(self, box)
                status, _ = twilk.wait_exit(20)
                check(status == 1, f"{what}: exit status {status}")
                check(f"Run-time error '{number}':" in twilk.stderr(), f"{what}: stderr {twilk.stderr()!r}")
                print(f"  {what}: a {width} x {height} box at {x},{y}, exit status 1")
            finally:
                twilk.stop()


def render_run(twilk, width, height, clock):
    """What twilk-render (built beside `twilk`) draws for one run at this size and time of day."""
    render = os.path.join(os.path.dirname(twilk), "twilk-render")
    with tempfile.TemporaryDirectory(prefix="twilk-render-") as scratch:
        out = os.path.join(scratch, "run.png")
        subprocess.run([render, "--size", f"{width}x{height}", "--clock", str(clock), "--out", out], check=True,
                       capture_output=True, timeout=PATIENCE)
        return decode_with_imagemagick(out)


def parse_net_wm_icon(desktop, window):
    out = subprocess.run(["xprop", "-id", str(window), "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"],
                         env=desktop.env, capture_output=True, text=True, check=True).stdout
    check("=" in out, f"no _NET_WM_ICON: {out.strip()}")
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    icons = []
    while values:
        w, h = values[0], values[1]
        icons.append((w, h, values[2:2 + w * h]))
        values = values[2 + w * h:]
    return icons


def decode_icon_rgba(index, width, height):
    raw = subprocess.run(["convert", f"{ICON}[{index}]", "-depth", "8", "rgba:-"], capture_output=True,
                         check=True).stdout
    check(len(raw) == width * height * 4, f"ImageMagick gave {len(raw)} bytes for icon {index}")
    return [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]


def xsettings(integers, strings):
    """An XSETTINGS property, least significant byte first, with these integer and string settings."""
    def padded(data):
        return data + bytes(-len(data) % 4)

    def header(kind, name):
        return struct.pack("<BxH", kind, len(name)) + padded(name.encode()) + struct.pack("<I", 0)

    body = b"".join(header(0, name) + struct.pack("<i", value) for name, value in integers.items())
    body += b"".join(header(1, name) + struct.pack("<I", len(value)) + padded(value.encode())
                     for name, value in strings.items())
    return struct.pack("<B3xII", 0, 1, len(integers) + len(strings)) + body


def outside_spans(y, left, top, width, height):
    """The columns of row y outside the given rectangle."""
    if not top <= y < top + height:
        return [range(0, WIDTH)]
    return [range(0, left), range(left + width, WIDTH)]


def no_font(test):
    """A start-up error: no font at all, before any window exists."""
    config = tempfile.NamedTemporaryFile("w", suffix=".conf")
    config.write('<?xml version="1.0"?>\n<fontconfig></fontconfig>\n')
    config.flush()
    twilk = Twilk(test.desktop, test.executable, {"FONTCONFIG_FILE": config.name})
    twilk.config = config  # kept until the program is done with it
    return twilk, None, "53"


def too_large(test):
    """A run-time error over the window: a client area too large for the program's pixels."""
    twilk = test.start()
    test.desktop.xdotool("windowsize", twilk.window, 65535, 65535)
    return twilk, twilk.window, "7"


def press_key(key):
    def dismiss(test, box):
        test.desktop.xdotool("key", key)  # to whichever window has the focus
    dismiss.__doc__ = key
    return dismiss


def click_ok(test, box):
    """clicking OK"""
    buttons = test.desktop.x.children(box)
    check(len(buttons) == 1, f"the box has {len(buttons)} child windows, not one OK button")
    x, y, width, height, _ = test.desktop.x.geometry(buttons[0])
    test.desktop.x.clicks([(x + width // 2, y + height // 2)])


def close_button(test, box):
    """the window manager's close button"""
    test.desktop.x.request_close(box)


if __name__ == "__main__":
    sys.exit(main(EndToEndTest, sys.argv, __doc__))
