#!/usr/bin/env python3
"""Reliability of twilk under Xvfb: storms of events sent while a run holds the program, client
areas of hostile sizes, and a short session under valgrind.

Usage: reliability.py TWILK_EXECUTABLE [TEST ...]    (no TEST: all of them)

Exit status 77 when every test asked for was skipped (too little memory, no valgrind).

Runs are counted exactly, by the program's reads of the time-of-day clock (facts.run_reads); the
storm is laid out so that each usual way of getting clicks wrong would make a different number of
runs than the one it calls for.
"""

import os
import random
import shutil
import sys
import tempfile
import time

from twilk_tests.desktop import Desktop, Failure, Twilk, changed_pixels, check, near, poll, untouched
from twilk_tests.desktop_test import DesktopTest, main
from twilk_tests.facts import (DOUBLE_CLICK_DISTANCE, DOUBLE_CLICK_MS, PICTURE_TOLERANCE, ROOT, TITLE, cycle_reads, run_cycles,
                   run_reads)


def run_once(twilk, x, y):
    """Clicks once at (x, y) in the client area, waits for the run to end and checks that it was one
    run at the window's width."""
    twilk.wait_idle()
    width = twilk.desktop.x.geometry(twilk.window)[2]
    before = twilk.reads()
    twilk.click(x, y)
    runs = twilk.runs_since(before, width)
    check(runs == 1, f"a click at {x},{y} of a window {width} wide made {runs:g} runs' clock reads")


def closes_cleanly(twilk, timeout=60):
    twilk.desktop.x.request_close(twilk.window)
    status, _ = twilk.wait_exit(timeout)
    check(status == 0, f"exit status {status} after the close request: {twilk.stderr()}")


class ReliabilityTest(DesktopTest):
    """Each test makes the desktops and starts the programs it needs itself: some need more than
    one, or a desktop out of the ordinary."""

    def test_storm(self):
        """300 clicks with resizes and exposes sent faster than the runs they start, then a close and
        more clicks: the program makes exactly the runs the clicks call for, then ends; its memory
        stays put from run to run."""
        kinds = storm_plan()
        right, predictions = storm_predictions(kinds)
        clicks = sum(UNITS[kind][0] for kind in kinds)
        check(clicks == 300, f"the storm has {clicks} clicks")
        per_run = run_reads(STORM_SIZES[0][0])
        with Desktop() as desktop:
            twilk = Twilk(desktop, self.executable)
            try:
                twilk.wait_for_window()
                memory_over_twenty_runs(desktop, twilk)
                twilk.wait_idle()
                before = twilk.reads()
                sent, at_close = send_storm(desktop, twilk, kinds)
                # Runs were still queued when the close was sent: everything was sent while the
                # program was busy, and was read after some run ended.
                done_at_close = (at_close - before) / per_run
                check(done_at_close < right, f"twilk had made {done_at_close:.1f} runs when the close was sent: "
                      "inconclusive")
                check(twilk.process.poll() is None, "twilk ended during the storm")
                status, _ = twilk.wait_exit(600)
                check(status == 0, f"exit status {status} after the storm: {twilk.stderr()}")
                made = twilk.reads() - before
            finally:
                twilk.stop()

        runs = made / per_run
        print(f"  sent: {sent}; {done_at_close:.1f} runs made when the close was sent")
        print(f"  runs expected {right}, made {runs:g} ({made} clock reads, {per_run} a run); wrong ways would "
              "give " + ", ".join(f"{name}: {count}" for name, count in predictions.items()))
        if runs != right:
            named = [name for name, count in predictions.items() if count == runs]
            check(False, f"{runs:g} runs where {right} were called for" +
                  (f": what '{named[0]}' gives" if named else ""))

    def test_resize_between_clicks(self):
        """Resizes and clicks made during a run are handled in the order they were made: a click runs
        at the size the window had when it was made, and counts if it was on the client area then; the
        window shows the right pixels once the sizes have been worked through."""
        with Desktop() as desktop:
            twilk = Twilk(desktop, self.executable)
            try:
                window = twilk.wait_for_window()
                x0, y0, _, _, _ = desktop.x.geometry(window)
                wrong = []

                # Each case: the size a run starts at and its click, what happens during the run
                # (resizes and clicks, in client coordinates), and the clock reads each outcome
                # makes, the right one first.
                cases = [
                    ("a click made at 40 x 30 between two resizes, during a run at 1000 px",
                     (1000, 60), (500, 30), [("size", 40, 30), ("click", 20, 15), ("size", 43, 40)],
                     {"a run at 1000 px and one at 40 px": run_reads(1000) + run_reads(40),
                      "two runs at 1000 px": 2 * run_reads(1000), "the click dropped": run_reads(1000)}),
                    # The spot is outside once the window shrinks, but the click was made on the
                    # client area: its run is a 200 px one.
                    ("a click at 150,100 of 200 x 150 during a run there, then down to 100 x 80",
                     (200, 150), (100, 75), [("click", 150, 100), ("size", 100, 80)],
                     {"two runs at 200 px": 2 * run_reads(200), "the click dropped": run_reads(200),
                      "a run at 200 px and one at 100 px": run_reads(200) + run_reads(100)}),
                ]
                for what, size, first, during, outcomes in cases:
                    desktop.size_window(window, *size)
                    twilk.wait_idle()
                    before = twilk.reads()
                    twilk.click(*first)
                    twilk.wait_reads(before + cycle_reads(5))
                    for step, u, v in during:
                        if step == "size":
                            desktop.x.resize(window, u, v)
                        else:
                            desktop.x.clicks([(x0 + u, y0 + v)])
                    right = next(iter(outcomes.values()))
                    made = clock_reads_of(twilk, before, right)
                    print(f"  {what}: {which(made, outcomes)}")
                    if made != right:
                        wrong.append(f"{what}: {which(made, outcomes)}")

                # Down to 40 x 30, up to 300 x 250 and back to 200 x 150 during a run: by the time the
                # first of these is handled SDL's framebuffer is already 200 x 150. Beyond the 40 x 30
                # corner, where the run's drawing was cut away, the window shows the photograph again.
                desktop.size_window(window, 1000, 60)
                twilk.wait_idle()
                before = twilk.reads()
                twilk.click(500, 30)
                twilk.wait_reads(before + cycle_reads(5))
                for width, height in ((40, 30), (300, 250), (200, 150)):
                    desktop.x.resize(window, width, height)
                clock_reads_of(twilk, before, run_reads(1000))
                stray = off_picture(desktop, window, 40, 0, 160, 150) + off_picture(desktop, window, 0, 30, 40, 120)
                print(f"  shrunk and enlarged during a run: {len(stray)} sampled pixels beyond 40 x 30 are not the photograph")
                if stray:
                    wrong.append(f"after sizes changed during a run, {len(stray)} pixels beyond 40 x 30 are not the "
                                 f"photograph, such as {stray[:3]}")
                check(not wrong, "; ".join(wrong))
                closes_cleanly(twilk)
            finally:
                twilk.stop()


    def test_hostile_sizes(self):
        """Client areas of hostile sizes: a click there does not crash, the program keeps going,
        repaints what is uncovered, and a close ends it with status 0."""
        cases = [asked_zero, set_size(1, 1), set_size(3, 741), set_size(1016, 1, " (no X window is 0 high)"), hidden,
                 unmapped]
        with Desktop() as desktop:
            for case in cases:
                twilk = Twilk(desktop, self.executable)
                try:
                    twilk.wait_for_window()
                    what = case(desktop, twilk)
                    _, _, width, height, _ = desktop.x.geometry(twilk.window)
                    run_once(twilk, width // 2, height // 2)
                    check(twilk.process.poll() is None, f"{what}: twilk ended after a click")
                    desktop.expose(twilk.window)
                    poll(f"{what}: the uncovered window to show the photograph",
                         lambda: not changed_pixels(twilk.screenshot()), 10, 0.2)
                    closes_cleanly(twilk)
                    print(f"  {what}: a click at {width} x {height}, repainted, closed")
                except Failure as failure:
                    raise Failure(f"{case.__doc__.splitlines()[0]}: {failure}") from None
                finally:
                    twilk.stop()

            # Larger than the program's pixels may be (2^30): the window system allows up to 65535.
            twilk = Twilk(desktop, self.executable)
            try:
                window = twilk.wait_for_window()
                desktop.xdotool("windowsize", window, 65535, 65535)
                box = poll("the error message box", lambda: [w for w in desktop.windows_named(TITLE) if w != window], 30)[0]
                # Placed once shown: where it stays is where the user would look for it.
                placed = [desktop.x.geometry(box)]

                def settled():
                    time.sleep(0.2)
                    placed.append(desktop.x.geometry(box))
                    return placed[-1] == placed[-2]
                poll("the message box to settle", settled, 10)
                x, y, width, height, _ = placed[-1]
                _, _, screen_width, screen_height, _ = desktop.x.geometry(desktop.x.root)
                if not (0 <= x and 0 <= y and x + width <= screen_width and y + height <= screen_height):
                    print(f"  note: the message box is at {x},{y}, off the {screen_width} x {screen_height} screen")
                desktop.xdotool("key", "--window", box, "Return")
                status, _ = twilk.wait_exit(30)
                check(status == 1, f"65535 x 65535: exit status {status}")
                check("Run-time error '7':" in twilk.stderr(), f"65535 x 65535: stderr {twilk.stderr()!r}")
                print("  65535 x 65535: run-time error 7 (out of memory) in a message box, exit status 1")
            finally:
                twilk.stop()


    def test_largest(self):
        """A 16384 x 16384 client area on a screen as large: the picture and yellow beyond it, repaints
        far from the picture, and a clean close."""
        # The screen, the program's pixels and the window's framebuffer take a GiB each.
        need = 5 * 1024 * 1024
        if available_memory_kib() < need:
            self.skipTest(f"needs {need // 1024 // 1024} GiB of available memory, has {available_memory_kib() // 1024} MiB")
        with Desktop(LARGEST, LARGEST) as desktop:
            twilk = Twilk(desktop, self.executable)
            try:
                window = twilk.wait_for_window()
                desktop.xdotool("windowmove", window, 0, 0)
                poll("the window to move", lambda: desktop.x.geometry(window)[:2] == (0, 0), 10)
                desktop.xdotool("windowsize", window, LARGEST, LARGEST)
                poll("the window to grow", lambda: desktop.x.geometry(window)[2:4] == (LARGEST, LARGEST), 30)
                twilk.wait_idle(180)
                check(twilk.process.poll() is None, f"twilk ended at {LARGEST} x {LARGEST}: {twilk.stderr()}")
                rss = twilk.rss_kib()

                far = LARGEST - 64
                samples = [(0, 0, 64, 64), (1024 - 32, 946 - 32, 64, 64), (far, far, 64, 64), (far, 0, 64, 64),
                           (0, far, 64, 64), (LARGEST // 2, 300, 64, 64)]

                def painted():
                    return all(not off_picture(desktop, window, *part) for part in samples)
                poll("the picture and yellow beyond it", painted, 30, 0.5)
                # One far from the picture, one across its corner.
                covered = [(LARGEST - 500, LARGEST - 500), (900, 800)]
                for left, top in covered:
                    desktop.x.destroy(desktop.x.cover(left, top, 400, 400))
                poll("the uncovered parts to be painted again",
                     lambda: all(not off_picture(desktop, window, left, top, 400, 400) for left, top in covered), 30, 0.5)
                closes_cleanly(twilk, 120)
                print(f"  {LARGEST} x {LARGEST}: picture and yellow shown, repainted; VmRSS {rss // 1024} MiB; closed")
            finally:
                twilk.stop()

    def test_valgrind(self):
        """A short session under valgrind: start, shrink, repaint, one run, minimise, a click, restore,
        close. No errors, no definite leak."""
        valgrind = shutil.which("valgrind")
        if not valgrind:
            self.skipTest("valgrind is not installed")
        started = time.monotonic()
        with tempfile.TemporaryDirectory() as logs, Desktop() as desktop:
            wrapper = [valgrind, "--leak-check=full", "--error-exitcode=1", "--errors-for-leak-kinds=definite",
                       "--num-callers=40", f"--suppressions={os.path.join(ROOT, 'tests', 'sanitizer', 'valgrind.supp')}",
                       f"--log-file={os.path.join(logs, 'valgrind.%p')}"]
            twilk = Twilk(desktop, self.executable, wrapper=wrapper, count_reads=False)
            try:
                window = twilk.wait_for_window(120)
                # A run at 60 px is 20 cycles: seconds under valgrind rather than minutes.
                desktop.size_window(window, 60, 40)
                twilk.wait_idle(120, quiet=1.0)
                desktop.expose(window)
                before = twilk.wait_idle(120, quiet=1.0)
                twilk.click(30, 20)
                twilk.wait_cpu(before + 0.5, 120)
                cpu = twilk.wait_idle(300, quiet=1.0) - before
                # Minimised with the window left mapped: a run on a client area of no pixels.
                desktop.x.set_hidden(window, True)
                twilk.wait_idle(120, quiet=1.0)
                twilk.click(30, 20)
                time.sleep(0.5)
                twilk.wait_idle(120, quiet=1.0)
                desktop.x.set_hidden(window, False)
                twilk.wait_idle(120, quiet=1.0)
                desktop.x.request_close(window)
                status, _ = twilk.wait_exit(300)
            finally:
                twilk.stop()
            log = read_log(logs, twilk.process.pid)
            check(status == 0, f"valgrind exit status {status}:\n{log}")
            check("ERROR SUMMARY: 0 errors" in log and ("definitely lost: 0 bytes" in log or "no leaks are possible" in log),
                  f"valgrind found errors or leaks:\n{log}")
        print(f"  valgrind: no errors, no definite leak; the run took {cpu:.1f} s of CPU, "
              f"the session {time.monotonic() - started:.0f} s")


# --- Storm -------------------------------------------------------------------------------------

# Widths 40 to 43 all make runs of 14 cycles: a run costs the same whichever of these sizes is in
# force when it starts. Every click lands inside the smallest.
STORM_SIZES = [(40, 30), (43, 40), (41, 35), (42, 33)]
# Consecutive spots are further apart than a double-click may be, so a press at one never pairs
# with the press before.
SPOTS = [(x, y) for y in (0, 7, 14, 21, 29) for x in (*range(0, 40, 5), 39)]

# A unit of the storm: clicks at one spot, and the runs they call for. "Quick" clicks are sent in
# one batch, milliseconds apart on the server's clock; a slow pair is a tenth of a second more than
# a double-click's limit apart.
SLOW_PAIR_GAP = DOUBLE_CLICK_MS / 1000 + 0.1
UNITS = {"single": (1, 1), "double": (2, 1), "triple": (3, 2), "slow pair": (2, 2)}
STORM_UNITS = {"single": 88, "double": 50, "triple": 36, "slow pair": 2}  # 300 clicks, 214 runs
AFTER_CLOSE = 60  # single clicks sent behind the close request

# Ways of getting it wrong, and the runs each unit would then make.
WRONG = {
    "every press runs": lambda kind: UNITS[kind][0],
    "a third quick press pairs with the second": lambda kind: 1 if kind == "triple" else UNITS[kind][1],
}


def storm_plan():
    check({run_cycles(width) for width, _ in STORM_SIZES} == {14}, "the storm's sizes make runs of different lengths")
    check(all(max(abs(x - u), abs(y - v)) > DOUBLE_CLICK_DISTANCE for (x, y), (u, v) in zip(SPOTS, SPOTS[1:])),
          "consecutive spots of the storm are near enough to pair")
    kinds = [kind for kind, count in STORM_UNITS.items() if kind != "slow pair" for _ in range(count)]
    random.Random(1016).shuffle(kinds)
    # The slow pairs well inside, where other events surround them.
    for at in (len(kinds) // 3, 2 * len(kinds) // 3)[:STORM_UNITS["slow pair"]]:
        kinds.insert(at, "slow pair")
    return kinds


def storm_predictions(kinds):
    right = sum(UNITS[kind][1] for kind in kinds)
    predictions = {name: sum(runs(kind) for kind in kinds) for name, runs in WRONG.items()}
    predictions["clicks during a run dropped"] = 1
    predictions["clicks behind the close handled"] = right + AFTER_CLOSE
    return right, predictions


def memory_over_twenty_runs(desktop, twilk):
    """Twenty runs one at a time, changing size and repainting between them: each is one run, and
    memory after run 20 is what it was after run 1."""
    desktop.size_window(twilk.window, *STORM_SIZES[0])
    run_once(twilk, *SPOTS[0])
    first_rss = twilk.rss_kib()
    for k in range(1, 20):
        desktop.size_window(twilk.window, *STORM_SIZES[k % len(STORM_SIZES)])
        desktop.expose(twilk.window)
        run_once(twilk, *SPOTS[k])
    last_rss = twilk.rss_kib()
    print(f"  VmRSS after run 1: {first_rss} KiB; after run 20: {last_rss} KiB")
    check(last_rss - first_rss <= 1024, f"memory grew by {last_rss - first_rss} KiB from run 1 to run 20")


def clock_reads_of(twilk, before, expected):
    """Waits for the runs started since the count was `before` to be over, expecting them to make
    `expected` clock reads (or to stop short of that); returns the reads they made."""
    return twilk.settle(before + expected) - before


def which(made, outcomes):
    """Names the outcome whose clock reads `made` is, or says it is none of them."""
    named = [name for name, reads in outcomes.items() if reads == made]
    return named[0] if named else f"{made} clock reads, none of: " + ", ".join(
        f"{name} ({reads})" for name, reads in outcomes.items())


def send_storm(desktop, twilk, kinds):
    """Sends the units, with resizes and exposes between them, a close request and clicks behind
    it. Returns what was sent, and the program's clock reads when the close was sent."""
    window = twilk.window
    x0, y0, _, _, _ = desktop.x.geometry(window)
    counts = {"clicks": 0, "resizes": 0, "exposes": 0}
    for index, kind in enumerate(kinds):
        x, y = SPOTS[index % len(SPOTS)]
        spot = (x0 + x, y0 + y)
        if kind == "slow pair":
            desktop.x.clicks([spot])
            time.sleep(SLOW_PAIR_GAP)
            desktop.x.clicks([spot])
        else:
            desktop.x.clicks([spot] * UNITS[kind][0])
        counts["clicks"] += UNITS[kind][0]
        if index % 20 == 10:
            desktop.x.resize(window, *STORM_SIZES[(index // 20 + 1) % len(STORM_SIZES)])
            counts["resizes"] += 1
        if index % 25 == 5:
            width, height = STORM_SIZES[0]
            desktop.x.destroy(desktop.x.cover(x0 + index % 20, y0 + index % 10, width // 2, height // 2))
            counts["exposes"] += 1
    desktop.x.request_close(window)
    at_close = twilk.reads()
    for index in range(AFTER_CLOSE):
        x, y = SPOTS[index % len(SPOTS)]
        desktop.x.clicks([(x0 + x, y0 + y)])
    counts["clicks behind the close"] = AFTER_CLOSE
    return counts, at_close


def asked_zero(desktop, twilk):
    """0 x 0 asked of the window system, through xdotool and through Xlib itself."""
    desktop.size_window(twilk.window, 60, 40)
    desktop.xdotool("windowsize", twilk.window, 0, 0)
    desktop.x.resize(twilk.window, 0, 0)
    errors, desktop.x.errors[:] = list(desktop.x.errors), []
    size = desktop.x.geometry(twilk.window)[2:4]
    check(size == (60, 40), f"asked 0 x 0, the window became {size[0]} x {size[1]}")
    return f"refused (X errors {errors}); the window stays 60 x 40"


def set_size(width, height, why=""):
    def apply(desktop, twilk):
        desktop.size_window(twilk.window, width, height)
        return f"{width} x {height}{why}"
    apply.__doc__ = f"{width} x {height}"
    return apply


def hidden(desktop, twilk):
    """Minimised by a compositing window manager: still mapped, marked hidden, no client area."""
    desktop.size_window(twilk.window, 200, 150)
    run_once(twilk, 100, 75)
    desktop.x.set_hidden(twilk.window, True)
    x0, y0, _, _, _ = desktop.x.geometry(twilk.window)
    twilk.wait_idle()
    before = twilk.reads()
    # Clicks still reach the mapped window, each further from the last than a double-click may be:
    # runs on a client area of no pixels, one cycle each where a run at 200 px is 66.
    clicks = 30
    for x in range(4, 4 + 6 * clicks, 6):
        desktop.x.clicks([(x0 + x, y0 + 75)])
    outcomes = {f"{clicks} runs of one cycle": clicks * run_reads(0), f"{clicks} runs at 200 px": clicks * run_reads(200),
                "the clicks dropped": 0}
    made = clock_reads_of(twilk, before, outcomes[f"{clicks} runs of one cycle"])
    check(made == outcomes[f"{clicks} runs of one cycle"], f"{clicks} clicks while hidden: {which(made, outcomes)}")
    desktop.x.set_hidden(twilk.window, False)
    return f"hidden: {clicks} clicks made {clicks} runs of one cycle; shown again"


def unmapped(desktop, twilk):
    """Minimised without a window manager: unmapped, then mapped again."""
    desktop.size_window(twilk.window, 200, 150)
    # Iconifying is the window manager's job: with none, xdotool's request changes nothing, and the
    # window is unmapped as a window manager would.
    desktop.xdotool("windowminimize", twilk.window)
    time.sleep(0.3)
    check(desktop.x.geometry(twilk.window)[4], "a window manager iconified the window: unexpected on this desktop")
    desktop.x.unmap(twilk.window)
    x, y, _, _, _ = desktop.x.geometry(twilk.window)
    twilk.wait_idle()
    before = twilk.reads()
    # Nobody can click a window that is not there: these land on the root window.
    desktop.x.clicks([(x + 100, y + 75)])
    # Were there a run, its first read would come; the wait ends once none has for a while.
    made = clock_reads_of(twilk, before, 1)
    check(made == 0, f"a click where the unmapped window was made {made} clock reads")
    desktop.x.map(twilk.window)
    poll("the window to be mapped again", lambda: desktop.x.geometry(twilk.window)[4], 10)
    return "unmapped and mapped again"


LARGEST = 16384


def available_memory_kib():
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1])
    return 0


def off_picture(desktop, window, left, top, width, height):
    """Pixels in a part of the window that are neither the photograph nor yellow where they should be."""
    shot = desktop.x.area(window, left, top, width, height)
    return [(left + x, top + y) for y in range(0, height, 3) for x in range(0, width, 3)
            if not near(shot.pixel(x, y), untouched(left + x, top + y), PICTURE_TOLERANCE)]


# --- valgrind ----------------------------------------------------------------------------------

def read_log(directory, pid):
    path = os.path.join(directory, f"valgrind.{pid}")
    if not os.path.exists(path):
        return f"(no valgrind log for {pid}; logs: {os.listdir(directory)})"
    with open(path) as log:
        return log.read()


if __name__ == "__main__":
    sys.exit(main(ReliabilityTest, sys.argv, __doc__))
