#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the form events fuzzer into tests/fuzz/corpus/.

Each seed is a short script in the fuzzer's input layout (form_events_fuzzer.cpp, Decoder): four
bytes of starting time, then opcode bytes with their parameters. The fuzzer's own finds are kept
next to these (scripts/fuzz.sh --keep); this only rewrites the files named seed-*.
"""
import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"

LEFT, MIDDLE, RIGHT = 0, 180, 220
NONE, SHAPES, ANIMATION = 0, 1, 3
DRAW_FIRST = 4
FAIL = 248


def delay(ms):
    assert ms % 3 == 0 and ms < 750, ms
    return ms // 3


def click(x, y, ms=300):
    """Pressed `ms` after the last pointer event, released ms % 8 after the press."""
    return [0, delay(ms), x + 4, y + 4]


def double_click(x, y, gap_ms=100, dx=1, dy=0, ms=300):
    return [4, delay(ms), x + 4, y + 4, gap_ms // 2, (dx + 3) | (dy + 3) << 3]


def press(x, y, button=LEFT, ms=300):
    return [6, button, delay(ms), x + 4, y + 4]


def release(x, y, button=LEFT, ms=3):
    return [9, button, delay(ms), x + 4, y + 4]


def expose():
    return [12]


def no_area(kind, extent=40):
    return [14, kind, extent - 1]


def minimise():
    return [15]


def restore(maximise=False):
    return [16, 1 if maximise else 0]


def resize(width, height):
    return [17, width - 1, height - 1]


def close(kind=0):
    return [20, kind]


def ignored(kind):
    return [21, kind]


def run(plan=SHAPES | DRAW_FIRST):
    """What follows is queued by the handler's next run, which draws as `plan` says."""
    return [22, plan]


def impossible_size(kind):
    return [26, kind]


def wait(ms):
    return [27, delay(ms)]


def near_click(dx, dy, ms=30):
    return [29, delay(ms), (dx + 3) | (dy + 3) << 3]


def script(*operations, start=1000):
    data = bytearray(struct.pack("<I", start))
    for operation in operations:
        data += bytes(operation)
    return bytes(data)


SEEDS = {
    "header-only": script(),
    "click": script(click(5, 5)),
    "click-and-close": script(click(5, 5), close()),
    "click-outside": script(click(45, 5)),
    "release-outside": script(press(5, 5), release(45, 5)),
    "release-on-the-edge": script(press(39, 29), release(39, 29), press(20, 20, ms=600), release(40, 29)),
    "double-click": script(double_click(5, 5)),
    "double-click-too-far": script(double_click(5, 5, dx=3)),
    # Second presses 500 and 499 ms after the first.
    "double-click-too-slow": script(click(5, 5, ms=306), wait(498), near_click(1, 0, ms=0)),
    "double-click-just-in-time": script(click(5, 5, ms=303), wait(492), near_click(1, 1, ms=0)),
    "triple-click": script(double_click(5, 5), near_click(0, 0)),
    "double-click-across-wrap": script(click(5, 5), near_click(1, 0), start=0xFFFFFF80),
    "middle-between-clicks": script(click(5, 5), press(5, 5, MIDDLE, ms=3), release(5, 5, MIDDLE), near_click(0, 0)),
    "right-release-while-down": script(press(5, 5), release(5, 5, RIGHT), release(5, 5)),
    "two-presses-one-release": script(press(5, 5), press(20, 20, ms=30), release(20, 20)),
    "expose": script(expose()),
    "click-then-expose": script(click(5, 5), expose(), click(20, 20, ms=600)),
    "minimise-click": script(minimise(), click(5, 5)),
    "minimise-restore-click": script(minimise(), restore(), click(5, 5)),
    "minimise-maximise": script(minimise(), resize(50, 40), restore(maximise=True), click(5, 5)),
    "no-height": script(no_area(0), click(5, 5), expose()),
    "no-width": script(no_area(1, 30), click(5, 5)),
    "no-area": script(no_area(2), click(5, 5), resize(30, 20), click(10, 10, ms=600)),
    "enlarge": script(click(5, 5), resize(64, 48), click(60, 40, ms=600)),
    "shrink": script(click(5, 5), resize(10, 8), click(20, 20, ms=600), click(5, 5, ms=600)),
    "one-pixel": script(resize(1, 1), click(0, 0), click(0, 0, ms=600)),
    "smaller-than-picture": script(resize(8, 6), click(2, 2), resize(16, 12), click(3, 3, ms=600)),
    "resize-during-run": script(click(5, 5), run(), resize(60, 45), click(50, 40)),
    "resize-there-and-back-during-run": script(click(5, 5), run(), resize(60, 45), resize(40, 30)),
    "resize-between-press-and-release": script(press(35, 25), resize(20, 15), release(35, 25)),
    "resize-between-press-and-release-during-run":
        script(click(5, 5), run(), press(35, 25), resize(20, 15), release(35, 25), click(5, 5, ms=600)),
    "draw-after-resize": script(click(5, 5), run(SHAPES), resize(20, 10), click(5, 5, ms=600)),
    "click-during-run": script(click(5, 5), run(), click(20, 20)),
    "close-during-run": script(click(5, 5), run(), close(), click(20, 20)),
    "quit-during-run": script(click(5, 5), run(NONE), close(1), click(20, 20)),
    "events-after-close": script(close(), click(5, 5), expose(), resize(50, 40)),
    "other-window-close": script(close(2), click(5, 5)),
    "other-events": script(ignored(0), ignored(1), ignored(2), ignored(3), ignored(4), ignored(5), click(5, 5)),
    "resize-drops-size-events": script(ignored(2), no_area(0), resize(30, 20), click(5, 5)),
    "out-of-memory": script(impossible_size(0), click(5, 5)),
    "negative-size": script(impossible_size(1), click(5, 5)),
    "handler-error": script(click(5, 5), run(SHAPES | FAIL), click(20, 20)),
    "animation-on-a-sliver": script(resize(3, 20), click(1, 1), run(ANIMATION)),
    "animation-no-area": script(minimise(), click(1, 1), run(ANIMATION | DRAW_FIRST), restore()),
    "chain-of-runs": script(click(5, 5), run(), click(20, 20), run(NONE), expose(), click(30, 5), run(), close()),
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
