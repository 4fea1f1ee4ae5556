#!/usr/bin/env python3
"""Makes docs/screenshot.png: the twilk window after one finished run, on a private Xvfb.

Usage: screenshot.py TWILK_EXECUTABLE [OUTPUT.png]    (default: docs/screenshot.png)
"""

import os
import sys

# A tool run by hand: it finds the tests' helpers itself, where ctest would set the path.
sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
from twilk_tests.desktop import Desktop, Twilk  # noqa: E402  (after the path is set)
from twilk_tests.facts import ROOT  # noqa: E402


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    output = argv[2] if len(argv) == 3 else os.path.join(ROOT, "docs", "screenshot.png")
    with Desktop() as desktop:
        twilk = Twilk(desktop, os.path.abspath(argv[1]))
        try:
            twilk.wait_for_window()
            before = twilk.wait_idle()
            _, _, width, height, _ = desktop.x.geometry(twilk.window)
            twilk.click(width // 2, height // 2)
            twilk.wait_cpu(before + 0.05)
            twilk.wait_idle()
            twilk.screenshot().write_png(output)
        finally:
            twilk.stop()
    print(f"wrote {output}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
