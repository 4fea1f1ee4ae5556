#!/usr/bin/env python3
"""twilk.exe under Wine, driven as a user would: the shared scenarios and the end-to-end tests of
tests/e2e (start-up, a click, resizing) run unchanged against it, each on its own Xvfb, plus the Windows way of uncovering part of the window, and the window
on a desktop of 192 dpi.

Usage: e2e_wine.py WINE_RUN TWILK_EXE PREFIX [TEST ...]    (no TEST: all of them)

WINE_RUN is the build's wine-run script; PREFIX a Wine prefix of the tests' own, made on first use.
With TWILK_SHOTS naming a folder, the 192 dpi test leaves its two screenshots there (wine-1x.png,
wine-2x.png) to look at.

Wine keeps a copy of what each window shows, as Windows' desktop compositor does: a window that
covers part of twilk's and goes away leaves the drawing there. What the system does not keep is
what lay off the screen, so the uncovering here moves part of the window off the screen and back.
"""

import contextlib
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The end-to-end tests it runs against twilk.exe are tests/e2e's own.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "e2e"))

from twilk_tests.desktop import check, near, poll, untouched  # noqa: E402  (after the path is set)
from twilk_tests.desktop_test import on_desktop  # noqa: E402
from twilk_tests import scenarios  # noqa: E402
from twilk_tests.desktop_test import DesktopDriver, SessionTest, main  # noqa: E402
from twilk_tests.facts import HEIGHT, PICTURE_TOLERANCE, WIDTH  # noqa: E402
from e2e import EndToEndTest  # noqa: E402


class WineTest(SessionTest):
    """A test's desktop and program, with a Wine session of its own that ends with it (Wine
    takes the screen's size from the first display its server meets). `executable` starts Wine
    with twilk.exe; `wine_run` and `env` reach the session's server."""

    wine_run = env = None

    # Wine names every window's X11 class after the executable; a Windows program has no say.
    window_class = ("twilk.exe", "twilk.exe")

    def close(self):
        try:
            super().close()
        finally:
            subprocess.run([self.wine_run, "--server", "-k"], env=self.env, capture_output=True)
            subprocess.run([self.wine_run, "--server", "-w"], env=self.env, capture_output=True, timeout=60)

    # The tests of tests/e2e that hold as they are on Windows. Not cover (see above); not
    # startup_errors, which takes fonts and the display away in ways that are SDL's and fontconfig's;
    # not error_box or desktop_double_click, which are about X's own message box and settings.
    test_startup = EndToEndTest.test_startup
    test_click = EndToEndTest.test_click
    test_enlarge = EndToEndTest.test_enlarge

    def test_scenarios(self):
        """What every platform's program must do (twilk_tests/scenarios.py), under Wine: all of it
        but the failed start, for which Wine (with fonts of its own) has no environment, and a size
        given during a run, which the window takes ahead of the clicks queued before it."""
        skipped = scenarios.run_all(lambda: WineDriver(self.executable, after=self.end_session))
        check(skipped == ["queued_resize", "fatal_error"], f"scenarios skipped under Wine: {skipped}")

    def end_session(self):
        subprocess.run([self.wine_run, "--server", "-k"], env=self.env, capture_output=True)
        subprocess.run([self.wine_run, "--server", "-w"], env=self.env, capture_output=True, timeout=60)

    def test_uncover(self):
        """Part of the window moved off the screen and back shows the photograph again, and only
        that part changes."""
        twilk = self.start()
        self.one_run()
        drawn = twilk.screenshot()
        desktop = self.desktop
        x, y, width, height, _ = desktop.x.geometry(twilk.window)
        hidden = 300
        strip = [(px, py) for py in range(0, height, 3) for px in range(0, hidden - 20, 3)]
        check(sum(not near(drawn.pixel(px, py), untouched(px, py), PICTURE_TOLERANCE) for px, py in strip)
              > len(strip) // 10, "too little drawing in the part to be moved off the screen")

        desktop.xdotool("windowmove", twilk.window, x - hidden, y)
        poll("the window to move left", lambda: desktop.x.geometry(twilk.window)[0] == x - hidden, 10)
        desktop.xdotool("windowmove", twilk.window, x, y)
        poll("the window to move back", lambda: desktop.x.geometry(twilk.window)[0] == x, 10)

        def repainted():
            shot = twilk.screenshot()
            back = all(near(shot.pixel(px, py), untouched(px, py), PICTURE_TOLERANCE) for px, py in strip)
            return shot if back else None
        shot = poll("the part that was off the screen to show the photograph again", repainted, 15, 0.2)
        kept = range(hidden + 20, width)
        changed = [py for py in range(height)
                   if shot.rgb[(py * width + kept.start) * 3:(py * width + kept.stop) * 3]
                   != drawn.rgb[(py * width + kept.start) * 3:(py * width + kept.stop) * 3]]
        check(not changed, f"pixels changed in the part that stayed on the screen, on rows {changed[:10]}")

    def set_dpi(self, dpi):
        """The desktop's DPI as Wine's display settings keep it (the user's, and the machine's
        current hardware profile's), for programs started from now on."""
        for key in (r"HKCU\Control Panel\Desktop", r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            subprocess.run([self.wine_run, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi),
                            "/f"], env=self.env, stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=120)

    def run_at(self, dpi, click_at):
        """twilk.exe started on a desktop of `dpi`, with the clock held at noon, after one click at
        `click_at` (device pixels) has run to its end: its client size and what it shows."""
        self.set_dpi(dpi)
        try:
            twilk = self.start(env={"TWILK_CLOCK_FIXED": "43200"})
            twilk.wait_idle()
            _, _, width, height, _ = self.desktop.x.geometry(twilk.window)
            before = twilk.reads()
            twilk.click(*click_at)
            # The run's length is the surface's width, in pixels whatever the scale.
            runs = twilk.runs_since(before, WIDTH)
            check(runs == 1, f"at {dpi} dpi a click at {click_at} made {runs:g} runs' clock reads")
            shot = twilk.screenshot()
            twilk.stop()
            self.twilk = None
            return (width, height), shot
        finally:
            self.set_dpi(96)
            self.end_session()

    @on_desktop(width=2400, height=1800)
    def test_192_dpi(self):
        """At 192 dpi twilk.exe, aware of the DPI through its manifest, opens a 2032 x 1482 client
        area that shows each pixel as a 2 x 2 block: after a click (at the last pixel's block) exactly
        the run a 96 dpi desktop shows after a click, the clock held at the same time for both."""
        size, plain = self.run_at(96, (WIDTH // 2, HEIGHT // 2))
        check(size == (WIDTH, HEIGHT), f"at 96 dpi the client area is {size[0]} x {size[1]}")
        size, doubled = self.run_at(192, (2 * WIDTH - 1, 2 * HEIGHT - 1))
        check(size == (2 * WIDTH, 2 * HEIGHT), f"at 192 dpi the client area is {size[0]} x {size[1]}")
        if os.environ.get("TWILK_SHOTS"):
            doubled.write_png(os.path.join(os.environ["TWILK_SHOTS"], "wine-2x.png"))
            plain.write_png(os.path.join(os.environ["TWILK_SHOTS"], "wine-1x.png"))
        mixed, differing = blocks_against(doubled, plain)
        check(not mixed, f"{len(mixed)} of the 2 x 2 blocks are not one colour, e.g. at {mixed[:5]}")
        check(not differing, f"{len(differing)} blocks differ from the pixel at 96 dpi, e.g. at {differing[:5]}")


def blocks_against(doubled, plain):
    """The pixels of `plain` whose 2 x 2 block in `doubled` is not one colour, and those whose block
    is one colour but not theirs."""
    mixed, differing = [], []
    row_bytes = doubled.width * 3
    for y in range(plain.height):
        top = doubled.rgb[2 * y * row_bytes:(2 * y + 1) * row_bytes]
        bottom = doubled.rgb[(2 * y + 1) * row_bytes:(2 * y + 2) * row_bytes]
        source = plain.rgb[y * plain.width * 3:(y + 1) * plain.width * 3]
        enlarged = bytearray(row_bytes)
        for channel in range(3):
            enlarged[channel::6] = source[channel::3]
            enlarged[3 + channel::6] = source[channel::3]
        if top == bottom == enlarged:
            continue
        for x in range(plain.width):
            block = {top[6 * x:6 * x + 3], top[6 * x + 3:6 * x + 6], bottom[6 * x:6 * x + 3], bottom[6 * x + 3:6 * x + 6]}
            if len(block) > 1:
                mixed.append((x, y))
            elif block != {source[3 * x:3 * x + 3]}:
                differing.append((x, y))
    return mixed, differing


class WineDriver(DesktopDriver):
    """Wine keeps what a window showed when another covers it; what lay off the screen it does
    not keep, so the window is exposed by moving it off the screen and back."""

    def resize(self, width, height, wait=True):
        if not wait:
            # Tried: 1 run at the old size and 2 at the new, where the others make 2 and 1.
            raise scenarios.Unsupported("a size given during a run reaches the window as a sent message, ahead "
                                        "of the clicks posted before it, and the port takes its inputs in the "
                                        "order the system hands them over")
        super().resize(width, height)

    def expose(self):
        x, y, width, _, _ = self.desktop.x.geometry(self.twilk.window)
        for to in (x - width - 40, x):
            self.desktop.xdotool("windowmove", self.twilk.window, to, y)
            poll("the window to move", lambda: self.desktop.x.geometry(self.twilk.window)[0] == to, 10)


@contextlib.contextmanager
def wine(case, wine_run, exe, prefix):
    """A Wine prefix made ready, and a launcher that starts twilk.exe in it as `case`'s program."""
    env = dict(os.environ, TWILK_WINEPREFIX=prefix)
    env.pop("DISPLAY", None)
    started = time.monotonic()
    subprocess.run([wine_run, "wineboot", "-i"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.run([wine_run, "--server", "-w"], env=env, capture_output=True, timeout=120)
    print(f"Wine prefix ready in {time.monotonic() - started:.1f} s")

    with tempfile.TemporaryDirectory() as work:
        # The tests start "the program" as one executable; this one is Wine with twilk.exe.
        launcher = os.path.join(work, "twilk")
        with open(launcher, "w") as file:
            file.write(f'#!/bin/sh\nexec "{wine_run}" "{exe}" "$@"\n')
        os.chmod(launcher, 0o755)
        os.environ["TWILK_WINEPREFIX"] = prefix
        case.executable, case.wine_run, case.env = launcher, wine_run, env
        yield


if __name__ == "__main__":
    sys.exit(main(WineTest, sys.argv, __doc__, arguments=3, prepare=wine))
