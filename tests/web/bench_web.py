"""The page's figures in headless Chromium (benchmarks, not tests), each against its target:
  - a run at the window's size against the same count of bare reads of Date.now(), the cheapest
    time-of-day clock, in the same worker, in the CPU time of the worker's thread (which leaves out
    what the hypervisor of a shared machine gives to other guests; wall time beside it); and the
    same run's wall time against twilk-render's;
  - page load to the first frame of the picture, from a local server: reloads, and the first load
    of fresh profiles; with where the time of a reload goes;
  - the same against the least page: tests/web/least_page.html, nothing but an <img> of the same
    picture.jpg, served beside the page by the same server, loaded in turn with the page;
  - the size of the page's code (wasm and js), without the photograph and the font.

Usage: bench_web.py --site BUILT_FOLDER --shipped-site FOLDER --render TWILK_RENDER
                    [--loads N] [--fresh N] [--runs N] [--native-runs N] [--screenshot PNG]
(--screenshot saves the page as the first run left it: docs/web.png is made so.)
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from twilk_tests import browser

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
CODE = ('twilk.wasm', 'twilk.js', 'start.js', 'page.js', 'index.html', 'page.css', 'sw.js', 'twilk.webmanifest')
SIZE = (1016, 741)

# The targets.
RUN_PER_BARE_READS = 1.10
PAGE_PER_NATIVE = 2.5
FIRST_FRAME_RELOAD_MS = 150
FIRST_FRAME_FRESH_MS = 400
PAGE_PER_LEAST_PAGE = 1.5
CODE_KB = 300

# The steps of a start as the test build's hooks mark them (and what each resource's fetch ended).
STEPS = {'startRun': 'start.js run (the page laid out, the worker asked for)', 'pageRun': 'page.js run',
         'workerCreated': 'the worker created', 'scriptRun': 'twilk.js run', 'programAskedFor': 'the program asked for',
         'programReady': 'the program compiled and ready', 'pageCompiled': 'the program compiled by the page', 'fontLoaded': 'the font loaded',
         'decodeStart': 'decoding the picture begun', 'decoded': 'the picture decoded', 'openStart': 'the form opening',
         'firstPresentPosted': 'the first present posted', 'firstFrame': 'the first frame drawn on the page',
         'frameShown': 'the animation frame that shows it begun'}

# The least a page can do to show the picture, served from the page's folder under this name.
LEAST_PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'least_page.html')
LEAST_NAME = 'least_page.html'
LEAST_STEPS = {'fetched': LEAST_NAME + ' fetched', 'parsed': 'the page parsed', 'pictureFetched': 'picture.jpg fetched',
               'ready': 'the picture decoded (img.decode())', 'shown': 'the animation frame that shows it begun',
               'painted': 'the frame that painted it (Element Timing)'}

# Put in each document as it is created (ahead of the page's own scripts, and past its Content-
# Security-Policy): when the picture's first frame is on the screen, the same way for both pages, on
# the document's clock (ms since the navigation began). `ready` is when its pixels can be drawn: the
# page's first present put on its canvas (window.twilk.firstFrame, the page's own figure), the
# least page's <img> decoded. `shown` is when the next animation frame begins, the frame that draws
# them: the first with the picture. For the <img>
# Element Timing says besides when the frame that painted it went to the screen (`painted`), which
# the canvas has no like of.
SHOWN = r"""
(() => {
  'use strict';
  const bench = window.twilkBench = {ready: null, shown: null, painted: null};
  let resolveShown;
  bench.whenShown = new Promise((resolve) => { resolveShown = resolve; });
  function ready(at) {
    if (bench.ready !== null) return;
    bench.ready = at;
    requestAnimationFrame(() => {
      bench.shown = performance.now();
      resolveShown();
    });
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    put.apply(this, args);
    // After the message's handler, which counts the present once its rectangles are drawn.
    queueMicrotask(() => {
      if (bench.ready === null && window.twilk && window.twilk.presents > 0) {
        CanvasRenderingContext2D.prototype.putImageData = put;
        ready(window.twilk.firstFrame);
      }
    });
  };
  document.addEventListener('DOMContentLoaded', () => {
    const picture = document.querySelector('img[elementtiming]');
    if (picture) picture.decode().then(() => ready(performance.now()));
  });
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) bench.painted = entry.renderTime || entry.loadTime;
  }).observe({type: 'element', buffered: true});
})();
"""

# Waits for the frame with the picture and hands back its times, and for the least page the time
# Element Timing gives, which comes a little after.
SHOWN_TIMES = r"""
const done = arguments[arguments.length - 1];
const bench = window.twilkBench;
bench.whenShown.then(() => {
  let given = false;
  function give() {
    if (given) return;
    given = true;
    const navigation = performance.getEntriesByType('navigation')[0];
    const picture = performance.getEntriesByType('resource').find((e) => e.name.split('/').pop() === 'picture.jpg');
    done({ready: bench.ready, shown: bench.shown, painted: bench.painted,
          fetched: navigation && navigation.responseEnd, parsed: navigation && navigation.domInteractive,
          pictureFetched: picture ? picture.responseEnd : null,
          controlled: Boolean(navigator.serviceWorker && navigator.serviceWorker.controller)});
  }
  if (bench.painted !== null || !document.querySelector('img[elementtiming]')) return give();
  new PerformanceObserver(() => setTimeout(give)).observe({type: 'element'});
  setTimeout(give, 2000);
});
"""

def verdict(holds):
    return 'holds' if holds else 'MISSED'


def target(text, figure, holds):
    print('target: %s: %s: %s' % (text, figure, verdict(holds)))


def code_size(site):
    picture = os.path.getsize(os.path.join(ROOT, 'assets', 'picture.jpg'))
    total = gzipped = 0
    for name in CODE:
        with open(os.path.join(site, name), 'rb') as f:
            data = f.read()
        total += len(data)
        gzipped += len(gzip.compress(data, 9))
    print('code: %s' % ', '.join('%s %d' % (n, os.path.getsize(os.path.join(site, n))) for n in CODE))
    kb = (total - picture) / 1024
    print('code without the photograph the wasm carries: %.1f KB (%d bytes; gzip of all: %.1f KB)'
          % (kb, total - picture, gzipped / 1024))
    return kb


def native_run(render):
    """twilk-render's wall time for a run at the window's size, start to exit, in ms."""
    start = time.perf_counter()
    subprocess.run([render, '--size', '%dx%d' % SIZE], check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def timed_browser():
    """A browser whose documents time their first frame with the picture (SHOWN)."""
    driver = browser.start_chromium(1100, 1000)
    driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': SHOWN})
    driver.set_script_timeout(120)
    return driver


def first_frame(driver, url):
    """Loads the page or the least page: when it reached each step, in ms after the navigation."""
    driver.get(url)
    return driver.execute_async_script(SHOWN_TIMES)


def worker_marks(driver):
    """When the worker reached each step, on the page's clock; None if the hooks missed them."""
    try:
        return browser.wait_for(driver, lambda s: s.get('workerMarks'), 5)['workerMarks']
    except browser.Failure:
        return None


def site_with_least_page(site):
    """A folder of links to the site's files, with the least page beside them: both are served
    alike, by one server, and the least page's picture is the page's own file."""
    folder = tempfile.mkdtemp(prefix='twilk-bench-site-')
    for name in os.listdir(site):
        os.symlink(os.path.join(os.path.abspath(site), name), os.path.join(folder, name))
    os.symlink(LEAST_PAGE, os.path.join(folder, LEAST_NAME))
    return folder


def loads(options, server):
    """The page and the least page to their first frame with the picture, each load of one followed
    by one of the other, so that the machine's moods fall on both alike: the first loads of fresh
    profiles, then reloads, each page in a browser of its own. Returns, for 'page' and 'least',
    {'fresh': [times], 'reloads': [times]} (times as first_frame gives them), with the page's
    reloads' steps under 'marks' and the CPU ms the hypervisor gave to others while the reloads
    were timed under 'stolen'."""
    urls = {'page': server.url + 'index.html', 'least': server.url + LEAST_NAME}
    found = {which: {'fresh': [], 'reloads': []} for which in urls}
    # Who goes first turns with each round.
    orders = (('page', 'least'), ('least', 'page'))
    for i in range(options.fresh):
        for which in orders[i % 2]:
            driver = timed_browser()
            try:
                found[which]['fresh'].append(first_frame(driver, urls[which]))
            finally:
                driver.quit()
    marks = []
    stolen = 0
    drivers = {}
    try:
        for which in urls:
            drivers[which] = timed_browser()
            first_frame(drivers[which], urls[which])  # a first load for this profile, not counted
        for i in range(options.loads):
            for which in orders[i % 2]:
                before = stolen_ms()
                times = first_frame(drivers[which], urls[which])
                stolen += stolen_ms() - before
                found[which]['reloads'].append(times)
                if which == 'page':
                    step = worker_marks(drivers[which])
                    if step:
                        step['firstFrame'] = times['ready']
                        step['frameShown'] = times['shown']
                        marks.append(step)
    finally:
        for driver in drivers.values():
            driver.quit()
    found['page']['marks'] = marks
    found['stolen'] = stolen
    return found


def print_steps(title, marks, names):
    if not marks:
        return
    print('%s (median of %d; ms after the navigation\'s start, then since the step before):' % (title, len(marks)))
    steps = []
    for key in set().union(*marks):
        values = [m[key] for m in marks if m.get(key) is not None]
        if values:
            steps.append((statistics.median(values), names.get(key, key)))
    previous = 0
    for at, text in sorted(steps):
        print('  %6.1f  %+6.1f  %s' % (at, at - previous, text))
        previous = at


def spread(values):
    return '%.0f (%.0f to %.0f)' % (statistics.median(values), min(values), max(values))


def print_first_frames(found):
    """The table of first frames, the page's against the least page's, and the ratios."""
    print('first frame with the picture, the page against the least page (%s: an <img> of the same picture.jpg, '
          'same server), loaded in turn; ms after the navigation\'s start, median (min to max):' % LEAST_NAME)
    print('  %-26s %-9s %-22s %-22s %s' % ('', 'loads', 'page', 'least page', 'page / least page'))
    ratios = {}
    for way in ('reloads', 'fresh'):
        page, least = found['page'][way], found['least'][way]
        for measure, text in (('ready', 'pixels ready'), ('shown', 'its frame begun')):
            mine = [t[measure] for t in page]
            theirs = [t[measure] for t in least]
            ratio = statistics.median(mine) / statistics.median(theirs)
            ratios[way, measure] = ratio
            print('  %-26s %-9d %-22s %-22s %.2f' % ('%s, %s' % (way, text), len(page), spread(mine), spread(theirs), ratio))
        painted = [t['painted'] for t in least if t['painted'] is not None]
        if painted:
            print('  %-26s %-9d %-22s %-22s' % ('%s, painted' % way, len(painted), '-', spread(painted)))
    print("  (pixels ready: the page's first present put on its canvas, the least page's img.decode() resolved; "
          'its frame begun: the next requestAnimationFrame callback after that, the frame that draws it; painted: '
          "the least page's Element Timing renderTime, which a canvas has none of)")
    controlled = sum(t['controlled'] for t in found['page']['reloads'])
    print("  the page's service worker served %d of its %d reloads" % (controlled, len(found['page']['reloads'])))
    return ratios


def stolen_ms():
    """CPU time the hypervisor has given to others since boot, all cores together ('steal' in
    /proc/stat), in ms: on a shared virtual machine it is what a figure lost to neighbours."""
    with open('/proc/stat') as f:
        fields = f.readline().split()
    return int(fields[8]) * 1000 / os.sysconf('SC_CLK_TCK') if len(fields) > 8 else 0


def stat_fields(path):
    """The fields of a /proc stat file after the command's name: the state is [0], the parent [1]."""
    with open(path) as f:
        return f.read().rsplit(')', 1)[1].split()


def descendants(root):
    """The processes started, directly or not, by process `root`."""
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            parent = int(stat_fields('/proc/%s/stat' % entry)[1])
        except (OSError, IndexError, ValueError):
            continue  # gone meanwhile
        children.setdefault(parent, []).append(int(entry))
    found = []
    waiting = [root]
    while waiting:
        for child in children.get(waiting.pop(), []):
            found.append(child)
            waiting.append(child)
    return found


class WorkerThread:
    """The page's worker as the kernel schedules it: the CPU time its thread has had, which leaves
    out the time the hypervisor gave to other guests meanwhile, as wall time does not. The thread
    is the browser's newest dedicated worker: the page's, just loaded."""

    def __init__(self, driver):
        threads = []
        for pid in descendants(driver.service.process.pid):
            try:
                for tid in os.listdir('/proc/%d/task' % pid):
                    task = '/proc/%d/task/%s' % (pid, tid)
                    with open(task + '/comm') as f:
                        if f.read().strip() != 'DedicatedWorker':
                            continue
                    threads.append((int(stat_fields(task + '/stat')[19]), task))  # when it started
            except (OSError, IndexError, ValueError):
                continue  # gone meanwhile
        if not threads:
            raise SystemExit("bench_web: the page's worker thread is not among the browser's")
        self.task = max(threads)[1]

    def cpu_ms(self):
        fields = stat_fields(self.task + '/stat')
        return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf('SC_CLK_TCK')


def read_clock(driver, thread, count, route):
    """`count` reads of Date.now() in the worker, bare or through the program's clock: (wall ms
    as the worker timed them, CPU ms of the worker's thread)."""
    before = thread.cpu_ms()
    driver.execute_script('window.twilk.clockReads = null; window.twilk.readClock(arguments[0], arguments[1])',
                          count, route)
    wall = browser.wait_for(driver, lambda s: s['clockReads'], 600)['clockReads']['milliseconds']
    return wall, thread.cpu_ms() - before


def runs(options, driver, server):
    """A run at the window's size, then the same count of reads bare (twice) and through the
    program's clock; a native run beside each. Returns a list of dicts."""
    results = []
    for i in range(options.runs):
        driver.get(server.url + 'index.html')
        browser.wait_for(driver, lambda s: s['presents'] > 0)
        thread = WorkerThread(driver)
        stolen = stolen_ms()
        cpu = thread.cpu_ms()
        ActionChains(driver).move_to_element(driver.find_element(By.ID, 'client')).click().perform()
        run = browser.ended_runs(browser.wait_for(driver, lambda s: browser.ended_runs(s), 600))[0]
        run_cpu = thread.cpu_ms() - cpu
        stolen_in_run = stolen_ms() - stolen
        if (run['width'], run['height']) != SIZE:
            raise SystemExit('bench_web: the run was at %dx%d, not %dx%d' % (run['width'], run['height'], *SIZE))
        reads = run['clockReads']
        # The bare reads right after the run and once more, on a machine that may be busy: the
        # faster of each measure is the yardstick.
        stolen = stolen_ms()
        bare = [read_clock(driver, thread, reads, 'bare') for _ in range(2)]
        stolen_in_bare = stolen_ms() - stolen
        program = read_clock(driver, thread, reads, 'program')
        if options.screenshot and i == 0:
            driver.save_screenshot(options.screenshot)
        native = [native_run(options.render) for _ in range(options.native_runs)]
        result = {'run': run, 'run_cpu': run_cpu, 'bare': min(b[0] for b in bare), 'bare_cpu': min(b[1] for b in bare),
                  'program': program[0], 'native': statistics.median(native)}
        results.append(result)
        print('run at %dx%d: %d clock reads, %.0f ms (presenting %.0f ms, %d pixels), worker CPU %.0f ms; %d bare reads '
              'of Date.now() %.0f ms (%.1f ns each), worker CPU %.0f ms; through the program\'s clock %.0f ms '
              '(%.1f ns each); twilk-render %.0f ms (median of %s)'
              % (run['width'], run['height'], reads, run['milliseconds'], run['presentMilliseconds'],
                 run['presentedPixels'], run_cpu, reads, result['bare'], result['bare'] * 1e6 / reads,
                 result['bare_cpu'], result['program'], result['program'] * 1e6 / reads, result['native'],
                 ', '.join('%.0f' % n for n in native)))
        print('  ratios: run / bare reads %.3f in the worker\'s CPU time, %.3f in wall time; run / reads through the '
              'program\'s clock %.3f; page / native %.2f'
              % (run_cpu / result['bare_cpu'], run['milliseconds'] / result['bare'],
                 run['milliseconds'] / result['program'], run['milliseconds'] / result['native']))
        print('  CPU time the hypervisor gave to others: %.0f ms during the run, %.0f ms during the bare reads timed after it'
              % (stolen_in_run, stolen_in_bare))
    return results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help="the page with the benchmark's hooks (site-test)")
    parser.add_argument('--shipped-site', required=True, help='the page as it ships, whose code is measured')
    parser.add_argument('--render', required=True, help='the native twilk-render, built in Release')
    parser.add_argument('--loads', type=int, default=14, help='reloads timed to the first frame')
    parser.add_argument('--fresh', type=int, default=3, help='fresh profiles whose first load is timed')
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--native-runs', type=int, default=3, help='twilk-render runs beside each page run')
    parser.add_argument('--screenshot')
    options = parser.parse_args()

    kb = code_size(options.shipped_site)
    folder = site_with_least_page(options.site)
    server = browser.Server(folder)
    try:
        found = loads(options, server)
        reloads = [t['ready'] for t in found['page']['reloads']]
        fresh = [t['ready'] for t in found['page']['fresh']]
        print('page load to first frame: reloads median %.0f ms (min %.0f, max %.0f, %d reloads); fresh profiles '
              'median %.0f ms (%s)' % (statistics.median(reloads), min(reloads), max(reloads), len(reloads),
                                       statistics.median(fresh), ', '.join('%.0f' % f for f in fresh)))
        timed = sum(t['shown'] for which in ('page', 'least') for t in found[which]['reloads'])
        print('  CPU time the hypervisor gave to others while the reloads of both pages were timed: %.0f ms, against '
              '%.0f ms of reloads on %d cores' % (found['stolen'], timed, os.cpu_count()))
        ratios = print_first_frames(found)
        print_steps("where a reload's time goes, the page", found['page']['marks'], STEPS)
        print_steps("where a reload's time goes, the least page",
                    [{key: t[key] for key in LEAST_STEPS} for t in found['least']['reloads']], LEAST_STEPS)
        driver = browser.start_chromium(1100, 1000)
        try:
            results = runs(options, driver, server) if options.runs > 0 else []
        finally:
            driver.quit()
    finally:
        server.close()
        shutil.rmtree(folder)

    print('bench-web: load average %s' % ' '.join(open('/proc/loadavg').read().split()[:3]))
    if results:
        run_ratio = statistics.median(r['run_cpu'] / r['bare_cpu'] for r in results)
        wall_ratio = statistics.median(r['run']['milliseconds'] / r['bare'] for r in results)
        native_ratio = statistics.median(r['run']['milliseconds'] / r['native'] for r in results)
        target('a run <= %.2f x the same count of bare reads of Date.now() in the same worker, in its CPU time'
               % RUN_PER_BARE_READS, '%.3f x, median of %d (in wall time %.3f x)' % (run_ratio, len(results), wall_ratio),
               run_ratio <= RUN_PER_BARE_READS)
        target('a run in the page <= %.1f x twilk-render\'s wall time' % PAGE_PER_NATIVE,
               '%.2f x, median of %d' % (native_ratio, len(results)), native_ratio <= PAGE_PER_NATIVE)
    reload = statistics.median(reloads)
    target('page load to the first frame <= %d ms, median of reloads' % FIRST_FRAME_RELOAD_MS,
           '%.0f ms, median of %d' % (reload, len(reloads)), reload <= FIRST_FRAME_RELOAD_MS)
    cold = statistics.median(fresh)
    target('page load to the first frame <= %d ms for a fresh profile' % FIRST_FRAME_FRESH_MS,
           '%.0f ms, median of %d' % (cold, len(fresh)), cold <= FIRST_FRAME_FRESH_MS)
    for way, text in (('reloads', 'reloads'), ('fresh', 'fresh profiles')):
        ratio = ratios[way, 'shown']
        target("the page's first frame with the picture <= %.1f x the least page's, %s (the frames begun)"
               % (PAGE_PER_LEAST_PAGE, text), '%.2f x, of medians' % ratio, ratio <= PAGE_PER_LEAST_PAGE)
    target('page code (wasm and js), without photograph and font, <= %d KB' % CODE_KB, '%.1f KB' % kb, kb <= CODE_KB)


if __name__ == '__main__':
    main()
