#!/usr/bin/env python3
"""twilk.exe under Wine, driven as a user would: the end-to-end tests of tests/e2e (start-up,
a click, a double-click, clicks and a close request during a run, resizing) run unchanged against
it, each on its own Xvfb, plus the Windows way of uncovering part of the window.

Usage: e2e_wine.py WINE_RUN TWILK_EXE PREFIX [TEST ...]    (no TEST: all of them)

WINE_RUN is the build's wine-run script; PREFIX a Wine prefix of the tests' own, made on first use.

Wine keeps a copy of what each window shows, as Windows' desktop compositor does: a window that
covers part of twilk's and goes away leaves the drawing there. What the system does not keep is
what lay off the screen, so the uncovering here moves part of the window off the screen and back.
"""

import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "e2e"))

import e2e  # noqa: E402  (after the path is set)
from desktop import Failure, check, near, poll  # noqa: E402

# The tests of tests/e2e that hold as they are on Windows. Not cover (see above) and not
# startup_errors, which takes fonts and the display away in ways that are SDL's and fontconfig's.
SHARED = ["startup", "click", "double_click", "clicks_during_run", "close_during_run", "enlarge"]


class WineSession(e2e.Session):
    """A test's desktop and program, with a Wine session of its own that ends with it (Wine
    takes the screen's size from the first display its server meets)."""

    # Wine names every window's X11 class after the executable; a Windows program has no say.
    window_class = ("twilk.exe", "twilk.exe")

    def __init__(self, launcher, wine_run, env):
        super().__init__(launcher)
        self.wine_run = wine_run
        self.env = env

    def close(self):
        try:
            super().close()
        finally:
            subprocess.run([self.wine_run, "--server", "-k"], env=self.env, capture_output=True)
            subprocess.run([self.wine_run, "--server", "-w"], env=self.env, capture_output=True, timeout=60)


def test_uncover(session):
    """Part of the window moved off the screen and back shows the photograph again, and only
    that part changes."""
    twilk = session.start()
    session.one_run()
    drawn = twilk.screenshot()
    desktop = session.desktop
    x, y, width, height, _ = desktop.x.geometry(twilk.window)
    hidden = 300
    strip = [(px, py) for py in range(0, height, 3) for px in range(0, hidden - 20, 3)]
    check(sum(not near(drawn.pixel(px, py), e2e.untouched(px, py), e2e.PICTURE_TOLERANCE) for px, py in strip)
          > len(strip) // 10, "too little drawing in the part to be moved off the screen")

    desktop.xdotool("windowmove", twilk.window, x - hidden, y)
    poll("the window to move left", lambda: desktop.x.geometry(twilk.window)[0] == x - hidden, 10)
    desktop.xdotool("windowmove", twilk.window, x, y)
    poll("the window to move back", lambda: desktop.x.geometry(twilk.window)[0] == x, 10)

    def repainted():
        shot = twilk.screenshot()
        back = all(near(shot.pixel(px, py), e2e.untouched(px, py), e2e.PICTURE_TOLERANCE) for px, py in strip)
        return shot if back else None
    shot = poll("the part that was off the screen to show the photograph again", repainted, 15, 0.2)
    kept = range(hidden + 20, width)
    changed = [py for py in range(height)
               if shot.rgb[(py * width + kept.start) * 3:(py * width + kept.stop) * 3]
               != drawn.rgb[(py * width + kept.start) * 3:(py * width + kept.stop) * 3]]
    check(not changed, f"pixels changed in the part that stayed on the screen, on rows {changed[:10]}")


TESTS = {name: getattr(e2e, "test_" + name) for name in SHARED}
TESTS["uncover"] = test_uncover


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    wine_run, exe, prefix = (os.path.abspath(a) for a in argv[1:4])
    names = argv[4:] or list(TESTS)
    unknown = [n for n in names if n not in TESTS]
    if unknown:
        print(f"unknown tests {unknown}; known: {list(TESTS)}", file=sys.stderr)
        return 2
    env = dict(os.environ, TWILK_WINEPREFIX=prefix)
    env.pop("DISPLAY", None)
    started = time.monotonic()
    subprocess.run([wine_run, "wineboot", "-i"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.run([wine_run, "--server", "-w"], env=env, capture_output=True, timeout=120)
    print(f"Wine prefix ready in {time.monotonic() - started:.1f} s")

    failed = []
    with tempfile.TemporaryDirectory() as work:
        # The tests start "the program" as one executable; this one is Wine with twilk.exe.
        launcher = os.path.join(work, "twilk")
        with open(launcher, "w") as file:
            file.write(f'#!/bin/sh\nexec "{wine_run}" "{exe}" "$@"\n')
        os.chmod(launcher, 0o755)
        os.environ["TWILK_WINEPREFIX"] = prefix
        for name in names:
            started = time.monotonic()
            session = WineSession(launcher, wine_run, env)
            try:
                TESTS[name](session)
                print(f"PASS {name} ({time.monotonic() - started:.1f} s)")
            except Failure as failure:
                failed.append(name)
                stderr = session.twilk.stderr() if session.twilk else ""
                print(f"FAIL {name} ({time.monotonic() - started:.1f} s): {failure}\n{stderr}")
            finally:
                session.close()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
