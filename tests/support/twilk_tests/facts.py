"""What the Python tests hold twilk to, each fact written down once: the window it opens, the
colours it draws in, the double-click limits it applies when the desktop publishes none, how long a
run is, and how near a screen's pixel must be to the photograph to count as untouched.

Standard library only: imported by the desktop tests and by the command-line tool's tests alike.
"""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PICTURE = os.path.join(ROOT, "assets", "picture.jpg")
ICON = os.path.join(ROOT, "assets", "twilk.ico")
TITLE = "VESTRAN TWILK"


def _app_id():
    with open(os.path.join(ROOT, "cmake", "AppId.cmake")) as definition:
        return re.search(r'set\(TWILK_APP_ID "([^"]+)"\)', definition.read()).group(1)


# The class every window of the program carries, the desktop entry's id.
APP_ID = _app_id()

# The client area the window opens with.
WIDTH, HEIGHT = 1016, 741

# Beyond the photograph the client area is yellow; the text is dark blue.
YELLOW = (0xFF, 0xFF, 0x00)
DARK_BLUE = (0x03, 0x00, 0x43)

# A second press is a double-click when it comes within this long of the first and this near it,
# unless the desktop publishes limits of its own.
DOUBLE_CLICK_MS = 500
DOUBLE_CLICK_DISTANCE = 2

# Two JPEG decoders may round a little differently.
PICTURE_TOLERANCE = 4

# A run draws rings 2, 4, 6, ... and stops after the first whose radius passes this share (in per
# cent) of the client area's width.
RUN_REACH_PERCENT = 65


def run_reach(width):
    """The radius the last ring of a run at this width passes."""
    return width * RUN_REACH_PERCENT / 100


def run_cycles(width):
    """How many rings a run at this width draws: floor(0.65 W / 2) + 1, in whole numbers so that no
    rounding of 0.65 can move it."""
    return width * RUN_REACH_PERCENT // 200 + 1


# The program reads the time-of-day clock once as it starts (the random source's first seed),
# once as a run starts, and 199,999 times in each cycle's pause; nowhere else.
START_READS = 1
PAUSE_READS = 199_999


def run_reads(width):
    """The clock reads a run at this width makes."""
    return 1 + PAUSE_READS * run_cycles(width)


def cycle_reads(cycles):
    """The clock reads a run has made once `cycles` of its pauses are over."""
    return 1 + PAUSE_READS * cycles
