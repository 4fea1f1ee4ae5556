"""A private X desktop for driving twilk as a user would: an Xvfb server of its own, the
program, the mouse (xdotool), screenshots and a few window-manager requests made through Xlib.

Standard library only; Xlib is reached through ctypes.
"""

import ctypes
import ctypes.util
import os
import re
import select
import subprocess
import sys
import tempfile
import time

from twilk_tests.facts import PICTURE, PICTURE_TOLERANCE, TITLE, YELLOW, run_reads
from twilk_tests.image import Image, decode_with_imagemagick
from twilk_tests.waiting import PATIENCE, Failure, check, patience, poll  # noqa: F401  (re-exported)


def near(a, b, tolerance):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def changed_pixels(shot, step=7):
    """Sampled pixels of a screenshot that differ from the untouched client area."""
    return [(x, y) for y in range(0, shot.height, step) for x in range(0, shot.width, step)
            if not near(shot.pixel(x, y), untouched(x, y), PICTURE_TOLERANCE)]


_picture = None


def untouched(x, y):
    """What the client area shows at (x, y) where nothing has been drawn: the photograph, and yellow
    beyond it."""
    global _picture
    if _picture is None:
        _picture = decode_with_imagemagick(PICTURE)
    return _picture.pixel(x, y) if x < _picture.width and y < _picture.height else YELLOW


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


class _XErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p), ("resourceid", ctypes.c_ulong),
                ("serial", ctypes.c_ulong), ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]


_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_XErrorEvent))

_CLIENT_MESSAGE = 33
_Z_PIXMAP = 2
_IS_VIEWABLE = 2


class Xlib:
    """The few Xlib requests the tests make themselves."""

    def __init__(self, display):
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(_XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_XWindowAttributes)]
        lib.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                              ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                              ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        lib.XCreateSimpleWindow.restype = ctypes.c_ulong
        lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                            ctypes.c_ulong]
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.POINTER(_XEvent)]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                   ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                   ctypes.POINTER(ctypes.c_uint)]
        lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.c_void_p)]
        lib.XFree.argtypes = [ctypes.c_void_p]
        lib.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XSetErrorHandler.argtypes = [_ERROR_HANDLER]
        lib.XSetErrorHandler.restype = ctypes.c_void_p
        for name in ("XMapWindow", "XUnmapWindow"):
            getattr(lib, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        lib.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong]
        self._lib = lib
        self._xtest = None
        # Xlib's own handler ends the process, which would leave the server and the program
        # behind; errors are noted instead and turned into failures where they matter.
        self.errors = []
        self._on_error = _ERROR_HANDLER(self._note_error)
        lib.XSetErrorHandler(self._on_error)
        self._display = lib.XOpenDisplay(display.encode())
        check(self._display, f"cannot open display {display}")
        self.root = lib.XDefaultRootWindow(self._display)

    def _note_error(self, display, event):
        self.errors.append((event.contents.request_code, event.contents.error_code))
        return 0

    def close(self):
        self._lib.XCloseDisplay(self._display)

    def windows_named(self, name):
        """Top-level windows whose _NET_WM_NAME is `name`."""
        return [window for window in self.children(self.root) if self.title(window) == name]

    def children(self, window):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self._lib.XQueryTree(self._display, window, ctypes.byref(root), ctypes.byref(parent),
                                    ctypes.byref(children), ctypes.byref(count)):
            return []
        found = [children[i] for i in range(count.value)]
        if children:
            self._lib.XFree(ctypes.cast(children, ctypes.c_void_p))
        return found

    def focus(self):
        """The window that has the keyboard focus."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        self._lib.XGetInputFocus(self._display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def title(self, window):
        """The window's _NET_WM_NAME: the title as the program wrote it, in UTF-8."""
        actual_type, actual_format = ctypes.c_ulong(), ctypes.c_int()
        items, after, value = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        name = self._lib.XInternAtom(self._display, b"_NET_WM_NAME", 0)
        if self._lib.XGetWindowProperty(self._display, window, name, 0, 1024, 0, 0, ctypes.byref(actual_type),
                                        ctypes.byref(actual_format), ctypes.byref(items), ctypes.byref(after),
                                        ctypes.byref(value)) != 0 or not value.value:
            return None
        try:
            return ctypes.string_at(value.value, items.value).decode(errors="replace")
        finally:
            self._lib.XFree(value)

    def geometry(self, window):
        """(x, y, width, height, viewable) with x, y on the screen."""
        attributes = _XWindowAttributes()
        check(self._lib.XGetWindowAttributes(self._display, window, ctypes.byref(attributes)),
              f"window {window:#x} is gone")
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self._lib.XTranslateCoordinates(self._display, window, self.root, 0, 0, ctypes.byref(x), ctypes.byref(y),
                                        ctypes.byref(child))
        return x.value, y.value, attributes.width, attributes.height, attributes.map_state == _IS_VIEWABLE

    def screenshot(self, window):
        """What the window shows now (its client area), read back from the screen."""
        _, _, width, height, _ = self.geometry(window)
        return self.area(window, 0, 0, width, height)

    def cover(self, x, y, width, height):
        """Maps a plain window over the given part of the screen; returns it."""
        window = self._lib.XCreateSimpleWindow(self._display, self.root, x, y, width, height, 0, 0, 0x808080)
        self._lib.XMapRaised(self._display, window)
        self._lib.XSync(self._display, 0)
        poll("the covering window to show", lambda: self.geometry(window)[4], 10)
        return window

    def destroy(self, window):
        self._lib.XDestroyWindow(self._display, window)
        self._lib.XSync(self._display, 0)

    def area(self, window, left, top, width, height):
        """What a part of the window shows now, read back from the screen; the part must be on it."""
        wx, wy, _, _, _ = self.geometry(window)
        _, _, screen_width, screen_height, _ = self.geometry(self.root)
        # Xlib would end the process over a part reaching off the screen.
        check(wx + left >= 0 and wy + top >= 0 and wx + left + width <= screen_width and wy + top + height <= screen_height,
              f"part {left},{top} {width} x {height} of window {window:#x} reaches off the screen")
        image = self._lib.XGetImage(self._display, window, left, top, width, height, 0xFFFFFFFF, _Z_PIXMAP)
        check(image, f"XGetImage failed: {self.errors[-1:]}")
        try:
            xi = image.contents
            check(xi.bits_per_pixel == 32 and xi.byte_order == 0 and xi.red_mask == 0xFF0000,
                  "the screen is not 24-bit colour in 32-bit little-endian pixels")
            raw = ctypes.string_at(xi.data, xi.bytes_per_line * height)
            rgb = bytearray(width * height * 3)
            for y in range(height):
                row = raw[y * xi.bytes_per_line:y * xi.bytes_per_line + width * 4]
                out = y * width * 3
                rgb[out:out + width * 3:3] = row[2::4]
                rgb[out + 1:out + width * 3:3] = row[1::4]
                rgb[out + 2:out + width * 3:3] = row[0::4]
            return Image(width, height, bytes(rgb))
        finally:
            image.contents.destroy_image(image)

    def clicks(self, points, button=1):
        """Moves the pointer to each point on the screen in turn and presses and releases `button`
        there, through XTest and in one batch: the server stamps them all within milliseconds."""
        xtest = self._xtest_library()
        for x, y in points:
            xtest.XTestFakeMotionEvent(self._display, -1, x, y, 0)
            xtest.XTestFakeButtonEvent(self._display, button, 1, 0)
            xtest.XTestFakeButtonEvent(self._display, button, 0, 0)
        self._lib.XSync(self._display, 0)

    def _xtest_library(self):
        if self._xtest is None:
            xtest = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
            xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
            xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
            self._xtest = xtest
        return self._xtest

    def resize(self, window, width, height):
        """What xdotool windowsize asks, on this connection: ordered with this connection's other
        requests."""
        self._lib.XResizeWindow(self._display, window, width, height)
        self._lib.XSync(self._display, 0)

    def unmap(self, window):
        self._lib.XUnmapWindow(self._display, window)
        self._lib.XSync(self._display, 0)

    def map(self, window):
        self._lib.XMapWindow(self._display, window)
        self._lib.XSync(self._display, 0)

    def set_hidden(self, window, hidden):
        """Marks the window hidden (or not) in _NET_WM_STATE, as a compositing window manager does
        when it minimises a window and leaves it mapped."""
        atom = lambda name: self._lib.XInternAtom(self._display, name, 0)
        states = (ctypes.c_long * 1)(atom(b"_NET_WM_STATE_HIDDEN"))
        self._lib.XChangeProperty(self._display, window, atom(b"_NET_WM_STATE"), atom(b"ATOM"), 32, 0,
                                  ctypes.cast(states, ctypes.c_void_p), 1 if hidden else 0)
        self._lib.XSync(self._display, 0)

    def publish_settings(self, settings):
        """Takes the XSETTINGS selection of screen 0 and publishes `settings` (the property's
        bytes) as a settings daemon does; they stay published while this connection is open."""
        atom = lambda name: self._lib.XInternAtom(self._display, name, 0)
        owner = self._lib.XCreateSimpleWindow(self._display, self.root, 0, 0, 1, 1, 0, 0, 0)
        prop = atom(b"_XSETTINGS_SETTINGS")
        self._lib.XChangeProperty(self._display, owner, prop, prop, 8, 0, settings, len(settings))
        self._lib.XSetSelectionOwner(self._display, atom(b"_XSETTINGS_S0"), owner, 0)
        self._lib.XSync(self._display, 0)
        check(not self.errors, f"X errors while publishing the settings: {self.errors}")

    def request_close(self, window):
        """What a window manager sends when the user closes the window."""
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = self._lib.XInternAtom(self._display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = self._lib.XInternAtom(self._display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        check(self._lib.XSendEvent(self._display, window, 0, 0, ctypes.byref(event)), "XSendEvent failed")
        self._lib.XSync(self._display, 0)


class Desktop:
    """An Xvfb server on a free display, with a 24-bit screen."""

    def __init__(self, width=1600, height=1200, font_path=None):
        """`font_path`: the server's core font path, e.g. "built-ins" for only the fonts every
        X server has."""
        self._log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        fonts = ["-fp", font_path] if font_path else []
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp", "-noreset",
             *fonts],
            pass_fds=(write_end,), stdout=self._log, stderr=self._log)
        os.close(write_end)
        try:
            # The server writes the number and the newline separately, and takes it badly if
            # the pipe is gone before the newline.
            announced = b""
            deadline = time.monotonic() + PATIENCE
            while not announced.endswith(b"\n") and time.monotonic() < deadline:
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 64) if ready else b""
                if not chunk:
                    break
                announced += chunk
            number = announced.decode().strip() if announced.endswith(b"\n") else ""
        finally:
            os.close(read_end)
        if not number:
            self._log.seek(0)
            self.stop()
            raise Failure("Xvfb did not start: " + self._log.read().decode(errors="replace"))
        self.display = ":" + number
        self.env = dict(os.environ, DISPLAY=self.display)
        # On X11 even where the machine's own session is Wayland's: an empty WAYLAND_DISPLAY names
        # no compositor.
        self.env["WAYLAND_DISPLAY"] = ""
        # The desktop's scale is what the test publishes, not what the machine running it uses.
        self.env.pop("GDK_SCALE", None)
        self.x = Xlib(self.display)

    def stop(self):
        if hasattr(self, "x"):
            self.x.close()
        if self._server.poll() is None:
            self._server.terminate()
            try:
                self._server.wait(10)
            except subprocess.TimeoutExpired:
                self._server.kill()
                self._server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                              timeout=PATIENCE).stdout

    def windows_named(self, name):
        return self.x.windows_named(name)

    def size_window(self, window, width, height):
        """Sizes the window as dragging its frame would (xdotool windowsize), and waits until it
        has that size."""
        self.xdotool("windowsize", window, width, height)
        poll(f"the window to be {width} x {height}", lambda: self.x.geometry(window)[2:4] == (width, height), 10)

    def expose(self, window):
        """Covers the whole window and uncovers it: all of it must be painted again."""
        x, y, width, height, _ = self.x.geometry(window)
        self.x.destroy(self.x.cover(x, y, width, height))

    def merge_resources(self, text):
        """Merges `text` into the resource database on the root window (RESOURCE_MANAGER), as a
        desktop's session does with its settings (xrdb -merge)."""
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=text, env=self.env, text=True, check=True,
                       timeout=PATIENCE)

    def property(self, window, name):
        """What xprop shows of the window's property `name`, after the name; None if unset."""
        out = subprocess.run(["xprop", "-id", str(window), "-notype", name], env=self.env, capture_output=True,
                             text=True, check=True).stdout.strip()
        if not out.startswith(name) or out.endswith(("not found.", "no such atom on any window.")):
            return None
        return out[len(name):].lstrip(" =:")

    def window_class(self, window):
        """WM_CLASS: (instance, class)."""
        value = self.property(window, "WM_CLASS")
        return tuple(re.findall(r'"([^"]*)"', value or ""))


class ClockReads:
    """How many times a program has read the time-of-day clock, counted by the library the build
    makes for it (tests/support/clock_counter) and preloaded into the program. The program reads
    the clock at each reseed and nowhere else, so the count tells its runs exactly."""

    def __init__(self):
        library = os.environ.get("TWILK_CLOCK_COUNTER")
        check(library and os.path.exists(library),
              "TWILK_CLOCK_COUNTER names no clock-read counter library (ctest sets it for the desktop tests)")
        self._directory = tempfile.TemporaryDirectory(prefix="twilk-reads-")
        self.path = os.path.join(self._directory.name, "count")
        # A sanitized program's runtime must be loaded first; the counter comes right after it.
        preload = [os.environ.get("TWILK_PRELOAD_FIRST"), library]
        self.env = {"LD_PRELOAD": ":".join(p for p in preload if p), "TWILK_CLOCK_COUNT": self.path}

    def __call__(self):
        try:
            with open(self.path, "rb") as count:
                data = count.read(8)
        except FileNotFoundError:
            return 0
        return int.from_bytes(data, sys.byteorder) if len(data) == 8 else 0


class Twilk:
    """The program under test, started on a desktop."""

    def __init__(self, desktop, executable, env=None, wrapper=(), count_reads=None):
        """`wrapper`: a command the program is run under, such as valgrind and its options.
        `count_reads`: preload the clock-read counter, so that reads() counts the program's runs;
        unless told, wherever the environment names the counter (ctest's does)."""
        if count_reads is None:
            count_reads = bool(os.environ.get("TWILK_CLOCK_COUNTER"))
        self.desktop = desktop
        self.started = time.monotonic()
        self._stderr = tempfile.TemporaryFile()
        self._reads = ClockReads() if count_reads else None
        counting = self._reads.env if count_reads else {}
        self.process = subprocess.Popen([*wrapper, executable], env={**desktop.env, **counting, **(env or {})},
                                        stdout=subprocess.DEVNULL, stderr=self._stderr)
        self.window = None
        self.exit = None  # (status, cpu seconds) once reaped

    def reads(self):
        """The program's reads of the time-of-day clock so far: one as it starts, then
        run_reads(width) for each run (facts.py)."""
        check(self._reads is not None, "this program was started without the clock-read counter "
              "(TWILK_CLOCK_COUNTER names it; ctest sets it for the desktop tests)")
        return self._reads()

    def wait_reads(self, count, timeout=120):
        """Waits until the program has read the clock `count` times in all; returns the count."""
        return poll(f"twilk to read the clock {count} times", lambda: self.reads() >= count and self.reads(),
                    timeout, 0.01)

    def settle(self, target, quiet=5.0, timeout=1800):
        """Waits until the program has read the clock `target` times in all and gone idle, or has
        stopped short of that: read the clock no more and used no CPU for `quiet` seconds. Returns
        the count then. Progress keeps the wait going, however slowly it comes."""
        last = (self.reads(), self._stat())
        since = time.monotonic()
        deadline = since + timeout
        while True:
            count = self.reads()
            if count >= target:
                self.wait_idle()
                return self.reads()
            now = (count, self._stat())
            if now != last or now[1][0] == "R":
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return count
            if time.monotonic() > deadline:
                raise Failure(f"twilk still reading the clock after {timeout} s: {count} of {target} reads")
            time.sleep(0.05)

    def runs_since(self, before, width, expected=1):
        """Waits for the `expected` runs at `width` since the count was `before` (or for the program
        to stop short of them) and returns how many runs at `width` its clock reads come to (a
        fraction where they do not divide)."""
        return (self.settle(before + expected * run_reads(width)) - before) / run_reads(width)

    def wait_for_window(self, timeout=30):
        """Waits until the window is mapped; returns it."""
        def find():
            check(self.process.poll() is None, f"twilk exited early with {self.process.returncode}: {self.stderr()}")
            for window in self.desktop.windows_named(TITLE):
                if self.desktop.x.geometry(window)[4]:
                    return window
            return None
        self.window = poll("the twilk window", find, timeout)
        return self.window

    def stderr(self):
        self._stderr.seek(0)
        return self._stderr.read().decode(errors="replace")

    def _stat(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return fields[0], int(fields[11]) + int(fields[12])

    def cpu(self):
        """CPU seconds the program has used so far."""
        return self._stat()[1] / os.sysconf("SC_CLK_TCK")

    def wakeups(self):
        """How many times the program has gone to sleep and been woken, in all its threads: the
        kernel's count of their voluntary context switches, which a busy machine does not add to."""
        count = 0
        for task in os.listdir(f"/proc/{self.process.pid}/task"):
            try:
                with open(f"/proc/{self.process.pid}/task/{task}/status") as status:
                    count += sum(int(line.split()[1]) for line in status if line.startswith("voluntary_ctxt_switches:"))
            except FileNotFoundError:  # a thread that has ended since the listing
                pass
        return count

    def rss_kib(self):
        """The program's resident memory now (VmRSS), in KiB."""
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise Failure("no VmRSS in /proc/PID/status")

    def wait_idle(self, timeout=90, quiet=0.5):
        """Waits until the program sleeps and uses no CPU for `quiet` seconds; returns its CPU time."""
        timeout = patience(timeout)
        last = self._stat()
        since = time.monotonic()
        deadline = since + timeout
        while True:
            time.sleep(0.05)
            now = self._stat()
            if now[0] == "R" or now[1] != last[1]:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return now[1] / os.sysconf("SC_CLK_TCK")
            if time.monotonic() > deadline:
                raise Failure(f"twilk still busy after {timeout} s")

    def wait_cpu(self, seconds, timeout=60):
        """Waits until the program has used this much CPU in all."""
        poll(f"twilk to use {seconds:.2f} s of CPU", lambda: self.cpu() >= seconds, timeout, 0.01)

    def wait_exit(self, timeout=60):
        """Waits for the program to end; returns (exit status, CPU seconds it used)."""
        timeout = patience(timeout)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status, usage = os.wait4(self.process.pid, os.WNOHANG)
            if pid:
                self.process.returncode = os.waitstatus_to_exitcode(status)
                self.exit = (self.process.returncode, usage.ru_utime + usage.ru_stime)
                return self.exit
            time.sleep(0.05)
        raise Failure(f"twilk did not exit within {timeout} s")

    def click(self, x, y, repeat=1):
        """Presses and releases the left button at (x, y) in the client area."""
        args = ["mousemove", "--window", self.window, x, y, "click"]
        if repeat > 1:
            args += ["--repeat", repeat, "--delay", 60]
        self.desktop.xdotool(*args, 1)

    def screenshot(self):
        return self.desktop.x.screenshot(self.window)

    def stop(self):
        if self.process.poll() is None and self.exit is None:
            self.process.kill()
            self.process.wait()
