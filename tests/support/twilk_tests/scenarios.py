"""What the program must do on every platform, written once as a table and run against each
platform's program through a small driver: twilk and twilk.exe on a private X desktop
(desktop_test.DesktopDriver), the page in headless Chromium (tests/web/test_web.py's PageDriver).
A driver that cannot do a scenario's step says why (Unsupported), and the scenario is reported as
skipped for that platform, never silently passed.

A driver gives:
    start()                      opens the program at its usual size and waits until it shows
    start_failing()              opens it so that it cannot start (no font); returns the error
                                 number it must report, or raises Unsupported
    mark()                       a point in the program's history of runs
    run_started(mark)            waits until a run has started since `mark`
    reads_since(mark, expected)  waits for `expected` reads of the time-of-day clock since `mark`
                                 (a run's are known exactly: facts.run_reads), or for the program
                                 to stop short of them; returns how many it made, counted exactly
    running(mark, width)         whether the first run at `width` since `mark` is still going on
    click(x, y), double_click(x, y)
    resize(width, height, wait=True)
                                 gives the window that size as dragging its frame does, and waits
                                 until the program has taken it; with wait=False, not even while it
                                 is busy with a run (the size then waits its turn)
    key(name, hold=0)            presses and releases "Enter" or "Space" with the window focused,
                                 holding it down `hold` seconds (the keyboard's repeats with it)
    expose()                     covers the whole client area and uncovers it again
    shows_picture(patient)       whether the client area shows the untouched picture now (patient:
                                 once it does, waiting a while for it)
    request_close()              asks the window to close, as its close button does
    exit_status()                waits for the program to end; returns its exit status
    fatal_box()                  the text of the error box shown, once it shows
    dismiss_box()                presses its OK; returns the exit status
"""

import itertools
import time

from twilk_tests.facts import DOUBLE_CLICK_MS, HEIGHT, WIDTH, run_reads
from twilk_tests.waiting import check

# The size queued_resize gives the window while its first run goes on.
QUEUED_SIZE = (200, 150)


class Unsupported(Exception):
    """The platform has no such thing (a page is never exposed, nor closed by the program)."""


def runs_since(driver, mark, width, expected):
    """Waits for `expected` runs at `width` since `mark`, or for the program to stop short of them;
    returns how many runs at `width` its clock reads come to (a fraction where they do not
    divide)."""
    return driver.reads_since(mark, expected * run_reads(width)) / run_reads(width)


def as_runs(reads, widths):
    """`reads` clock reads in words: the fewest runs at these widths that make them, else the reads."""
    for count in range(6):
        for runs in itertools.combinations_with_replacement(widths, count):
            if sum(map(run_reads, runs)) == reads:
                made = [(runs.count(w), w) for w in widths if w in runs]
                return " and ".join(f"{n} run{'s' * (n > 1)} at {w} px" for n, w in made) or "no run"
    return f"{reads} clock reads, no whole number of runs at {' or '.join(f'{w} px' for w in widths)}"


def click_at_size(driver, size, at):
    """Starts the program, gives it `size` and clicks at `at`; returns the mark before the click."""
    driver.start()
    driver.resize(*size)
    mark = driver.mark()
    driver.click(*at)
    return mark


def one_run(driver, size, act, what):
    """At `size` (the window's usual one if None), `act(driver)` makes exactly one run."""
    driver.start()
    width = WIDTH
    if size:
        driver.resize(*size)
        width = size[0]
    mark = driver.mark()
    act(driver)
    runs = runs_since(driver, mark, width, 1)
    check(runs == 1, f"{what} made {runs:g} runs at {width} px")


def click(driver):
    """A click runs the animation once, at the window's width."""
    one_run(driver, None, lambda d: d.click(WIDTH // 2, HEIGHT // 2), "a click")


def double_click(driver):
    """A double-click starts one run, not two."""
    one_run(driver, (200, 150), lambda d: d.double_click(100, 75), "a double-click")


def clicks_during_a_run(driver, between, widths, what):
    """A click, and during its run a click, `between(driver)` and a click, the last two further
    apart than a double-click: runs at `widths` in all."""
    mark = click_at_size(driver, (WIDTH, HEIGHT), (50, 50))
    driver.run_started(mark)
    # Away from the first click, so that the two cannot pair up as a double-click; inside
    # QUEUED_SIZE, as the click after it is.
    driver.click(150, 100)
    between(driver)
    time.sleep(DOUBLE_CLICK_MS / 1000 + 0.15)
    driver.click(150, 100)
    check(driver.running(mark, WIDTH), "the first run was over before the last click: inconclusive")
    expected = sum(map(run_reads, widths))
    reads = driver.reads_since(mark, expected)
    sizes = sorted(set(widths), reverse=True)
    check(reads == expected, f"{what} made {as_runs(reads, sizes)}, not {as_runs(expected, sizes)}")


def queued_clicks(driver):
    """Clicks made during a run, further apart than a double-click, each run after it in turn."""
    clicks_during_a_run(driver, lambda d: None, (WIDTH, WIDTH, WIDTH), "a click and two more during its run")


def queued_resize(driver):
    """A size given during a run, between two clicks, waits its turn as they do: the click before it
    runs at the size before, the click after it at the new size."""
    clicks_during_a_run(driver, lambda d: d.resize(*QUEUED_SIZE, wait=False), (WIDTH, WIDTH, QUEUED_SIZE[0]),
                        f"a click, and during its run a click, a resize to {QUEUED_SIZE[0]} px and a click,")


def resize(driver):
    """After a resize a click runs at the new width."""
    one_run(driver, (200, 150), lambda d: d.click(100, 75), "a click at 200 x 150")


def expose(driver):
    """What is uncovered shows the picture again: drawing is not kept."""
    mark = click_at_size(driver, (200, 150), (100, 75))
    runs_since(driver, mark, 200, 1)
    check(not driver.shows_picture(), "the run drew nothing")
    driver.expose()
    check(driver.shows_picture(patient=True), "the uncovered window does not show the picture")


def keys(driver):
    """Enter or Space is a click; a key held down is one click, not one for each repeat."""
    driver.start()
    driver.resize(200, 150)
    for name, hold in (("Enter", 0), ("Space", 0), ("Enter", 1.0)):
        mark = driver.mark()
        driver.key(name, hold)
        runs = runs_since(driver, mark, 200, 1)
        check(runs == 1, f"{name}{f' held {hold:g} s' if hold else ''} made {runs:g} runs")


def close_during_run(driver):
    """A close asked for during a run ends the program once the run is over, with status 0; a
    click made after the request does nothing."""
    mark = click_at_size(driver, (WIDTH, HEIGHT), (WIDTH // 2, HEIGHT // 2))
    driver.run_started(mark)
    driver.request_close()
    driver.click(300, 300)
    check(driver.running(mark, WIDTH), "the run was over before the close request: inconclusive")
    status = driver.exit_status()
    check(status == 0, f"exit status {status}")
    runs = runs_since(driver, mark, WIDTH, 1)
    check(runs == 1, f"a close during a run left {runs:g} runs made")


def fatal_error(driver):
    """A program that cannot start says so in a box, "Run-time error 'N':", and ends with status 1."""
    number = driver.start_failing()
    text = driver.fatal_box()
    check(f"Run-time error '{number}':" in text, f"the box says {text!r}")
    status = driver.dismiss_box()
    check(status == 1, f"exit status {status} after the box")


SCENARIOS = [click, double_click, queued_clicks, queued_resize, resize, keys, expose, close_during_run, fatal_error]


def run_all(make_driver, report=print):
    """Runs every scenario on a fresh driver from make_driver(); returns the names of those the
    platform cannot do. A failure is raised as it comes, named after its scenario."""
    skipped = []
    for scenario in SCENARIOS:
        with make_driver() as driver:
            try:
                scenario(driver)
            except Unsupported as why:
                skipped.append(scenario.__name__)
                report(f"  {scenario.__name__}: skipped ({why})")
                continue
            except AssertionError as failure:
                raise type(failure)(f"{scenario.__name__}: {failure}") from None
        report(f"  {scenario.__name__}: passed")
    return skipped
