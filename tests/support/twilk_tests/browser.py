"""The staged page in Debian's headless Chromium, for the browser tests and benchmarks.

The folder is served under /app/ by a local server that records every path asked for, so that a
request outside the page's own folder shows in its log as well as in Chromium's.
"""
import base64
import http.server
import json
import os
import shutil
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

from twilk_tests.image import Image
from twilk_tests.waiting import Failure, poll

CHROMIUM = os.environ.get('TWILK_CHROMIUM', '/usr/bin/chromium')
CHROMEDRIVER = os.environ.get('TWILK_CHROMEDRIVER', '/usr/bin/chromedriver')
PREFIX = '/app/'


class Server:
    """Serves `site` at http://127.0.0.1:PORT/app/ and keeps the paths it was asked for."""

    def __init__(self, site):
        self.site = os.path.abspath(site)
        self.paths = []
        server = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            # Keeps its connections open, as any web server does.
            protocol_version = 'HTTP/1.1'

            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=server.site, **kwargs)

            def translate_path(self, path):
                if not path.startswith(PREFIX):
                    return os.path.join(server.site, 'no such file outside the folder')
                return super().translate_path('/' + path[len(PREFIX):])

            def do_GET(self):
                server.paths.append(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        class Quiet(http.server.ThreadingHTTPServer):
            # A browser drops the connections it kept open when it goes: nothing to report.
            def handle_error(self, request, client_address):
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

        self.httpd = Quiet(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d%s' % (self.httpd.server_address[1], PREFIX)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def start_chromium(width=1300, height=1100, extra=()):
    profile = tempfile.mkdtemp(prefix='twilk-chromium-')
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ('--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--disable-default-apps', '--user-data-dir=' + profile,
                     '--window-size=%d,%d' % (width, height)):
        options.add_argument(argument)
    for argument in extra:
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    quit_browser = driver.quit

    def quit_and_forget():
        quit_browser()
        shutil.rmtree(profile, ignore_errors=True)

    driver.quit = quit_and_forget
    return driver


def state(driver):
    return driver.execute_script('return window.twilk ? JSON.parse(JSON.stringify(window.twilk)) : null')


def wait_for(driver, what, timeout=120, step=0.05):
    """Polls the page's state until what(state) is true; returns that state."""
    def ready():
        current = state(driver)
        return current if current is not None and what(current) else None
    try:
        return poll("the page's state", ready, timeout, step)
    except Failure as failure:
        raise Failure(f"{failure}; the page has {json.dumps(state(driver))[:2000]}") from None


def ended_runs(current):
    return [run for run in current['runs'] if run['phase'] == 'end']


def set_frame_size(driver, width, height):
    """What dragging the frame's corner does: the frame's inline size changes."""
    driver.execute_script("const f = document.getElementById('frame');"
                          "f.style.width = arguments[0] + 'px'; f.style.height = arguments[1] + 'px';",
                          width, height)


def read_canvas(driver):
    width, height, data = driver.execute_script("""
        const canvas = document.getElementById('client');
        const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return [canvas.width, canvas.height, btoa(binary)];""")
    return Image.from_rgba(width, height, base64.b64decode(data))


def net_log_urls(path, page):
    """Every URL the page at `page` and its worker asked for, wherever it went, from the log of a
    Chromium that ran with --log-net-log=path and has quit. The browser's own traffic (its start
    page, update checks and the like, which Debian's build makes whatever the flags) is keyed by
    other sites, and left out."""
    with open(path) as log:
        text = log.read()
    # A browser that was ended abruptly leaves the events' list open.
    try:
        log = json.loads(text)
    except ValueError:
        log = json.loads(text.rstrip().rstrip(',') + ']}')
    site = '/'.join(page.split('/')[:3]).rsplit(':', 1)[0]  # http://127.0.0.1
    start_job = log['constants']['logEventTypes']['URL_REQUEST_START_JOB']
    urls = []
    for event in log['events']:
        params = event.get('params', {})
        if event['type'] != start_job or 'url' not in params:
            continue
        # What a page or its worker asks for is keyed by the page's site, wherever it goes.
        if not params.get('network_isolation_key', '').startswith(site + ' '):
            continue
        if params['url'] not in urls:
            urls.append(params['url'])
    return urls
