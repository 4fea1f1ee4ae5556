"""The page's figures in headless Chromium (benchmarks, not tests):
  - a run at the window's size against the same count of bare time-of-day reads in the worker;
  - page load to the first frame of the picture, from a local server;
  - the size of the page's code (wasm and js), without the photograph and the font.

Usage: bench_web.py --site BUILT_FOLDER [--loads N] [--runs N] [--screenshot PNG]
(--screenshot saves the page as the first run left it: docs/web.png is made so.)
"""
import argparse
import gzip
import os
import statistics
import sys

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from twilk_tests import browser

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
CODE = ('twilk.wasm', 'twilk.js', 'page.js', 'index.html', 'page.css')


def sizes(site):
    picture = os.path.getsize(os.path.join(ROOT, 'assets', 'picture.jpg'))
    total = gzipped = 0
    for name in CODE:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        total += len(data)
        gzipped += len(gzip.compress(data, 9))
    print('code: %s' % ', '.join('%s %d' % (n, os.path.getsize(os.path.join(site, n))) for n in CODE))
    print('code without the photograph the wasm carries: %.1f KB (%d bytes; gzip of all: %.1f KB)'
          % ((total - picture) / 1024, total - picture, gzipped / 1024))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help="the page with the benchmark's hooks (site-test)")
    parser.add_argument('--shipped-site', required=True, help='the page as it ships, whose code is measured')
    parser.add_argument('--loads', type=int, default=7)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--screenshot')
    options = parser.parse_args()

    sizes(options.shipped_site)
    server = browser.Server(options.site)
    driver = browser.start_chromium(1100, 1000)
    try:
        firsts = []
        for i in range(options.loads):
            driver.get(server.url + 'index.html')
            firsts.append(browser.wait_for(driver, lambda s: s['presents'] > 0)['firstFrame'])
        print('page load to first frame: first %.0f ms (cold), median of the next %d %.0f ms (min %.0f, max %.0f)'
              % (firsts[0], len(firsts) - 1, statistics.median(firsts[1:]), min(firsts[1:]), max(firsts[1:])))

        ratios = []
        for i in range(options.runs):
            driver.get(server.url + 'index.html')
            browser.wait_for(driver, lambda s: s['presents'] > 0)
            ActionChains(driver).move_to_element(driver.find_element(By.ID, 'client')).click().perform()
            run = browser.ended_runs(browser.wait_for(driver, lambda s: browser.ended_runs(s), 600))[0]
            # The bare reads right after the run and once more, on a machine that may be busy.
            bare = []
            for repeat in range(2):
                driver.execute_script('window.twilk.clockReads = null; window.twilk.readClock(arguments[0])',
                                      run['clockReads'])
                bare.append(browser.wait_for(driver, lambda s: s['clockReads'], 600)['clockReads'])
            bare = {'milliseconds': min(b['milliseconds'] for b in bare)}
            ratios.append(run['milliseconds'] / bare['milliseconds'])
            if options.screenshot and i == 0:
                driver.save_screenshot(options.screenshot)
            print('run at %dx%d: %d clock reads, %.0f ms (presenting %.0f ms); bare reads %.0f ms '
                  '(%.1f ns each); ratio %.3f'
                  % (run['width'], run['height'], run['clockReads'], run['milliseconds'],
                     run['presentMilliseconds'], bare['milliseconds'], bare['milliseconds'] * 1e6 / run['clockReads'],
                     ratios[-1]))
        if ratios:
            print('run / bare reads (the faster of two): median %.3f' % statistics.median(ratios))
    finally:
        driver.quit()
        server.close()


if __name__ == '__main__':
    main()
