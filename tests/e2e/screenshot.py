#!/usr/bin/env python3
"""Makes docs/screenshot.png: the twilk window after one finished run, on a private Xvfb.

Usage: screenshot.py TWILK_EXECUTABLE [OUTPUT.png]    (default: docs/screenshot.png)
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of __pycache__
from desktop import Desktop, Twilk
from facts import ROOT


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
