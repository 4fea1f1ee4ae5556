"""The page in headless Chromium: the same program as the desktop's, on the browser's APIs.

Usage: test_web.py --site TEST_SITE --shipped-site SITE [unittest arguments]

TEST_SITE is the page built with the tests' hooks (tests/web/hooks), SITE the page as it ships.
"""
import argparse
import base64
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from twilk_tests import browser, scenarios
from twilk_tests.facts import DARK_BLUE, HEIGHT, TITLE, WIDTH, YELLOW, run_reach, run_reads
from twilk_tests.waiting import Failure, check, poll
from twilk_tests.image import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
SITE = None  # the page with the tests' hooks (tests/web/hooks)
SHIPPED_SITE = None  # the page as it ships
AXE = None  # axe-core's axe.min.js, fetched by the test build with npm
PICTURE_SIZE = (1024, 946)
# Small client areas keep the runs short where the check does not need the whole window.
SMALL = (200, 130)
# The height of a line of the program's text, in pixels: DejaVu Sans at 13.5 points.
TEXT_LINE = 21
# Screens people have: CSS pixels, device pixels per CSS pixel, whether a phone's or a tablet's.
SCREENS = [(1366, 657, 1, False), (1280, 600, 1.5, False), (1536, 730, 1.25, False), (1440, 790, 2, False),
           (1920, 970, 1, False), (390, 844, 3, True), (844, 340, 3, True), (412, 915, 2.625, True),
           (768, 1024, 2, True), (1024, 700, 2, True)]
# Zooms and screens' densities: devicePixelRatio.
RATIOS = [1, 1.1, 1.25, 1.5, 1.75, 2, 2.25, 2.625, 3, 3.5, 4]


def decoded_picture():
    """assets/picture.jpg as ImageMagick decodes it: another decoder than the browser's."""
    raw = subprocess.run(['convert', os.path.join(ROOT, 'assets', 'picture.jpg'), '-depth', '8', 'rgb:-'],
                         check=True, capture_output=True).stdout
    width, height = PICTURE_SIZE
    assert len(raw) == width * height * 3
    return lambda x, y: tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3])


def png_pixels(png):
    """A PNG's pixels, through ImageMagick."""
    size = subprocess.run(['identify', '-format', '%w %h', 'png:-'], input=png, check=True,
                          capture_output=True).stdout.split()
    rgba = subprocess.run(['convert', 'png:-', '-depth', '8', 'rgba:-'], input=png, check=True,
                          capture_output=True).stdout
    return Image.from_rgba(int(size[0]), int(size[1]), rgba)


class PageDriver:
    """The scenarios' driver (twilk_tests/scenarios.py) for the page, in the test's browser. Runs
    are counted from what the page reports of each: the clock reads it made."""

    def __init__(self, test):
        self.test = test
        self.driver = test.driver

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pass

    def start(self):
        started = self.test.open()
        check(started['fatal'] is None, 'the page did not start: %s' % started['fatal'])

    def start_failing(self):
        self.test.open('?fail=face')
        return 53

    def mark(self):
        return len(browser.state(self.driver)['runs'])

    def run_started(self, mark):
        browser.wait_for(self.driver, lambda s: len(s['runs']) > mark)

    def reads_since(self, mark, expected):
        def reads(current):
            return sum(run['clockReads'] for run in current['runs'][mark:] if run['phase'] == 'end')
        settled = {'count': -1, 'since': time.monotonic()}

        def done(current):
            count = len(current['runs'])
            if count != settled['count']:
                settled.update(count=count, since=time.monotonic())
            finished = len(current['runs'][mark:]) % 2 == 0
            return reads(current) >= expected or (finished and time.monotonic() - settled['since'] > 3)
        return reads(browser.wait_for(self.driver, done, 600))

    def running(self, mark, width):
        runs = browser.state(self.driver)['runs'][mark:]
        return len(runs) == 1  # the first run's start, not yet its end

    def click(self, x, y):
        self.test.click_at(x, y)

    def double_click(self, x, y):
        size = self.test.canvas().size
        ActionChains(self.driver).move_to_element_with_offset(
            self.test.canvas(), x - size['width'] // 2, y - size['height'] // 2).double_click().perform()

    def resize(self, width, height, wait=True):
        if wait:
            self.test.resize(width, height)
        else:
            browser.set_frame_size(self.driver, width, height)

    def key(self, name, hold=0):
        # As a keyboard types it on the focused canvas: held, it repeats its press every 33 ms.
        self.driver.execute_script("document.getElementById('client').focus()")
        key, code = {'Enter': ('Enter', 13), 'Space': (' ', 32)}[name]

        def send(kind, repeat=False):
            self.driver.execute_cdp_cmd('Input.dispatchKeyEvent', {
                'type': kind, 'key': key, 'code': name, 'windowsVirtualKeyCode': code, 'autoRepeat': repeat})
        send('rawKeyDown')
        held = time.monotonic() + hold
        while time.monotonic() < held:
            time.sleep(0.033)
            send('rawKeyDown', True)
        send('keyUp')

    def expose(self):
        raise scenarios.Unsupported('the canvas keeps its pixels: a page is never exposed')

    def shows_picture(self, patient=False):
        raise scenarios.Unsupported('the canvas keeps its pixels: a page is never exposed')

    def request_close(self):
        raise scenarios.Unsupported('a page is not closed by the program')

    def exit_status(self):
        raise scenarios.Unsupported('a page is not closed by the program')

    def fatal_box(self):
        browser.wait_for(self.driver, lambda s: s['fatal'])
        box = self.driver.find_element(By.ID, 'fatal')
        check(box.is_displayed(), 'the error box is not shown')
        return box.text

    def dismiss_box(self):
        self.driver.find_element(By.ID, 'fatal').find_element(By.TAG_NAME, 'button').click()
        return browser.wait_for(self.driver, lambda s: s['ended'] is not None)['ended']


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(SITE)
        cls.driver = browser.start_chromium()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.close()

    def open(self, query=''):
        self.driver.get(self.server.url + 'index.html' + query)
        return browser.wait_for(self.driver, lambda s: s['presents'] > 0 or s['fatal'])

    def canvas(self):
        return self.driver.find_element(By.ID, 'client')

    def click_at(self, x, y):
        # At a point of the viewport: an offset from the canvas would be from the centre of the part
        # of it in view, which a frame made smaller than the canvas (until the program next
        # presents) moves.
        left, top = self.driver.execute_script(
            "const r = document.getElementById('client').getBoundingClientRect(); return [r.left, r.top];")
        actions = ActionBuilder(self.driver)
        actions.pointer_action.move_to_location(int(left + x), int(top + y)).click()
        actions.perform()

    def resize(self, width, height):
        browser.set_frame_size(self.driver, width, height)
        return browser.wait_for(self.driver, lambda s: self.driver.execute_script(
            "const c = document.getElementById('client'); return c.width === arguments[0] && c.height === arguments[1]",
            width, height) and s['presents'] > 0)

    def wait_for_runs(self, count, timeout=180):
        return browser.wait_for(self.driver, lambda s: len(browser.ended_runs(s)) >= count or s['fatal'], timeout)

    def assertRingsAndText(self, before, after):
        changed = [(x, y) for y in range(after.height) for x in range(after.width)
                   if after.pixel(x, y) != before.pixel(x, y)]
        text = after.where(lambda p: p == DARK_BLUE)
        self.assertGreater(len(text), 50, 'dark blue texts')
        rings = len(changed) - len(text)
        self.assertGreater(rings, after.width * after.height // 4, 'rings over the picture')

    def test_scenarios(self):
        """What every platform's program must do (twilk_tests/scenarios.py), in the page: all of it
        but what a page never has, an expose and a close by the program."""
        skipped = scenarios.run_all(lambda: PageDriver(self))
        check(skipped == ['expose', 'close_during_run'], 'scenarios skipped in the page: %s' % skipped)

    def test_layout_rule(self):
        """The layout rule (start.js's twilkScreen.place) on screens and zooms of every kind, with the
        described window and one dragged small: the client area on the browser's exact points and a
        whole number of steps between them each way (exact_step), so that an emulated screen shows
        the canvas unresampled; its pixels whole blocks of the scale with a strip short of a block;
        the window inside the viewport, never past the size it wants, and short of it, or of the
        viewport's edge, by less than a block and two steps; at the ratio's whole scale where the
        viewport holds it whole. Ratios as the browser keeps them: its zooms of 67, 90 and 110 % are
        32-bit floats."""
        self.open()
        ratios = [1, 0.6666666865348816, 0.8999999761581421, 1.100000023841858, 1.25, 1.5, 1.75, 2, 2.25, 2.5,
                  2.625, 2.75, 3, 3.5, 4]
        viewports = [(1920, 1080), (1366, 657), (1536, 730), (412, 915), (844, 340), (390, 844), (320, 240)]
        wants = [(WIDTH, HEIGHT), SMALL]
        cases = [(v, r, w) for v in viewports for r in ratios for w in wants]
        placed = self.driver.execute_script("""
            return arguments[0].map(([[width, height], ratio, [w, h]]) =>
                window.twilkScreen.place({width, height}, ratio, {width: w, height: h}));""", cases)
        for (viewport, ratio, wanted), p in zip(cases, placed):
            with self.subTest(viewport=viewport, ratio=ratio, wanted=wanted):
                step = exact_step(ratio)
                scale, client, at = p['fit']['scale'], p['client'], p['at']
                self.assertIsNotNone(step)
                for length in (client['width'], client['height'], at['x'], at['y']):
                    self.assertEqual(length % step, 0, 'off the exact points')
                    self.assertAlmostEqual(length / ratio, round(length / ratio), delta=1e-3)
                self.assertEqual((p['fit']['width'], p['fit']['height']),
                                 (client['width'] // scale, client['height'] // scale))
                border, title, room = p['border'], p['title'], p['room']
                # A window the viewport holds whole is at the ratio's whole scale.
                nearest = whole_scale(ratio)
                if room['width'] >= wanted[0] * nearest + 2 * border + 2 * step and \
                        room['height'] >= wanted[1] * nearest + 2 * border + title + 2 * step:
                    self.assertEqual(scale, nearest)
                self.assertGreaterEqual(at['x'] - border, 0)
                self.assertGreaterEqual(at['y'] - border - title, 0)
                for axis, length, start, described in (('width', client['width'], at['x'], wanted[0]),
                                                       ('height', client['height'], at['y'], wanted[1])):
                    self.assertGreaterEqual(p['fit'][axis], 1)
                    self.assertLessEqual(p['fit'][axis], described)
                    end = start + length + border
                    self.assertLessEqual(end, room[axis], 'past the viewport')
                    short_of_wanted = described * scale - length
                    short_of_room = room[axis] - end
                    self.assertLess(min(short_of_wanted, short_of_room), scale + 2 * step, 'smaller than it need be')

    def test_window(self):
        started = self.open()
        self.assertEqual(self.driver.title, TITLE)
        self.assertEqual(started['opened'], {'title': TITLE, 'width': WIDTH, 'height': HEIGHT, 'textLine': TEXT_LINE,
                                             'picture': {'width': PICTURE_SIZE[0], 'height': PICTURE_SIZE[1]}})
        # The page lays the window out before it opens by what it knows of the program: that is the
        # program's own.
        self.assertEqual(self.driver.execute_script('return window.twilkScreen.program'),
                         {'width': WIDTH, 'height': HEIGHT, 'pictureWidth': PICTURE_SIZE[0],
                          'pictureHeight': PICTURE_SIZE[1], 'textLine': TEXT_LINE})
        # The favicon is the program's icon, from the page's own folder.
        href = self.driver.execute_script("return document.querySelector('link[rel=icon]').href")
        self.assertTrue(href.startswith(self.server.url), href)
        with urllib.request.urlopen(href) as response, open(os.path.join(ROOT, 'assets', 'twilk.ico'), 'rb') as icon:
            self.assertEqual(response.read(), icon.read())
        # The client area: 1016 x 741 CSS pixels, one canvas pixel each, never smoothed when scaled.
        box = self.driver.execute_script("""
            const c = document.getElementById('client'); const r = c.getBoundingClientRect();
            return [c.width, c.height, r.width, r.height, getComputedStyle(c).imageRendering];""")
        self.assertEqual(box[:4], [WIDTH, HEIGHT, WIDTH, HEIGHT])
        self.assertIn(box[4], ('pixelated', 'crisp-edges'))

    def test_crisp_on_a_dense_screen(self):
        # Two device pixels to a CSS pixel: every program pixel is a 2 x 2 block of one colour.
        driver = browser.start_chromium(extra=['--force-device-scale-factor=2'])
        try:
            driver.get(self.server.url + 'index.html')
            browser.wait_for(driver, lambda s: s['presents'] > 0)
            shot = driver.find_element(By.ID, 'client').screenshot_as_png
        finally:
            driver.quit()
        shown = png_pixels(shot)
        self.assertEqual((shown.width, shown.height), (2032, 1482))
        blurred = [(x, y) for y in range(0, 400, 2) for x in range(0, 400, 2)
                   if len({shown.pixel(x, y), shown.pixel(x + 1, y), shown.pixel(x, y + 1), shown.pixel(x + 1, y + 1)}) > 1]
        self.assertEqual(blurred[:5], [])

    def test_photograph(self):
        """The photograph as the worker decodes it: with the browser's image decoder, the page's or
        its own, whose YCbCr planes the program converts as libjpeg does (the desktop's very
        pixels), or on a canvas where the browser has none."""
        expected = decoded_picture()
        # Another decoder of one JPEG may round a few pixels differently, by a unit or two.
        for query, decoder, tolerance in (('', 'the image decoder', 0), ('?decoder=worker', 'the image decoder', 0),
                                          ('?decoder=canvas', 'a canvas', 4)):
            with self.subTest(decoder=decoder, query=query):
                self.open(query)
                marks = browser.wait_for(self.driver, lambda s: s['workerMarks'])['workerMarks']
                self.assertEqual([m for m in marks if m.startswith('decoded by ')], ['decoded by ' + decoder])
                shown = browser.read_canvas(self.driver)
                worst = 0
                for y in range(0, shown.height, 13):
                    for x in range(0, shown.width, 17):
                        worst = max(worst, max(abs(a - b) for a, b in zip(shown.pixel(x, y), expected(x, y))))
                self.assertLessEqual(worst, tolerance)

    def test_click_draws_rings_and_text(self):
        self.open()
        self.resize(*SMALL)
        before = browser.read_canvas(self.driver)
        self.click_at(SMALL[0] // 2, SMALL[1] // 2)
        done = self.wait_for_runs(1)
        self.assertIsNone(done['fatal'])
        run = browser.ended_runs(done)[0]
        self.assertEqual((run['width'], run['height']), SMALL)
        # Every reseed of a run at this width, exactly: the whole run, at the size it was given.
        self.assertEqual(run['clockReads'], run_reads(SMALL[0]))
        self.assertRingsAndText(before, browser.read_canvas(self.driver))

    def test_gestures(self):
        def viewport_point():
            box = self.driver.execute_script(
                "const r = document.getElementById('client').getBoundingClientRect(); return [r.left, r.top];")
            return box[0] + 40, box[1] + 30

        def tap():
            x, y = viewport_point()
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [{'x': x, 'y': y}]})
            self.driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})

        def pen():
            x, y = viewport_point()
            for kind in ('mousePressed', 'mouseReleased'):
                self.driver.execute_cdp_cmd('Input.dispatchMouseEvent', {
                    'type': kind, 'x': x, 'y': y, 'button': 'left', 'clickCount': 1, 'pointerType': 'pen'})

        def released_outside():
            ActionChains(self.driver).click_and_hold(self.canvas()).move_to_element(
                self.driver.find_element(By.TAG_NAME, 'footer')).release().perform()

        def other_button():
            ActionChains(self.driver).context_click(self.canvas()).perform()

        for gesture, runs in ((tap, 1), (pen, 1), (released_outside, 0), (other_button, 0)):
            with self.subTest(gesture=gesture.__name__):
                self.open()
                self.resize(*SMALL)
                gesture()
                if runs:
                    self.wait_for_runs(runs)
                time.sleep(1.5)  # long enough for a run to have started, were there one more
                self.assertEqual(len(browser.ended_runs(browser.state(self.driver))), runs)
                self.assertEqual(len(browser.state(self.driver)['runs']), 2 * runs)

    def test_resize(self):
        # A viewport that holds a window larger than the picture (the browser's own is shorter than
        # its window by its toolbars), as the page never lays the window out past the viewport.
        emulate(self.driver, 1300, 1100, 1)
        self.addCleanup(self.driver.execute_cdp_cmd, 'Emulation.clearDeviceMetricsOverride', {})
        self.open()
        # Larger than the picture: yellow beyond it.
        width, height = PICTURE_SIZE[0] + 30, PICTURE_SIZE[1] + 20
        self.resize(width, height)
        browser.wait_for(self.driver, lambda s: browser.read_canvas(self.driver).pixel(width - 1, height - 1) == YELLOW)
        shown = browser.read_canvas(self.driver)
        for x, y in ((PICTURE_SIZE[0], 0), (width - 1, 10), (10, PICTURE_SIZE[1]), (width - 1, height - 1)):
            self.assertEqual(shown.pixel(x, y), YELLOW, (x, y))
        self.assertNotEqual(shown.pixel(PICTURE_SIZE[0] - 1, PICTURE_SIZE[1] - 1), YELLOW)
        # Narrow and tall: the next run's rings are centred on the new client area.
        width, height = 120, 300
        self.resize(width, height)
        before = browser.read_canvas(self.driver)
        self.click_at(10, 10)
        self.wait_for_runs(1)
        after = browser.read_canvas(self.driver)
        rows = [y for (x, y) in after.where(lambda p: p != DARK_BLUE) if after.pixel(x, y) != before.pixel(x, y)]
        reach = run_reach(width)
        self.assertAlmostEqual(min(rows), height / 2 - reach, delta=4)
        self.assertAlmostEqual(max(rows), height / 2 + reach, delta=4)

    def test_failures_end_the_program(self):
        for fail, number in (('picture', 481), ('face', 53)):
            with self.subTest(fail=fail):
                started = self.open('?fail=' + fail)
                self.assertIsNotNone(started['fatal'])
                box = self.driver.find_element(By.ID, 'fatal')
                self.assertTrue(box.is_displayed())
                self.assertIn("Run-time error '%d':" % number, box.text)
                self.assertEqual(started['fatal']['title'], TITLE)
                box.find_element(By.TAG_NAME, 'button').click()
                ended = browser.wait_for(self.driver, lambda s: s['ended'] is not None)
                self.assertEqual(ended['ended'], 1)
                self.assertFalse(box.is_displayed())
                self.assertFalse(self.canvas().is_displayed())
                self.assertTrue(self.driver.find_element(By.ID, 'ended').is_displayed())
                self.assertEqual(ended['runs'], [])
                self.assertReloads(self.driver)

    def test_a_start_that_cannot_be_made(self):
        """Where the page cannot start the program it says why in plain words, with a Reload button
        that reloads: the program's file missing or damaged, a browser without WebAssembly, workers
        or OffscreenCanvas, memory the browser will not give. Never the engine's own text."""
        copy = tempfile.TemporaryDirectory(prefix='twilk-site-')
        self.addCleanup(copy.cleanup)

        def site_with(name, data):
            site = os.path.join(copy.name, name)
            shutil.copytree(SITE, site)
            if data is None:
                os.remove(os.path.join(site, 'twilk.wasm'))
            else:
                with open(os.path.join(site, 'twilk.wasm'), 'wb') as wasm:
                    wasm.write(data)
            return site

        without = lambda name: 'delete window.%s;' % name
        cases = [('no program file', site_with('missing', None), '', '', 'program', 'program file is missing or damaged'),
                 ('a damaged program', site_with('damaged', b'<html>not found</html>'), '', '', 'program',
                  'program file is missing or damaged'),
                 ('no WebAssembly', SITE, without('WebAssembly'), '', 'browser', 'it has no WebAssembly'),
                 ('no workers', SITE, without('Worker'), '', 'browser', 'it has no web workers'),
                 ('no OffscreenCanvas', SITE, without('OffscreenCanvas'), '', 'browser', 'it has no OffscreenCanvas'),
                 ('no memory', SITE, '', '?fail=memory', 'memory', 'would not give it the memory')]
        for name, site, script, query, reason, words in cases:
            with self.subTest(name):
                server = browser.Server(site)
                driver = browser.start_chromium()
                try:
                    if script:
                        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': script})
                    driver.get(server.url + 'index.html' + query)
                    failed = browser.wait_for(driver, lambda s: s['failed'], 60)
                    self.assertEqual(failed['failed'], reason)
                    notice = driver.find_element(By.ID, 'ended')
                    self.assertTrue(notice.is_displayed())
                    self.assertIn(words, notice.text)
                    self.assertFalse(driver.find_element(By.ID, 'frame').is_displayed())
                    self.assertFalse(driver.find_element(By.ID, 'fatal').is_displayed())
                    for engine in ('Aborted', 'CompileError', 'magic word', 'RangeError', 'undefined'):
                        self.assertNotIn(engine, driver.find_element(By.TAG_NAME, 'body').text)
                    self.assertReloads(driver)
                finally:
                    driver.quit()
                    server.close()

    def assertReloads(self, driver):
        driver.execute_script('window.beforeReload = true')
        button = driver.find_element(By.ID, 'ended').find_element(By.TAG_NAME, 'button')
        self.assertEqual(button.text, 'Reload')
        button.click()
        poll('the page reloaded', lambda: driver.execute_script('return window.beforeReload === undefined'
                                                                ' && document.readyState === "complete"'), 30)

    def test_the_shipped_page_carries_no_hooks(self):
        """What only the tests and the benchmark use is in their build of the page, not in the one
        that ships: the same markers are looked for in both."""
        markers = (b"get('fail')", b"get('decoder')", b'no-such-font', b'bench-clock', b'bench-marks',
                   b'twilk_web_clock_reads', b'page_hooks.js')

        def found(site):
            seen = set()
            for name in os.listdir(site):
                with open(os.path.join(site, name), 'rb') as f:
                    data = f.read()
                seen.update(m for m in markers if m in data)
            return seen, set(os.listdir(site))

        hooked, hooked_files = found(SITE)
        shipped, shipped_files = found(SHIPPED_SITE)
        self.assertEqual(hooked, set(markers))
        self.assertEqual(shipped, set())
        self.assertEqual(hooked_files - shipped_files, {'page_hooks.js'})

    def test_requests_stay_in_the_folder(self):
        # A browser of its own, whose network log has every request it made, the worker's too.
        logs = tempfile.TemporaryDirectory(prefix='twilk-netlog-')
        self.addCleanup(logs.cleanup)
        log = os.path.join(logs.name, 'net.json')
        driver = browser.start_chromium(extra=['--log-net-log=' + log])
        self.server.paths.clear()
        try:
            driver.get(self.server.url + 'index.html')
            browser.wait_for(driver, lambda s: s['presents'] > 0)
            browser.set_frame_size(driver, *SMALL)
            time.sleep(0.3)
            ActionChains(driver).move_to_element(driver.find_element(By.ID, 'client')).click().perform()
            browser.wait_for(driver, lambda s: browser.ended_runs(s), 120)
        finally:
            driver.quit()
        urls = browser.net_log_urls(log, self.server.url + 'index.html')
        for name in ('index.html', 'twilk.js', 'twilk.wasm', 'picture.jpg', 'DejaVuSans.ttf', 'favicon.ico'):
            self.assertIn(self.server.url + name, urls)
        self.assertEqual([u for u in urls if not u.startswith(self.server.url)], [])
        self.assertEqual([p for p in self.server.paths if not p.startswith(browser.PREFIX)], [])


def screenshot(driver, name=None):
    """What the screen shows, in device pixels, through DevTools; kept in $TWILK_SHOTS as name.png
    when that names a folder."""
    png = base64.b64decode(driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})['data'])
    shots = os.environ.get('TWILK_SHOTS')
    if name and shots:
        with open(os.path.join(shots, name + '.png'), 'wb') as out:
            out.write(png)
    return png_pixels(png)


def emulate(driver, width, height, ratio, mobile=False):
    """A screen of width x height CSS pixels with `ratio` device pixels each (a phone's if mobile)."""
    driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                           {'width': width, 'height': height, 'deviceScaleFactor': ratio, 'mobile': mobile})


def whole_scale(ratio):
    """How many device pixels a program pixel takes: the ratio to the nearest whole number, halves
    up, never below 1."""
    return max(1, math.floor(ratio + 0.5))


def js_round(value):
    """Math.round: halves up."""
    return math.floor(value + 0.5)


def exact_step(ratio):
    """The device pixels between the points where a screen Chromium emulates shows a canvas exactly,
    neither resampled nor blended: a whole number of CSS pixels that is a whole number of device
    pixels. The ratio as a fraction p/q in lowest terms gives p (21 at 2.625); the browser keeps
    the ratio as a 32-bit float (1.1 as 1.100000023841858), which stands for the fraction within a
    millionth of a device pixel. None for a ratio that is no fraction with small terms."""
    for css in range(1, 65):
        if abs(css * ratio - round(css * ratio)) < 1e-6:
            return round(css * ratio)
    return None


def laid_out(device, scale, ratio):
    """The device length of a client area that wants `device` device pixels (whole blocks of
    `scale`), as the page lays it out: cut to whole steps (exact_step) where a block is left."""
    step = exact_step(ratio) or 1
    cut = device // step * step
    return cut if cut >= scale else device


def layout_shifts(driver):
    """What the browser saw move on the page since it was first shown (the Layout Instability API:
    each shift's score and what moved), whatever the input before it."""
    return driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const seen = [];
        new PerformanceObserver((list) => seen.push(...list.getEntries())).observe({type: 'layout-shift', buffered: true});
        setTimeout(() => done(seen.map((e) => [e.value, e.sources.map((s) => s.node ? s.node.id || s.node.nodeName : '?')])), 500);""")


def canvas_box(driver):
    """The canvas on the screen, in device pixels: left, top, width, height."""
    return driver.execute_script("""
        const r = document.getElementById('client').getBoundingClientRect();
        return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * devicePixelRatio));""")


class ScreensTest(unittest.TestCase):
    """The page on screens of other densities and sizes, on a phone, from the keyboard, installed and
    offline: a browser of its own for each case, so that nothing emulated or cached carries over."""

    @classmethod
    def setUpClass(cls):
        cls.server = browser.Server(SITE)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def browser(self, server=None):
        driver = browser.start_chromium()
        self.addCleanup(driver.quit)
        return driver

    def load(self, driver, server=None):
        driver.get((server or self.server).url + 'index.html')
        return browser.wait_for(driver, lambda s: s['presents'] > 0 and s['size'] is not None)

    def settled(self, driver, device_width, device_height):
        """Waits until the program has presented a client area of this device size (its whole blocks
        and the strip past them)."""
        return browser.wait_for(driver, lambda s: s['size'] == {'width': device_width, 'height': device_height}
                                and driver.execute_script(
                                    "const c = document.getElementById('client');"
                                    "return c.width === arguments[0] && c.height === arguments[1]",
                                    device_width, device_height))

    def assertShownOneToOne(self, driver, name):
        """Each program pixel is a whole s x s block of device pixels: the canvas's backing store is
        made of such blocks, and the screen shows it one device pixel per buffer pixel."""
        shown = browser.read_canvas(driver)
        s = self.scale
        split = [(x, y) for y in range(0, shown.height - s + 1, 7 * s) for x in range(0, shown.width - s + 1, 5 * s)
                 if len({shown.pixel(x + i, y + j) for i in range(s) for j in range(s)}) > 1]
        self.assertEqual(split[:5], [], 'pixels split across blocks')
        screen = screenshot(driver, name)
        ratio = driver.execute_script('return devicePixelRatio')
        self.assertIsNotNone(exact_step(ratio), 'a ratio with no exact points: %r' % ratio)
        # Chromium's emulation of a screen lays the page out in CSS pixels and scales what it drew by
        # the ratio: a canvas is shown one device pixel per buffer pixel only where its place and
        # size are whole CSS pixels that are whole device pixels. Elsewhere it comes out resampled,
        # a device column or row dropped or doubled, or its edge blended with what lies beside.
        css = driver.execute_script("""
            const r = document.getElementById('client').getBoundingClientRect();
            return [r.left, r.top, r.width, r.height];""")
        self.assertEqual(css, [round(v) for v in css], 'the canvas is off whole CSS pixels')
        device = [v * ratio for v in css]
        self.assertEqual([round(v, 3) for v in device], [float(round(v)) for v in device],
                         'the canvas is off whole device pixels')
        left, top, width, height = canvas_box(driver)
        self.assertEqual((width, height), (shown.width, shown.height))
        # The frame's resize grip, there at every size, is drawn over the lower right corner.
        grip = 20 * s
        off = [(x, y) for y in range(0, shown.height, 3) for x in range(0, shown.width, 3)
               if (x < shown.width - grip or y < shown.height - grip)
               and screen.pixel(left + x, top + y) != shown.pixel(x, y)]
        self.assertEqual(off[:5], [], 'device pixels that are not the buffer\'s')
        # The first and last columns and rows, where resampling or a blend with the chrome shows first.
        edges = [(x, y) for x in (0, shown.width - 1) for y in range(0, shown.height - grip, 2)] + \
                [(x, y) for y in (0, shown.height - 1) for x in range(0, shown.width - grip, 2)]
        self.assertEqual([(x, y) for x, y in edges if screen.pixel(left + x, top + y) != shown.pixel(x, y)][:5], [],
                         'edge pixels that are not the buffer\'s')

    def test_whole_device_pixels(self):
        """At every devicePixelRatio each pixel is a whole block of device pixels, the nearest whole
        number of them (one at 1.25, not a smeared 1.25), starting on a device pixel, each device
        pixel exactly the buffer's, and the window opens at 1016 x 741 pixels, less the device pixels
        short of a whole step (laid_out: 1015 wide at 1.25). When the ratio changes under an open
        page (a zoom, another screen) the window keeps its size in pixels, at the new ratio's whole
        scale, and a click in a frame made small runs at its width in pixels, counted exactly."""
        cases = [(ratio, None) for ratio in RATIOS] + [(1, 2), (2, 1.25), (1.25, 1.75), (3, 1.1)]
        # A screen that holds the whole window at every ratio's whole scale (1355 CSS pixels wide at
        # 1.5, whose scale is 2).
        viewport = (1400, 1100)
        for opened, changed in cases:
            with self.subTest(opened=opened, changed=changed):
                driver = self.browser()
                emulate(driver, *viewport, opened)
                self.load(driver)
                ratio = changed or opened
                if changed:
                    emulate(driver, *viewport, changed)
                    # Headless Chromium draws a frame, and so sees that its media queries changed,
                    # only when something asks for one.
                    screenshot(driver)
                self.scale = whole_scale(ratio)
                self.settled(driver, laid_out(WIDTH * self.scale, self.scale, ratio),
                             laid_out(HEIGHT * self.scale, self.scale, ratio))
                self.assertShownOneToOne(driver, None if changed else 'web-r%s' % str(ratio).replace('.', ''))
                if not changed:
                    continue
                # Pointer positions are mapped too.
                browser.set_frame_size(driver, *SMALL)
                device = [laid_out(js_round(v * ratio) // self.scale * self.scale, self.scale, ratio) for v in SMALL]
                self.settled(driver, *device)
                ActionChains(driver).move_to_element(driver.find_element(By.ID, 'client')).click().perform()
                done = browser.wait_for(driver, lambda s: browser.ended_runs(s), 300)
                run = browser.ended_runs(done)[0]
                self.assertEqual((run['width'], run['height']), (device[0] // self.scale, device[1] // self.scale))
                self.assertEqual(run['clockReads'], run_reads(run['width']))
                self.assertShownOneToOne(driver, None)

    def test_screens(self):
        """On the screens people have, before any click: the window no larger than the viewport and
        not enlarged past its described size (where it must be smaller, it reaches the viewport's
        edge, as a window manager constrains it), nothing to scroll, the photograph's middle (the sun,
        and every run's centre) in view, the texts' lines at least 8 CSS pixels tall where both can
        be had, the heading in the title bar, the hint and credits in view or one tap away, and each
        pixel a whole block of device pixels, exactly. Nothing on the page moves once it is shown:
        it is laid out before, and the window opens at the size laid out. A phone turned is a
        resize; a tap there runs at the width the page chose."""
        for width, height, ratio, mobile in SCREENS:
            with self.subTest(screen='%dx%d at %s' % (width, height, ratio)):
                driver = self.browser()
                emulate(driver, width, height, ratio, mobile)
                self.load(driver)
                self.assertScreenLaidOut(driver, width, height, ratio)
                self.assertEqual(layout_shifts(driver), [], 'what moved once the page was shown')
                # The window opened at that size: the first frame is the laid-out one, not the
                # described window's cut down after it.
                current = browser.state(driver)
                self.assertEqual((current['opened']['width'], current['opened']['height']),
                                 (current['placement']['device']['width'], current['placement']['device']['height']))
                if (width, height) == (390, 844):
                    self.assertTapRunsAtTheClientWidth(driver, width, height)
                    emulate(driver, height, width, ratio, mobile)
                    screenshot(driver)  # a frame, in which the page sees the new viewport
                    browser.wait_for(driver, lambda s: s['placement']['client']['width'] > 600)
                    self.assertScreenLaidOut(driver, height, width, ratio)

    def assertScreenLaidOut(self, driver, width, height, ratio):
        current = browser.wait_for(driver, lambda s: s['placement'] is not None)
        self.scale = current['placement']['scale']
        client = current['placement']['client']
        device = (current['placement']['device']['width'], current['placement']['device']['height'])
        # The client area's device pixels: its pixels' blocks, and a strip past them short of a block.
        for pixels, length in zip((client['width'], client['height']), device):
            self.assertEqual(length // self.scale, pixels)
        self.settled(driver, *device)
        page = driver.execute_script("""
            const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
            const about = document.getElementById('about');
            const bar = box(document.querySelector('.titlebar')), frame = box(document.getElementById('frame'));
            return {window: [Math.min(bar[0], frame[0]), bar[1], Math.max(bar[2], frame[2]), frame[3]],
                    canvas: box(document.getElementById('client')),
                    scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
                    viewport: [innerWidth, innerHeight], heading: document.querySelector('.titlebar h1').innerText,
                    about: about.getClientRects().length ? box(about) : null,
                    titleHint: document.querySelector('.title-hint').getClientRects().length ?
                               box(document.querySelector('.title-hint')) : null};""")
        inside = lambda box: box[0] >= 0 and box[1] >= 0 and box[2] <= width + 0.01 and box[3] <= height + 0.01
        self.assertEqual(page['viewport'], [width, height])
        self.assertEqual(page['scroll'], [width, height], 'the page scrolls')
        self.assertTrue(inside(page['window']), 'the window %s is larger than the viewport' % page['window'])
        self.assertEqual(page['heading'], TITLE)
        # Never larger than described; smaller only by what a whole step takes, or where the viewport's
        # edge stops it.
        for axis, described in ((0, WIDTH), (1, HEIGHT)):
            self.assertLessEqual(client[('width', 'height')[axis]], described)
            if device[axis] < laid_out(described * self.scale, self.scale, ratio):
                # Short of it by less than a block, and less than a step twice: the client area may
                # be moved by nearly one to land on a whole CSS pixel that is a whole device pixel,
                # and cut by nearly one to a whole number of them.
                room = (width, height)[axis] - page['window'][axis + 2]
                self.assertLess(room * ratio, self.scale + 2 * exact_step(ratio) + 0.05,
                                'the window stops short of the viewport')
        self.assertGreater(client['width'], PICTURE_SIZE[0] // 2, "the photograph's middle is out of view")
        self.assertGreater(client['height'], PICTURE_SIZE[1] // 2, "the photograph's middle is out of view")
        # Every listed screen can have both the middle and legible texts.
        self.assertGreaterEqual(TEXT_LINE * self.scale / ratio, 8, 'illegible texts')
        # The hint and the credits: in view, or the hint in the title bar and the credits one tap away.
        if page['about']:
            self.assertTrue(inside(page['about']), 'the credits %s are out of view' % page['about'])
        else:
            self.assertTrue(page['titleHint'] and inside(page['titleHint']), 'no hint in view')
            button = driver.find_element(By.ID, 'about-button')
            button.click()
            about = driver.find_element(By.ID, 'about')
            self.assertTrue(about.is_displayed())
            shown = driver.execute_script("const r = arguments[0].getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];", about)
            self.assertTrue(inside(shown), 'the credits %s are out of view' % shown)
            self.assertIn('CC BY 4.0', about.text)
            button.click()
            self.assertFalse(about.is_displayed())
        self.assertShownOneToOne(driver, None)

    def assertTapRunsAtTheClientWidth(self, driver, width, height):
        mark = len(browser.state(driver)['runs'])
        box = canvas_box(driver)
        at = {'x': (box[0] + box[2] // 2) / 3, 'y': (box[1] + box[3] // 2) / 3}
        for kind in ('touchStart', 'touchEnd'):
            driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': kind, 'touchPoints': [at] if kind == 'touchStart' else []})
        done = browser.wait_for(driver, lambda s: len(browser.ended_runs({'runs': s['runs'][mark:]})) >= 1, 300)
        run = browser.ended_runs({'runs': done['runs'][mark:]})[0]
        client = done['placement']['client']
        self.assertEqual((run['width'], run['height']), (client['width'], client['height']))
        self.assertEqual(run['clockReads'], run_reads(client['width']))
        time.sleep(1)  # long enough for a second run to have started, were there one
        self.assertEqual(len(browser.state(driver)['runs']), mark + 2)

    def test_accessibility(self):
        """axe-core finds nothing wrong with the page as laid out on a desktop, a tablet (the credits
        behind the title bar's button, shown) and a phone, nor with its notice after a failed start."""
        if not AXE:
            self.skipTest('axe-core was not fetched (npm)')
        with open(AXE) as source:
            axe = source.read()
        for width, height, ratio, mobile, query, tap in ((1920, 970, 1, False, '', False), (1024, 700, 2, True, '', True),
                                                         (390, 844, 3, True, '', False), (1366, 657, 1, False, '?fail=memory', False)):
            with self.subTest(screen='%dx%d at %s%s' % (width, height, ratio, query)):
                driver = self.browser()
                emulate(driver, width, height, ratio, mobile)
                driver.get(self.server.url + 'index.html' + query)
                browser.wait_for(driver, lambda s: s['presents'] > 0 or s['failed'])
                if tap:
                    driver.find_element(By.ID, 'about-button').click()
                driver.execute_script(axe)
                found = driver.execute_async_script("""
                    const done = arguments[arguments.length - 1];
                    axe.run(document, {resultTypes: ['violations']}).then(
                      (r) => done(r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '))),
                      (e) => done(['axe failed: ' + e]));""")
                self.assertEqual(found, [])

    def test_keyboard(self):
        """The canvas is the page's first stop for Tab, labelled for assistive technology, and shows
        a focus ring; its keys are its own (what Enter and Space do is the scenarios' keys)."""
        driver = self.browser()
        self.load(driver)
        browser.set_frame_size(driver, *SMALL)
        self.scale = 1
        self.settled(driver, *SMALL)
        ActionChains(driver).send_keys(Keys.TAB).perform()
        canvas = driver.find_element(By.ID, 'client')
        self.assertEqual(driver.switch_to.active_element, canvas)
        self.assertEqual(canvas.accessible_name, 'VESTRAN TWILK: click to start the animation')
        self.assertEqual(canvas.aria_role, 'button')
        ring = driver.execute_script("const s = getComputedStyle(document.getElementById('frame'));"
                                     "return [s.outlineStyle, s.outlineWidth];")
        self.assertEqual(ring, ['solid', '3px'])
        screenshot(driver, 'web-focus')
        # Only the canvas's own keys: Enter elsewhere on the page runs nothing.
        driver.execute_script("document.getElementById('client').blur()")
        mark = len(browser.state(driver)['runs'])
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        time.sleep(1.5)
        self.assertEqual(len(browser.state(driver)['runs']), mark)

    def test_installable(self):
        """Chromium reads the web app manifest without an error and finds the page installable: a
        name, standalone display, the window's yellow, the icon at 192 and 512 pixels, each the
        largest image of twilk.ico enlarged pixel by pixel, and a maskable one: that image at 256
        pixels in the middle of 512 of the yellow, where every launcher's shape keeps it."""
        driver = self.browser()
        self.load(driver)
        driver.execute_async_script('navigator.serviceWorker.ready.then(() => arguments[0]())')
        driver.refresh()
        self.load(driver)
        manifest = driver.execute_cdp_cmd('Page.getAppManifest', {})
        self.assertEqual(manifest['errors'], [])
        self.assertEqual(manifest['url'], self.server.url + 'twilk.webmanifest')
        data = json.loads(manifest['data'])
        yellow = '#%02x%02x%02x' % YELLOW
        self.assertEqual({key: data.get(key) for key in ('name', 'short_name', 'display', 'theme_color', 'background_color')},
                         {'name': TITLE, 'short_name': 'TWILK', 'display': 'standalone',
                          'theme_color': yellow, 'background_color': yellow})
        self.assertEqual(driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})['installabilityErrors'], [])
        self.assertEqual(sorted((i['sizes'], i['type'], i.get('purpose', 'any')) for i in data['icons']),
                         [('192x192', 'image/png', 'any'), ('512x512', 'image/png', 'any'),
                          ('512x512', 'image/png', 'maskable')])
        icon = os.path.join(ROOT, 'assets', 'twilk.ico')
        sizes = subprocess.run(['identify', '-format', '%w\n', icon], check=True, capture_output=True, text=True).stdout.split()
        largest = max(range(len(sizes)), key=lambda i: int(sizes[i]))
        for entry in data['icons']:
            side = int(entry['sizes'].split('x')[0])
            purpose = entry.get('purpose', 'any')
            # The maskable one: the image at half the side, on the yellow, the whole square opaque.
            drawn = side // 2 if purpose == 'maskable' else side
            on_yellow = ['-background', yellow, '-alpha', 'remove', '-alpha', 'off', '-gravity', 'center',
                         '-extent', '%dx%d' % (side, side), '-alpha', 'on'] if purpose == 'maskable' else []
            with self.subTest(side=side, purpose=purpose), urllib.request.urlopen(self.server.url + entry['src']) as response:
                made = subprocess.run(['convert', 'png:-', '-depth', '8', 'rgba:-'], input=response.read(),
                                      check=True, capture_output=True).stdout
                expected = subprocess.run(['convert', '%s[%d]' % (icon, largest), '-filter', 'point', '-resize',
                                           '%dx%d' % (drawn, drawn)] + on_yellow + ['-depth', '8', 'rgba:-'],
                                          check=True, capture_output=True).stdout
                self.assertEqual(len(made), side * side * 4)

                def pixels(rgba):  # the colour only where a pixel is not transparent
                    return [rgba[i:i + 4] if rgba[i + 3] else b'\0' * 4 for i in range(0, len(rgba), 4)]
                self.assertTrue(pixels(made) == pixels(expected), 'the %d pixel icon is not twilk.ico enlarged' % side)

    def test_offline(self):
        """After one visit the service worker controls the page and has every file of the site: with
        the network off the page loads, shows the picture and a click runs, and nothing is asked of
        the server. A new build of the site replaces the cache. The Content-Security-Policy stands,
        and nothing the page does violates it."""
        copy = tempfile.TemporaryDirectory(prefix='twilk-site-')
        self.addCleanup(copy.cleanup)
        site = os.path.join(copy.name, 'site')
        shutil.copytree(SITE, site)
        server = browser.Server(site)
        self.addCleanup(server.close)
        driver = self.browser()
        driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': """
            window.violations = [];
            addEventListener('securitypolicyviolation', (e) => window.violations.push(e.violatedDirective + ' ' + e.blockedURI));"""})

        def caches():
            return driver.execute_async_script('caches.keys().then(arguments[0])')

        def workers():  # the state of the registration's installing, waiting and active workers
            return driver.execute_async_script("""
                const done = arguments[0];
                navigator.serviceWorker.getRegistration().then((r) => done(r ? Object.fromEntries(
                    ['installing', 'waiting', 'active'].map((k) => [k, r[k] && r[k].state])) : null));""")

        def build():
            with open(os.path.join(site, 'sw.js')) as worker:
                return re.search(r"const kBuild = '(\w+)';", worker.read()).group(1)

        self.load(driver, server)
        policy = driver.execute_script(
            "return document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        self.assertIn("default-src 'self'", policy)
        self.assertNotIn('unsafe-inline', policy)
        driver.execute_async_script('navigator.serviceWorker.ready.then(() => arguments[0]())')
        driver.refresh()
        self.load(driver, server)
        self.assertTrue(driver.execute_script('return navigator.serviceWorker.controller !== null'))
        self.assertEqual(caches(), ['twilk %s %s' % (server.url, build())])

        asked = len(server.paths)
        driver.execute_cdp_cmd('Network.enable', {})
        driver.execute_cdp_cmd('Network.emulateNetworkConditions',
                               {'offline': True, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        driver.refresh()
        self.load(driver, server)
        self.assertTrue(driver.execute_script('return navigator.onLine') is False)
        browser.set_frame_size(driver, *SMALL)
        self.scale = 1
        self.settled(driver, *SMALL)
        shown = browser.read_canvas(driver)
        expected = decoded_picture()
        self.assertLessEqual(max(max(abs(a - b) for a, b in zip(shown.pixel(x, y), expected(x, y)))
                                 for y in range(0, SMALL[1], 7) for x in range(0, SMALL[0], 7)), 4)
        driver.find_element(By.ID, 'client').click()
        done = browser.wait_for(driver, lambda s: browser.ended_runs(s), 300)
        self.assertEqual(browser.ended_runs(done)[0]['clockReads'], run_reads(SMALL[0]))
        screenshot(driver, 'web-offline')
        # At most the browser's own check for a new service worker reached the server.
        self.assertEqual([p for p in server.paths[asked:] if p != browser.PREFIX + 'sw.js'], [])
        # An inline script is refused: the policy is in force. The page itself broke none of it.
        driver.execute_script("const s = document.createElement('script'); s.textContent = 'window.ran = 1';"
                              "document.head.appendChild(s);")
        self.assertIsNone(driver.execute_script('return window.ran'))
        browser.wait_for(driver, lambda s: driver.execute_script('return window.violations.length'))
        self.assertEqual([v.split()[0] for v in driver.execute_script('return window.violations')], ['script-src-elem'])

        # A new build: the site's files change, and its service worker is written again as the
        # build writes it (renamed into place once whole), under a new name. The page is left
        # first: once idle it registers, and the browser then checks for a new worker, which would
        # otherwise find the new build while the old one still serves an open page and a reload.
        driver.get('about:blank')
        old = build()
        with open(os.path.join(site, 'page.css'), 'a') as css:
            css.write('/* a new build */\n')
        with open(os.path.join(site, 'sw.js')) as worker:
            files = re.search(r"const kFiles = \[([^\]]*)\];", worker.read()).group(1)
        subprocess.run(['cmake', '-DSITE=' + site, '-DFILES=' + files.replace("'", '').replace(' ', ''),
                        '-DTEMPLATE=' + os.path.join(ROOT, 'src', 'platform', 'web', 'sw.js'),
                        '-P', os.path.join(ROOT, 'src', 'platform', 'web', 'site_worker.cmake')], check=True)
        self.assertNotEqual(build(), old)
        asked = len(server.paths)
        driver.execute_cdp_cmd('Network.emulateNetworkConditions',
                               {'offline': False, 'latency': 0, 'downloadThroughput': -1, 'uploadThroughput': -1})
        self.load(driver, server)
        name = 'twilk %s %s' % (server.url, build())
        try:
            poll('the new build\'s cache alone', lambda: caches() == [name], 120)
        except Failure as failure:
            raise Failure('%s; caches %s; workers %s; asked since the new build %s' % (
                failure, caches(), workers(), server.paths[asked:])) from None
        cached = driver.execute_async_script(
            "caches.open(arguments[0]).then((c) => c.match('page.css')).then((r) => r.text()).then(arguments[1])", name)
        self.assertTrue(cached.endswith('/* a new build */\n'))
        held = driver.execute_async_script("caches.open(arguments[0]).then((c) => c.keys()).then((k) => arguments[1](k.length))", name)
        self.assertEqual(held, len(files.split(',')))

if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--shipped-site', required=True)
    parser.add_argument('--axe')
    options, rest = parser.parse_known_args()
    SITE = options.site
    SHIPPED_SITE = options.shipped_site
    AXE = options.axe if options.axe and os.path.exists(options.axe) else None
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
