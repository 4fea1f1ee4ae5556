"""Screenshots of the page on the screens people have (test_web.SCREENS), under Chromium's
emulation of each: before any click, and after one run (a tap on a phone's or a tablet's screen, a
click elsewhere). For looking at, not a test: it checks nothing but that the page started and the
run ended.

Usage: page_shots.py --site SITE [FOLDER]    (FOLDER is /tmp/page-shots unless given)
Each screen gives NN-WIDTHxHEIGHT@RATIO-before.png and ...-after.png, in device pixels.
"""
import argparse
import base64
import os

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from twilk_tests import browser
from test_web import SCREENS, canvas_box, emulate


def save_screenshot(driver, path):
    png = base64.b64decode(driver.execute_cdp_cmd('Page.captureScreenshot', {'format': 'png'})['data'])
    with open(path, 'wb') as out:
        out.write(png)


def settled(driver):
    """Waits until the program has presented the client area the page laid out; returns the state."""
    def laid_out(s):
        placement = s['placement']
        if s['presents'] == 0 or placement is None:
            return False
        device = placement['device']
        return s['size'] == device and driver.execute_script(
            "const c = document.getElementById('client'); return c.width === arguments[0] && c.height === arguments[1]",
            device['width'], device['height'])
    return browser.wait_for(driver, laid_out)


def start_a_run(driver, ratio, touch):
    """A tap or a click in the middle of the canvas."""
    if not touch:
        ActionChains(driver).move_to_element(driver.find_element(By.ID, 'client')).click().perform()
        return
    left, top, width, height = canvas_box(driver)
    at = {'x': (left + width // 2) / ratio, 'y': (top + height // 2) / ratio}
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchStart', 'touchPoints': [at]})
    driver.execute_cdp_cmd('Input.dispatchTouchEvent', {'type': 'touchEnd', 'touchPoints': []})


def shoot(server, folder, number, screen):
    width, height, ratio, mobile = screen
    name = '%02d-%dx%d@%s' % (number, width, height, ratio)
    driver = browser.start_chromium()
    try:
        emulate(driver, width, height, ratio, mobile)
        driver.get(server.url + 'index.html')
        opened = settled(driver)
        save_screenshot(driver, os.path.join(folder, name + '-before.png'))
        start_a_run(driver, ratio, mobile)
        ended = browser.wait_for(driver, lambda s: browser.ended_runs(s), 600)
        run = browser.ended_runs(ended)[0]
        save_screenshot(driver, os.path.join(folder, name + '-after.png'))
    finally:
        driver.quit()
    client, device = opened['placement']['client'], opened['placement']['device']
    print('%s: client area %dx%d at scale %d (%dx%d device pixels); the run at %dx%d, %.1f s' % (
        name, client['width'], client['height'], opened['placement']['scale'], device['width'], device['height'],
        run['width'], run['height'], run['milliseconds'] / 1000))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='the page, as it ships or with the tests\' hooks')
    parser.add_argument('folder', nargs='?', default='/tmp/page-shots')
    options = parser.parse_args()
    os.makedirs(options.folder, exist_ok=True)
    server = browser.Server(options.site)
    try:
        for number, screen in enumerate(SCREENS, 1):
            shoot(server, options.folder, number, screen)
    finally:
        server.close()
    print('page_shots: %d screenshots in %s' % (2 * len(SCREENS), options.folder))


if __name__ == '__main__':
    main()
