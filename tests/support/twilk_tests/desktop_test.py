"""The base of the tests that drive twilk on a desktop of their own: a unittest TestCase whose
tests are chosen by name on the command line, and the runner that reports each on one line.

A script's command line is `SCRIPT ARGUMENT... [TEST ...]`: its fixed arguments (paths), then the
tests to run by name, `startup` for the method test_startup; all of them, in the order the class
defines them, when none is named. Its exit status is 0 when all passed, 1 when any failed, and
SKIPPED when every test asked for was skipped (what ctest's SKIP_RETURN_CODE is set to).
"""

import contextlib
import os
import sys
import tempfile
import time
import unittest

from twilk_tests.desktop import Desktop, Failure, Twilk, changed_pixels, check, poll
from twilk_tests.facts import APP_ID, HEIGHT, TITLE, WIDTH, run_reads

SKIPPED = 77


class DesktopTest(unittest.TestCase):
    """A test of the program under test, `executable`, which the command line names."""

    executable = None
    failureException = Failure

    def diagnostics(self):
        """What to show with a failure besides its message, such as what the program wrote."""
        return ""

    @classmethod
    def names(cls):
        """The tests' names, without "test_", in the order the classes define them, base first."""
        names = []
        for klass in reversed(cls.__mro__):
            for attribute in vars(klass):
                name = attribute[len("test_"):]
                if attribute.startswith("test_") and callable(getattr(cls, attribute)) and name not in names:
                    names.append(name)
        return names


def on_desktop(**options):
    """Makes the test's desktop with these options (Desktop's) instead of the usual ones."""
    def mark(test):
        test.desktop_options = options
        return test
    return mark


class SessionTest(DesktopTest):
    """A test with a desktop of its own, made for it and gone after it, and the program started on
    it when the test asks."""

    # The X11 class the program's windows carry: docks link them to the desktop entry by it.
    window_class = ("twilk", APP_ID)

    def setUp(self):
        self.desktop = Desktop(**getattr(getattr(self, self._testMethodName), "desktop_options", {}))
        self.twilk = None

    def tearDown(self):
        self.close()

    def close(self):
        if self.twilk:
            self.twilk.stop()
        self.desktop.stop()

    def diagnostics(self):
        return self.twilk.stderr() if self.twilk else ""

    def start(self, env=None):
        """Starts the program and waits for its window; returns it."""
        self.twilk = Twilk(self.desktop, self.executable, env)
        self.twilk.wait_for_window()
        return self.twilk

    def one_run(self, at=(WIDTH // 2, HEIGHT // 2)):
        """Clicks once, waits for the run to end and checks that it was one run."""
        self.twilk.wait_idle()
        width = self.desktop.x.geometry(self.twilk.window)[2]
        before = self.twilk.reads()
        self.twilk.click(*at)
        runs = self.twilk.runs_since(before, width)
        check(runs == 1, f"a click at {at[0]},{at[1]} of a window {width} wide made {runs:g} runs' clock reads")


class _Report(unittest.TestResult):
    """PASS, FAIL or SKIP and the test's name on a line as each ends, with what went wrong."""

    def startTest(self, test):
        super().startTest(test)
        self._started = time.monotonic()

    def _say(self, word, test, detail=""):
        name = test._testMethodName[len("test_"):]
        print(f"{word} {name} ({time.monotonic() - self._started:.1f} s){detail}", flush=True)

    def addSuccess(self, test):
        super().addSuccess(test)
        self._say("PASS", test)

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self._said_wrong(test, err)

    def addError(self, test, err):
        super().addError(test, err)
        self._said_wrong(test, err)

    def _said_wrong(self, test, err):
        kind, value, _ = err
        # A check that did not hold says all in its message; anything else shows where it came from.
        what = str(value) if issubclass(kind, Failure) else self._exc_info_to_string(err, test)
        self._say("FAIL", test, f": {what}\n{test.diagnostics()}")

    def addSkip(self, test, reason):
        super().addSkip(test, reason)
        print(f"SKIP {test._testMethodName[len('test_'):]}: {reason}", flush=True)


def run(case, names):
    """Runs the named tests of `case`, one after the other; returns the exit status."""
    report = _Report()
    unittest.TestSuite(case("test_" + name) for name in names).run(report)
    if report.failures or report.errors:
        return 1
    return SKIPPED if len(report.skipped) == len(names) else 0


@contextlib.contextmanager
def the_program(case, executable):
    """The usual fixed argument: the program the tests start."""
    case.executable = executable
    yield


def main(case, argv, usage, arguments=1, prepare=the_program):
    """Runs `case`'s tests from the command line `argv`; returns the exit status. The first
    `arguments` arguments are paths, handed to `prepare` (a context manager taking `case` and them)
    as absolute paths; the tests run inside it."""
    if len(argv) < 1 + arguments:
        print(usage, file=sys.stderr)
        return 2
    paths = [os.path.abspath(path) for path in argv[1:1 + arguments]]
    names = argv[1 + arguments:] or case.names()
    unknown = [name for name in names if name not in case.names()]
    if unknown:
        print(f"unknown tests {unknown}; known: {case.names()}", file=sys.stderr)
        return 2
    with prepare(case, *paths):
        return run(case, names)


class RunsByClockReads:
    """The scenarios' run counting for a driver whose `twilk` is a Twilk: runs are counted exactly by
    the program's reads of the time-of-day clock."""

    def mark(self):
        return self.twilk.reads()

    def run_started(self, mark):
        self.twilk.wait_reads(mark + 1)

    def running(self, mark, width):
        return self.twilk.reads() - mark < run_reads(width)

    def reads_since(self, mark, expected):
        if self.twilk.exit is not None:  # ended: what it read is all it will
            return self.twilk.reads() - mark
        return self.twilk.settle(mark + expected) - mark

    def exit_status(self):
        status, _ = self.twilk.wait_exit()
        return status


class DesktopDriver(RunsByClockReads):
    """The scenarios' driver (scenarios.py) for the program on a private X desktop: twilk, or
    twilk.exe under Wine through a launcher. `failing_start(folder)` gives the environment in which
    the program cannot start (its files in `folder`) and the error number it must report, or None
    where the platform has no such environment; `after()` runs once the driver's desktop is gone."""

    def __init__(self, executable, failing_start=None, after=None):
        self.executable = executable
        self._failing_start = failing_start
        self._after = after
        self.desktop = None
        self.twilk = None

    def __enter__(self):
        self._scratch = tempfile.TemporaryDirectory(prefix="twilk-scenario-")
        self.desktop = Desktop()
        return self

    def __exit__(self, *exc):
        try:
            if self.twilk:
                self.twilk.stop()
            self.desktop.stop()
        finally:
            self._scratch.cleanup()
            if self._after:
                self._after()

    def start(self):
        self.twilk = Twilk(self.desktop, self.executable)
        self.twilk.wait_for_window()
        self.twilk.wait_idle()

    def start_failing(self):
        from twilk_tests.scenarios import Unsupported
        failing = self._failing_start(self._scratch.name) if self._failing_start else None
        if failing is None:
            raise Unsupported("no way to keep this platform's program from starting")
        env, number = failing
        self.twilk = Twilk(self.desktop, self.executable, env)
        return number

    def click(self, x, y):
        self.twilk.click(x, y)

    def double_click(self, x, y):
        self.twilk.click(x, y, repeat=2)

    def key(self, name, hold=0):
        # Typed through XTest, as a keyboard would, into the window given the focus first.
        keysym = {"Enter": "Return", "Space": "space"}[name]
        self.desktop.xdotool("windowfocus", "--sync", self.twilk.window)
        if hold:
            self.desktop.xdotool("keydown", keysym)
            time.sleep(hold)
            self.desktop.xdotool("keyup", keysym)
        else:
            self.desktop.xdotool("key", keysym)

    def resize(self, width, height, wait=True):
        self.desktop.size_window(self.twilk.window, width, height)
        if wait:
            self.twilk.wait_idle()

    def expose(self):
        self.desktop.expose(self.twilk.window)

    def shows_picture(self, patient=False):
        def untouched_now():
            return not changed_pixels(self.twilk.screenshot(), step=5)
        if not patient:
            return untouched_now()
        try:
            return poll("the picture to show", untouched_now, 30, 0.2)
        except Failure:
            return False

    def request_close(self):
        self.twilk.desktop.x.request_close(self.twilk.window)

    def fatal_box(self):
        poll("the error box", lambda: self.desktop.windows_named(TITLE), 30)
        # The box draws the message; the program wrote the same to stderr first.
        return poll("the message on stderr", lambda: "Run-time error" in self.twilk.stderr() and self.twilk.stderr(), 30)

    def dismiss_box(self):
        box = self.desktop.windows_named(TITLE)[0]
        self.desktop.xdotool("key", "--window", box, "Return")
        status, _ = self.twilk.wait_exit()
        return status


def no_fonts(folder):
    """An environment with no font at all for fontconfig: the program cannot open its face (53)."""
    config = os.path.join(folder, "no-fonts.conf")
    with open(config, "w") as file:
        file.write('<?xml version="1.0"?>\n<fontconfig></fontconfig>\n')
    return {"FONTCONFIG_FILE": config}, 53
