"""What the Python tests share: the facts they hold twilk to (facts), an image read back from a
screen or a canvas (image), waiting without racing the machine's load (waiting), a private X
desktop with the program on it (desktop, desktop_test), and headless Chromium (browser).

CTest puts tests/support on PYTHONPATH for every Python test; to run one by hand, do the same.
"""
