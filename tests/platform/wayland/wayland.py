#!/usr/bin/env python3
"""twilk on real compositors from Debian, headless, each started for one test in a runtime
directory of its own and gone after it: sway (wlroots) at output scales 1, 2 and 3 and changing
under the window, KWin at the fractional scales 1.25 and 1.5, and weston, which offers no
server-side decorations, for libdecor's title bar.

Usage: wayland.py TWILK_WAYLAND TWILK_RENDER VIRTUAL_POINTER [TEST ...]   (no TEST: all of them)

The mouse is sway's cursor moved and pressed through swaymsg (a virtual pointer gives the headless
seat a pointer to have), the keyboard wtype's virtual one, screenshots grim's. Runs are counted
exactly by the program's clock reads; at a held clock a run shows what twilk-render draws.
Exit status 77 when a compositor or tool the tests need is missing.
"""

import contextlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from twilk_tests import scenarios
from twilk_tests.desktop import PATIENCE, Failure, Twilk, changed_pixels, check, near, poll, untouched
from twilk_tests.desktop_test import DesktopTest, RunsByClockReads, main, no_fonts
from twilk_tests.facts import APP_ID, HEIGHT, PICTURE_TOLERANCE, WIDTH
from twilk_tests.image import Image, decode_with_imagemagick, read_ppm

# The time of day every clock read gives where a run is compared with twilk-render's.
HELD_CLOCK = 43200
# The error box's face, its ink and its button's face.
BOX_FACE, BOX_INK, BOX_BUTTON = (0xDD, 0xDD, 0xDD), (0, 0, 0), (0xEE, 0xEE, 0xEE)
# libdecor's title bar, logical pixels.
TITLE_BAR = 24
# Who runs the compositors where the tests run as root.
UNPRIVILEGED = 65534
# An output large enough for the window at every scale tried, in logical units.
OUTPUT_SIZE = (1400, 1000)


def missing(*tools):
    return [tool for tool in tools if shutil.which(tool) is None]


def config_file(prefix, text):
    """A compositor's configuration in a file of its own, which the unprivileged user a compositor
    runs as can read; its path."""
    with tempfile.NamedTemporaryFile("w", prefix=prefix, delete=False) as config:
        config.write(text)
    os.chmod(config.name, 0o644)
    return config.name


class Compositor:
    """A compositor in a private XDG_RUNTIME_DIR; `env` is what a client of it runs in. A subclass
    that keeps its configuration in a file names it `_config`, and the file goes with the compositor."""

    _config = None

    def __init__(self, command, extra_env):
        self._runtime = tempfile.mkdtemp(prefix="twilk-")
        os.chmod(self._runtime, 0o700)
        self._log = tempfile.TemporaryFile()
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "WAYLAND_SOCKET")}
        self.env["XDG_RUNTIME_DIR"] = self._runtime
        self._helpers = []
        if os.geteuid() == 0:
            # sway refuses to run as root; the compositor runs as nobody, in a directory of its own,
            # and the clients (root) reach its socket all the same.
            os.chown(self._runtime, UNPRIVILEGED, UNPRIVILEGED)
            command = ["setpriv", f"--reuid={UNPRIVILEGED}", f"--regid={UNPRIVILEGED}", "--clear-groups", *command]
        self.process = subprocess.Popen(command, env={**self.env, "HOME": self._runtime, **extra_env},
                                        stdout=self._log, stderr=self._log, cwd=self._runtime)
        try:
            socket = poll("the compositor's socket", self._socket, 30)
        except Failure:
            raise Failure(f"{command[0]} did not start: {self.log()}") from None
        self.env["WAYLAND_DISPLAY"] = socket

    def _socket(self):
        check(self.process.poll() is None, f"the compositor ended at once: {self.log()}")
        names = [name for name in os.listdir(self._runtime) if name.startswith("wayland-") and not name.endswith(".lock")]
        return names[0] if names else None

    def log(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")[-3000:]

    def helper(self, command, stdin=None):
        """A client that lives as long as the compositor."""
        process = subprocess.Popen(command, env=self.env, stdin=stdin, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        self._helpers.append(process)
        return process

    def stop(self):
        for process in [*self._helpers, self.process]:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self._runtime, ignore_errors=True)
        if self._config:
            os.unlink(self._config)


class Sway(Compositor):
    """sway on the headless backend with one output at `scale`, every window of the program
    floating at its own size, no borders, a pointer and a keyboard."""

    def __init__(self, scale, virtual_pointer, largest_scale=None):
        """`largest_scale`: the output has room for the window up to that scale."""
        room = largest_scale or scale
        width, height = OUTPUT_SIZE
        self._config = config_file("twilk-sway-",
                                   f"output HEADLESS-1 resolution {width * room}x{height * room} scale {scale}\n"
                                   "default_border none\ndefault_floating_border none\n"
                                   f'for_window [app_id="{APP_ID}"] floating enable\n'
                                   "focus_follows_mouse no\n")
        self.scale = scale
        try:
            super().__init__(["sway", "--config", self._config],
                             {"WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman", "WLR_LIBINPUT_NO_DEVICES": "1"})
            self.env["SWAYSOCK"] = poll("sway's IPC socket", self._ipc_socket, 30)
            pointer = self.helper([virtual_pointer], stdin=subprocess.PIPE)
            check(pointer.stdout.readline().strip() == b"ready", "no virtual pointer")
            # A keyboard held for the whole test, so that the window has one before any key is typed.
            self.helper(["wtype", "-s", "3600000"])
        except BaseException:
            self.stop()
            raise

    def _ipc_socket(self):
        names = [name for name in os.listdir(self.env["XDG_RUNTIME_DIR"]) if name.startswith("sway-ipc.")]
        return os.path.join(self.env["XDG_RUNTIME_DIR"], names[0]) if names else None

    def swaymsg(self, *args):
        done = subprocess.run(["swaymsg", *map(str, args)], env=self.env, capture_output=True, text=True,
                              timeout=PATIENCE)
        check(done.returncode == 0, f"swaymsg {' '.join(map(str, args))}: {done.stdout}{done.stderr}")
        return done.stdout

    def windows(self):
        """The program's windows (the window, then its error box), as sway's tree has them."""
        found = []

        def walk(node):
            if node.get("app_id") == APP_ID and node.get("visible"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.swaymsg("-t", "get_tree", "--raw")))
        return found

    def window(self):
        """The program's one window's rectangle, in logical units, once it shows."""
        def shown():
            found = self.windows()
            return found[0]["rect"] if len(found) == 1 and found[0]["rect"]["width"] > 0 else None
        rect = poll("the twilk window", shown, 30)
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def click(self, x, y, times=1):
        self.swaymsg("seat", "-", "cursor", "set", x, y)
        for _ in range(times):
            self.swaymsg("seat", "-", "cursor", "press", "button1")
            self.swaymsg("seat", "-", "cursor", "release", "button1")
        # Out of the screenshots' way.
        self.swaymsg("seat", "-", "cursor", "set", 0, 0)

    def screenshot(self, x, y, width, height):
        """The area in device pixels (grim shoots at the output's scale)."""
        shot = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"], env=self.env,
                              capture_output=True, timeout=PATIENCE)
        check(shot.returncode == 0, f"grim: {shot.stderr.decode(errors='replace')}")
        return read_ppm(shot.stdout)


class WaylandDriver(RunsByClockReads):
    """The scenarios' driver (scenarios.py) for twilk on sway at scale 1."""

    def __init__(self, executable, virtual_pointer):
        self.executable = executable
        self._virtual_pointer = virtual_pointer
        self.twilk = None

    def __enter__(self):
        self._scratch = tempfile.TemporaryDirectory(prefix="twilk-scenario-")
        self.sway = Sway(1, self._virtual_pointer)
        return self

    def __exit__(self, *exc):
        try:
            if self.twilk:
                self.twilk.stop()
            self.sway.stop()
        finally:
            self._scratch.cleanup()

    def start(self):
        self.twilk = Twilk(self.sway, self.executable)
        self.sway.window()
        self.twilk.wait_idle()

    def start_failing(self):
        env, number = no_fonts(self._scratch.name)
        self.twilk = Twilk(self.sway, self.executable, env)
        return number

    def click(self, x, y):
        left, top, _, _ = self.sway.window()
        self.sway.click(left + x, top + y)

    def double_click(self, x, y):
        left, top, _, _ = self.sway.window()
        self.sway.click(left + x, top + y, times=2)

    def key(self, name, hold=0):
        keysym = {"Enter": "Return", "Space": "space"}[name]
        command = ["wtype", "-P", keysym, "-s", str(int(hold * 1000)), "-p", keysym] if hold else ["wtype", "-k", keysym]
        subprocess.run(command, env=self.sway.env, check=True, timeout=PATIENCE)

    def resize(self, width, height, wait=True):
        self.sway.swaymsg(f'[app_id="{APP_ID}"]', "resize", "set", "width", f"{width} px", "height", f"{height} px")
        if wait:
            poll(f"the window at {width} x {height}", lambda: self.sway.window()[2:] == (width, height), 30)
            self.twilk.wait_idle()

    def expose(self):
        raise scenarios.Unsupported("the compositor keeps the window's buffer: nothing is uncovered to draw again")

    def shows_picture(self, patient=False):
        raise scenarios.Unsupported("the compositor keeps the window's buffer: nothing is uncovered to draw again")

    def request_close(self):
        self.sway.swaymsg(f'[app_id="{APP_ID}"]', "kill")

    def fatal_box(self):
        poll("the error box", lambda: self.sway.windows(), 30)
        # The box draws the message; the program wrote the same to stderr first.
        return poll("the message on stderr", lambda: "Run-time error" in self.twilk.stderr() and self.twilk.stderr(), 30)

    def dismiss_box(self):
        # The box has the keyboard's focus as it shows.
        subprocess.run(["wtype", "-k", "Return"], env=self.sway.env, check=True, timeout=PATIENCE)
        status, _ = self.twilk.wait_exit()
        return status


class WaylandTest(DesktopTest):
    render = None
    virtual_pointer = None

    def setUp(self):
        absent = missing("sway", "swaymsg", "grim", "wtype")
        if absent:
            self.skipTest(f"not installed: {', '.join(absent)} (scripts/packages/test)")
        self.twilk = None

    def diagnostics(self):
        return self.twilk.stderr() if self.twilk else ""

    def test_scenarios(self):
        skipped = scenarios.run_all(lambda: WaylandDriver(self.executable, self.virtual_pointer))
        check(set(skipped) == {"expose"}, f"skipped: {skipped}")

    def test_scales(self):
        """At output scales 1, 2 and 3, a run at a held clock shows what twilk-render draws, each of
        its pixels a whole scale x scale block of the screen."""
        self.check_scales(((1, 1), (2, 2), (3, 3)))

    def test_scale_change(self):
        """The same after the output's scale changed under the window, from 1 to 2 and from 3 to 1."""
        self.check_scales(((1, 2), (3, 1)))

    def check_scales(self, cases):
        for opened_at, scale in cases:
            sway = Sway(opened_at, self.virtual_pointer, max(opened_at, scale))
            try:
                self.twilk = Twilk(sway, self.executable, {"TWILK_CLOCK_FIXED": str(HELD_CLOCK)})
                left, top, width, height = sway.window()
                check((width, height) == (WIDTH, HEIGHT),
                      f"at scale {opened_at} the window opened at {width} x {height}, not {WIDTH} x {HEIGHT}")
                self.twilk.wait_idle()
                if scale != opened_at:
                    sway.swaymsg("output", "HEADLESS-1", "scale", scale)
                    # Where it was may now be off the output.
                    sway.swaymsg(f'[app_id="{APP_ID}"]', "move", "position", "center")
                    # sway lays the window out again in steps of its own (a new scale, then a new
                    # size), each of which the program takes as it comes: the click waits until the
                    # window has kept one geometry for a second and the program is idle on it.
                    settled = {"geometry": None, "since": time.monotonic()}

                    def steady():
                        now = sway.window()
                        if now != settled["geometry"]:
                            settled.update(geometry=now, since=time.monotonic())
                        return time.monotonic() - settled["since"] >= 1.0 and now
                    poll("the window to settle at the new scale", steady, 30, 0.1)
                    self.twilk.wait_idle()
                    left, top, width, height = sway.window()
                    self.twilk.wait_idle()
                mark = self.twilk.reads()
                sway.click(left + width // 2, top + height // 2)
                runs = self.twilk.runs_since(mark, width)
                where = f"at scale {scale}" + (f" (opened at {opened_at})" if scale != opened_at else "")
                check(runs == 1, f"{where} a click made {runs:g} runs at {width} px")
                shot = sway.screenshot(left, top, width, height)
                check((shot.width, shot.height) == (width * scale, height * scale),
                      f"{where} the window is {shot.width} x {shot.height} device pixels")
                pixels, mixed = shot.shrunk(scale)
                check(not mixed, f"{where}, {len(mixed)} blocks are not one colour, the first {mixed[:3]}")
                expected = self.rendered(width, height)
                differing = sum(pixels.rgb[i:i + 3] != expected.rgb[i:i + 3] for i in range(0, len(pixels.rgb), 3))
                check(differing == 0, f"{where}, {differing} pixels differ from twilk-render's")
                self.twilk.stop()
                self.twilk = None
            finally:
                if self.twilk:
                    self.twilk.stop()
                sway.stop()

    def rendered(self, width, height):
        with tempfile.TemporaryDirectory(prefix="twilk-render-") as folder:
            out = os.path.join(folder, "run.png")
            subprocess.run([self.render, "--clock", str(HELD_CLOCK), "--size", f"{width}x{height}", "--out", out],
                           check=True, capture_output=True, timeout=PATIENCE)
            return decode_with_imagemagick(out)

    def test_error_box(self):
        """At scale 2 the error box of a program that cannot start shows crisp, each of its pixels a
        whole 2 x 2 block, in its face and ink with its OK button; Enter, Escape and OK each dismiss
        it, and the program ends with status 1."""
        for dismiss in ("Return", "Escape", "OK"):
            with tempfile.TemporaryDirectory(prefix="twilk-box-") as folder:
                sway = Sway(2, self.virtual_pointer)
                try:
                    env, number = no_fonts(folder)
                    self.twilk = Twilk(sway, self.executable, env)
                    left, top, width, height = sway.window()
                    self.twilk.wait_idle()
                    check(f"Run-time error '{number}':" in self.twilk.stderr(), f"stderr: {self.twilk.stderr()!r}")
                    pixels, mixed = sway.screenshot(left, top, width, height).shrunk(2)
                    check(not mixed, f"{len(mixed)} blocks of the box are not one colour, the first {mixed[:3]}")
                    colours = {pixels.pixel(x, y) for y in range(height) for x in range(width)}
                    check({BOX_FACE, BOX_INK, BOX_BUTTON} <= colours, f"the box's colours: {sorted(colours)[:8]}")
                    if dismiss == "OK":
                        button = pixels.where(lambda pixel: pixel == BOX_BUTTON)
                        x = (min(p[0] for p in button) + max(p[0] for p in button)) // 2
                        y = (min(p[1] for p in button) + max(p[1] for p in button)) // 2
                        sway.click(left + x, top + y)
                    else:
                        subprocess.run(["wtype", "-k", dismiss], env=sway.env, check=True, timeout=PATIENCE)
                    status, _ = self.twilk.wait_exit()
                    check(status == 1, f"exit status {status} after {dismiss}")
                finally:
                    if self.twilk:
                        self.twilk.stop()
                        self.twilk = None
                    sway.stop()

    def test_fractional(self):
        """On KWin at 1.25 and 1.5 the window's buffer is its logical size times the compositor's
        preferred scale, so that each buffer pixel is one device pixel; the logical size is the
        described one at the whole scale the loop makes of it. (KWin has no screenshots without a
        session bus; what reaches the screen is read from the program's own protocol log.)"""
        if missing("kwin_wayland"):
            self.skipTest("kwin_wayland is not installed (scripts/packages/test)")
        for scale in (1.25, 1.5):
            with tempfile.TemporaryDirectory(prefix="twilk-kwin-") as folder:
                # The installed binary carries a file capability that a container may refuse to
                # grant; a copy carries none.
                os.chmod(folder, 0o755)
                kwin = shutil.copy(shutil.which("kwin_wayland"), folder)
                compositor = Compositor([kwin, "--virtual", "--width", "1600", "--height", "1200", "--scale", str(scale),
                                         "--socket", "wayland-twilk"], {"QT_QPA_PLATFORM": "offscreen"})
                try:
                    self.twilk = Twilk(compositor, self.executable, {"WAYLAND_DEBUG": "client"})
                    log = poll("the window's first present", lambda: "set_destination" in self.twilk.stderr() and
                               self.twilk.stderr(), 60)
                    self.twilk.wait_idle()
                    check(self.twilk.process.poll() is None, f"twilk ended: {self.twilk.stderr()[-2000:]}")
                    log = self.twilk.stderr()
                    preferred = int(re.findall(r"preferred_scale\((\d+)\)", log)[-1])
                    buffer = tuple(map(int, re.findall(r"create_buffer\(new id wl_buffer@\d+, 0, (\d+), (\d+),", log)[-1]))
                    destination = tuple(map(int, re.findall(r"set_destination\((\d+), (\d+)\)", log)[-1]))
                    whole = int(scale + 0.5)
                    logical = (round_half_up(WIDTH * whole / scale), round_half_up(HEIGHT * whole / scale))
                    device = tuple(round_half_up(size * scale) for size in logical)
                    check(preferred == scale * 120, f"KWin at {scale} prefers {preferred}/120")
                    check((destination, buffer) == (logical, device),
                          f"at {scale}: a {buffer[0]} x {buffer[1]} buffer shown at {destination[0]} x {destination[1]},"
                          f" not {device[0]} x {device[1]} at {logical[0]} x {logical[1]}")
                finally:
                    if self.twilk:
                        self.twilk.stop()
                        self.twilk = None
                    compositor.stop()

    def test_libdecor(self):
        """weston offers no server-side decorations: libdecor draws the frame, a title bar above the
        picture, which shows whole."""
        if missing("weston", "weston-screenshooter"):
            self.skipTest("weston is not installed (scripts/packages/test)")
        weston = Weston()
        try:
            self.twilk = Twilk(weston, self.executable)
            def plugin():
                check(self.twilk.process.poll() is None, f"twilk ended: {self.twilk.stderr()}")
                with open(f"/proc/{self.twilk.process.pid}/maps") as maps:
                    return "libdecor-cairo" in maps.read()
            poll("libdecor's plugin in the program", plugin, 30)
            self.twilk.wait_idle()
            # The picture's top left corner (the first place, row by row, where its smooth sky
            # matches), wherever weston put the window.
            corner = [untouched(x, y) for y in range(4) for x in range(16)]
            def corner_at(shot, left, top):
                return all(near(shot.pixel(left + x, top + y), corner[y * 16 + x], PICTURE_TOLERANCE)
                           for y in range(4) for x in range(16))
            def found():
                shot = self.weston_screenshot(weston)
                places = ((left, top) for top in range(shot.height - 4) for left in range(shot.width - 16)
                          if near(shot.pixel(left, top), corner[0], PICTURE_TOLERANCE) and corner_at(shot, left, top))
                place = next(places, None)
                return place and (shot, *place)
            shot, left, top = poll("the picture's corner on weston's screen", found, 60, 0.5)
            check(left + WIDTH <= shot.width and top + HEIGHT <= shot.height, f"the window at {left},{top} is cut off")
            content = Image(WIDTH, HEIGHT, b"".join(
                shot.rgb[((top + y) * shot.width + left) * 3:((top + y) * shot.width + left + WIDTH) * 3]
                for y in range(HEIGHT)))
            changed = changed_pixels(content, step=9)
            check(not changed, f"{len(changed)} sampled pixels of the window are not the picture, the first {changed[:3]}")
            # The title bar: a band of one colour right above the picture, with the title and the
            # buttons drawn on it.
            band = [shot.pixel(left + x, top - TITLE_BAR // 2) for x in range(WIDTH)]
            ground = max(set(band), key=band.count)
            marks = sum(pixel != ground for pixel in band)
            check(band.count(ground) > WIDTH // 2 and marks > 0,
                  f"above the picture: {band.count(ground)} of {WIDTH} pixels of one colour, {marks} others")
        finally:
            if self.twilk:
                self.twilk.stop()
            weston.stop()

    def weston_screenshot(self, weston):
        with tempfile.TemporaryDirectory(prefix="twilk-shot-") as folder:
            done = subprocess.run(["weston-screenshooter"], env=weston.env, cwd=folder, capture_output=True,
                                  timeout=PATIENCE)
            shots = os.listdir(folder)
            check(done.returncode == 0 and len(shots) == 1, f"weston-screenshooter: {done.stderr!r}")
            return decode_with_imagemagick(os.path.join(folder, shots[0]))

    def test_no_compositor(self):
        """Where no compositor answers the program says so at once, on stderr, with status 1."""
        with tempfile.TemporaryDirectory(prefix="twilk-") as runtime:
            env = {key: value for key, value in os.environ.items() if key not in ("WAYLAND_DISPLAY", "DISPLAY")}
            done = subprocess.run([self.executable], env={**env, "XDG_RUNTIME_DIR": runtime}, capture_output=True,
                                  text=True, timeout=PATIENCE)
        check(done.returncode == 1 and "Run-time error '57':" in done.stderr,
              f"status {done.returncode}, stderr {done.stderr!r}")


class Weston(Compositor):
    """weston on the headless backend, with no animation: by default it fades the desktop in at its
    start and the windows out at their close, and a screenshot taken during the fade shows every
    pixel of the window a little darker than the program drew it."""

    def __init__(self):
        self._config = config_file("twilk-weston-", "[shell]\nstartup-animation=none\nanimation=none\n"
                                   "close-animation=none\nfocus-animation=none\n")
        width, height = OUTPUT_SIZE
        # --debug lets weston-screenshooter shoot.
        try:
            super().__init__(["weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0", "--debug",
                              f"--config={self._config}", f"--width={width}", f"--height={height}",
                              "--socket=wayland-twilk"], {})
        except BaseException:
            os.unlink(self._config)
            raise


def round_half_up(value):
    return int(value + 0.5)


def prepare(case, executable, render, virtual_pointer):
    case.executable, case.render, case.virtual_pointer = executable, render, virtual_pointer
    return contextlib.nullcontext()


if __name__ == "__main__":
    sys.exit(main(WaylandTest, sys.argv, __doc__, arguments=3, prepare=prepare))
