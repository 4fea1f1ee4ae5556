#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the form events fuzzer into tests/fuzz/corpus/.

Each seed is a short script in the fuzzer's input layout (form_events_fuzzer.cpp, Decoder): a
header of starting time, the desktop's scale, its double-click limits, the window's opening size
and flags, then opcode bytes with their parameters. The fuzzer's own finds are kept next to these
(scripts/fuzz.sh --keep); this only rewrites the files named seed-*.
"""
import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

# Indexes into the fuzzer's kScales: what the desktop reports.
SCALE_1, SCALE_2, SCALE_3, SCALE_1_25, SCALE_1_5, SCALE_1_49, SCALE_2_5, SCALE_2_49, SCALE_HALF, SCALE_NAN = \
    0, 1, 2, 3, 4, 5, 6, 7, 8, 11
DEFAULT_LIMITS = 0
# The desktop's own limits: 128 + distance * 8 + an index into the fuzzer's times.
LIMIT_TIMES = {0: 0, 1: 1, 100: 2, 250: 3, 900: 4, 0x80000000: 5, 0xFFFFFFFF: 6, 500: 7}
PRIMARY, FIRST, SECOND, OTHER = 0, 5, 6, 7
NONE, SHAPES, ANIMATION = 0, 1, 3
DRAW_FIRST = 4
FAIL_END = 244
FAIL = 248
ENTER, SPACE, OTHER_KEY = 0, 1, 2


def limits(ms, distance):
    return 128 + distance * 8 + LIMIT_TIMES[ms]


def delay(ms):
    """Milliseconds on the fine steps of three."""
    assert ms % 3 == 0 and ms < 600, ms
    return ms // 3


def around_limit(offset):
    """The limit in force plus `offset` milliseconds, -20 to 19."""
    assert -20 <= offset < 20, offset
    return 220 + offset


def click(x, y, ms=300):
    """Pressed `ms` after the last pointer input, released ms % 8 after the press."""
    return [0, delay(ms), x + 4, y + 4]


def double_click(x, y, gap_ms=99, dx=1, dy=0, ms=300):
    return [4, delay(ms), x + 4, y + 4, delay(gap_ms), (dx + 3) | (dy + 3) << 3]


def press(x, y, kind=PRIMARY, ms=300):
    return [6, kind, delay(ms), x + 4, y + 4]


def release(x, y, other=False, ms=3, client=None):
    """`client`: the port's own client area (device pixels) at the release."""
    if client is None:
        return [9, 8 | (7 if other else 0), delay(ms), x + 4, y + 4]
    return [9, 7 if other else 0, delay(ms), x + 4, y + 4, client[0], client[1]]


def expose(x, y, width, height):
    return [12, x + 4, y + 4, width + 4, height + 4]


def size(width, height):
    return [14, width, height]


def minimise():
    return [15, 0]


def no_area(width_only, extent):
    return [15, 1 if width_only else 2, extent - 1]


def scale(index):
    return [16, index]


def key(which, down=True, command=False):
    return [17, which + (0 if down else 9) + (84 if command else 0)]


def close():
    return [20]


def cancel():
    return [21]


def run(plan=SHAPES | DRAW_FIRST):
    """What follows is queued by the handler's next run, which draws as `plan` says."""
    return [22, plan]


def impossible_size(kind):
    return [26, kind]


def wait(ms):
    return [27, delay(ms)]


def wait_around_limit(offset):
    return [27, around_limit(offset)]


def near_click(dx, dy, ms=30):
    return [29, delay(ms), (dx + 3) | (dy + 3) << 3]


def script(*operations, start=1000, at=SCALE_1, limit=DEFAULT_LIMITS, width=40, height=30, by_handle=False):
    data = bytearray(struct.pack("<I", start))
    data += bytes([at, limit, width, height, 1 if by_handle else 0])
    for operation in operations:
        data += bytes(operation)
    return bytes(data)


SEEDS = {
    "header-only": script(),
    "header-only-by-handle": script(by_handle=True),
    "click": script(click(5, 5)),
    "click-and-close": script(click(5, 5), close()),
    "click-by-handle": script(click(5, 5), by_handle=True),
    "click-outside": script(click(45, 5)),
    "release-outside": script(press(5, 5), release(45, 5)),
    "release-on-the-edge": script(press(39, 29), release(39, 29), press(20, 20, ms=594), release(40, 29)),
    "release-in-the-ports-client": script(press(30, 5), release(30, 5, client=(20, 10)), click(5, 5, ms=594)),
    "double-click": script(double_click(5, 5)),
    "double-click-too-far": script(double_click(5, 5, dx=3)),
    # Second presses at the limit and one before it.
    "double-click-too-slow": script(click(5, 5, ms=0), wait_around_limit(0), near_click(1, 0, ms=0)),
    "double-click-just-in-time": script(click(5, 5, ms=0), wait_around_limit(-1), near_click(1, 1, ms=0)),
    "double-click-desktops-limits": script(click(5, 5), wait(597), near_click(3, 3, ms=297),
                                           limit=limits(900, 4)),
    "double-click-never": script(double_click(5, 5, gap_ms=0, dx=0), limit=limits(0, 2)),
    "double-click-always": script(click(5, 5), wait(597), near_click(0, 0), limit=limits(0xFFFFFFFF, 0)),
    "platform-says-second": script(click(5, 5), press(30, 20, SECOND, ms=597), release(30, 20)),
    "platform-says-first": script(click(5, 5), press(5, 5, FIRST, ms=30), release(5, 5)),
    "triple-click": script(double_click(5, 5), near_click(0, 0)),
    "double-click-across-wrap": script(click(5, 5), near_click(1, 0), start=0xFFFFFF80),
    "other-button-between-clicks": script(click(5, 5), press(5, 5, OTHER, ms=3), release(5, 5, other=True),
                                          near_click(0, 0)),
    "other-release-while-down": script(press(5, 5), release(5, 5, other=True), release(5, 5)),
    "two-presses-one-release": script(press(5, 5), press(20, 20, ms=30), release(20, 20)),
    "cancelled-press": script(press(5, 5), cancel(), release(5, 5), click(5, 5, ms=594)),
    "cancel-ends-the-pair": script(click(5, 5), cancel(), near_click(0, 0)),
    "enter": script(key(ENTER), key(ENTER, down=False)),
    "space-held": script(key(SPACE), key(SPACE), key(SPACE), key(SPACE, down=False), key(SPACE)),
    "enter-and-space": script(key(ENTER), key(SPACE), key(ENTER), key(SPACE, down=False), key(SPACE)),
    "key-with-command": script(key(ENTER, command=True), key(ENTER), key(ENTER, down=False), key(ENTER)),
    "key-after-cancel": script(key(SPACE), cancel(), key(SPACE)),
    "other-key": script(key(OTHER_KEY), key(OTHER_KEY, down=False)),
    "key-while-minimised": script(minimise(), key(ENTER), key(ENTER, down=False), size(40, 30), key(ENTER)),
    "key-between-press-and-release": script(press(5, 5), key(SPACE), release(5, 5)),
    "key-during-run": script(click(5, 5), run(), key(ENTER), key(ENTER), key(ENTER, down=False), key(ENTER)),
    "expose": script(expose(0, 0, 40, 30)),
    "expose-partly-outside": script(click(5, 5), expose(-3, -2, 8, 6), expose(38, 28, 10, 10)),
    "click-then-expose": script(click(5, 5), expose(0, 0, 40, 30), click(20, 20, ms=594)),
    "minimise-click": script(minimise(), click(5, 5)),
    "minimise-restore-click": script(minimise(), size(40, 30), click(5, 5)),
    "no-height": script(no_area(True, 40), click(5, 5), expose(0, 0, 40, 30)),
    "no-width": script(no_area(False, 30), click(5, 5)),
    "enlarge": script(click(5, 5), size(96, 72), click(90, 70, ms=594)),
    "shrink": script(click(5, 5), size(10, 8), click(20, 20, ms=594), click(5, 5, ms=594)),
    "one-pixel": script(size(1, 1), click(0, 0), click(0, 0, ms=594)),
    "smaller-than-picture": script(size(3, 2), click(2, 1), size(16, 12), click(3, 3, ms=594)),
    "same-size-again": script(click(5, 5), size(40, 30), click(6, 6, ms=594)),
    "resize-during-run": script(click(5, 5), run(), size(60, 45), click(50, 40)),
    # A new, empty framebuffer for a size that ends where it was: all of it shown again.
    "size-round-trip-during-run": script(click(5, 5), run(), size(60, 45), size(40, 30), click(20, 20)),
    "resize-between-press-and-release": script(press(35, 25), size(20, 15), release(35, 25)),
    "draw-after-resize": script(click(5, 5), run(SHAPES), size(20, 10), click(5, 5, ms=594)),
    "opens-at-scale-2": script(click(5, 5), expose(3, 3, 2, 1), at=SCALE_2, width=41, height=21),
    "opens-at-scale-3-with-strips": script(click(5, 5), expose(39, 0, 2, 29), click(40, 5, ms=594),
                                           at=SCALE_3, width=41, height=29),
    "opens-at-1.5": script(click(5, 5), at=SCALE_1_5, width=61, height=45),
    "opens-at-1.49": script(click(5, 5), at=SCALE_1_49),
    "opens-at-2.5": script(click(5, 5), at=SCALE_2_5, width=80, height=61),
    "opens-at-2.49": script(click(5, 5), at=SCALE_2_49, width=81, height=60),
    "opens-at-nan": script(click(5, 5), at=SCALE_NAN),
    "opens-at-half": script(click(5, 5), at=SCALE_HALF),
    "opens-empty": script(click(0, 0), size(5, 5), click(1, 1, ms=594), width=0, height=0),
    "scale-up-and-down": script(click(5, 5), scale(SCALE_2), click(5, 5, ms=594), scale(SCALE_1_25), expose(0, 0, 9, 9)),
    "scale-same-whole": script(click(5, 5), scale(SCALE_1_25), scale(SCALE_1_49), click(5, 5, ms=594)),
    "scale-during-run": script(click(5, 5), run(), scale(SCALE_3), size(95, 70), click(90, 60)),
    "scale-while-minimised": script(minimise(), scale(SCALE_2), size(41, 21), click(39, 19)),
    "double-click-distance-in-device-pixels": script(click(10, 10), near_click(2, 2), at=SCALE_2, width=60, height=40),
    "click-during-run": script(click(5, 5), run(), click(20, 20)),
    "close-during-run": script(click(5, 5), run(), close(), click(20, 20)),
    "close-during-run-by-handle": script(click(5, 5), run(NONE), close(), click(20, 20), by_handle=True),
    "events-after-close": script(close(), click(5, 5), expose(0, 0, 40, 30), size(50, 40)),
    "events-after-close-by-handle": script(close(), click(5, 5), size(50, 40), by_handle=True),
    "out-of-memory": script(impossible_size(0), click(5, 5)),
    "out-of-memory-at-scale-2": script(impossible_size(0), click(5, 5), at=SCALE_2),
    "negative-width": script(impossible_size(1), click(5, 5)),
    "negative-height-at-scale-3": script(impossible_size(2), click(5, 5), at=SCALE_3),
    "handler-error": script(click(5, 5), run(SHAPES | FAIL), click(20, 20)),
    "run-cannot-end": script(click(5, 5), run(SHAPES | FAIL_END), click(20, 20)),
    "handler-error-by-handle": script(click(5, 5), run(SHAPES | FAIL), click(20, 20), by_handle=True),
    "animation-on-a-sliver": script(size(3, 20), click(1, 1), run(ANIMATION)),
    "animation-on-a-sliver-at-scale-2": script(size(7, 40), click(1, 1), run(ANIMATION | DRAW_FIRST), at=SCALE_2),
    "animation-no-area": script(minimise(), key(SPACE), click(1, 1), run(ANIMATION | DRAW_FIRST), size(3, 3)),
    "chain-of-runs": script(click(5, 5), run(), click(20, 20), run(NONE), expose(0, 0, 40, 30), click(30, 5),
                            run(), key(ENTER), run(SHAPES), close()),
}


def main():
    CORPUS.mkdir(exist_ok=True)
    for old in CORPUS.glob("seed-*"):
        old.unlink()
    for name, data in SEEDS.items():
        (CORPUS / f"seed-{name}").write_bytes(data)
    print(f"{len(SEEDS)} seeds in {CORPUS}")


if __name__ == "__main__":
    main()
