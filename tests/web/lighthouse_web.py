"""Lighthouse on the page as it ships, served from 127.0.0.1 by the benchmark's own server, in
Debian's Chromium: every category's score on the desktop and the mobile presets, with the metrics
and the audits that did not pass, for the benchmark (scripts/bench-web.sh), not the tests.

Usage: lighthouse_web.py --site SHIPPED_SITE --lighthouse LIGHTHOUSE_BIN [--runs N] [--reports DIR]
The reports (JSON and HTML) are kept in DIR, each preset's last run as lighthouse-PRESET.*.
"""
import argparse
import json
import os
import subprocess
import tempfile

from twilk_tests import browser

PRESETS = ('desktop', 'mobile')
# Lighthouse's own numbers for its metrics, as it shows them.
METRICS = (('first-contentful-paint', 'FCP'), ('largest-contentful-paint', 'LCP'), ('total-blocking-time', 'TBT'),
           ('cumulative-layout-shift', 'CLS'), ('speed-index', 'SI'))


def lighthouse(binary, url, preset, output):
    """One Lighthouse run; returns its report (the JSON one; an HTML one is written beside it)."""
    command = [binary, url, '--quiet', '--output=json', '--output=html', '--output-path=' + output,
               '--chrome-flags=--headless=new --no-sandbox --disable-gpu --no-first-run']
    if preset == 'desktop':
        command.append('--preset=desktop')  # mobile is Lighthouse's default
    env = dict(os.environ, CHROME_PATH=browser.CHROMIUM)
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL)
    with open(output + '.report.json') as f:
        report = json.load(f)
    if report.get('runtimeError'):
        raise SystemExit('lighthouse_web: %s: %s' % (preset, report['runtimeError']))
    return report


def summary(preset, reports):
    print('lighthouse %s (%s, %d run%s; %s):' % (preset, reports[0]['lighthouseVersion'], len(reports),
                                                  '' if len(reports) == 1 else 's',
                                                  reports[0]['environment']['hostUserAgent'].split()[-2]))
    for key, category in reports[0]['categories'].items():
        scores = [r['categories'][key]['score'] for r in reports]
        print('  %-16s %s' % (category['title'], ', '.join('-' if s is None else '%.0f' % (s * 100) for s in scores)))
    print('  metrics: %s' % '; '.join('%s %s' % (name, ', '.join(r['audits'][key].get('displayValue', '-') for r in reports))
                                      for key, name in METRICS))
    failed = []
    for key, audit in reports[-1]['audits'].items():
        if audit.get('scoreDisplayMode') in ('binary', 'numeric', 'metricSavings') and audit.get('score') is not None \
                and audit['score'] < 0.9 and key not in dict(METRICS):
            failed.append('%s (%s%s)' % (audit['title'], key, ': ' + audit['displayValue'] if audit.get('displayValue') else ''))
    if failed:
        print('  not passed (last run):')
        for text in failed:
            print('    ' + text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True, help='the page as it ships')
    parser.add_argument('--lighthouse', required=True, help="Lighthouse's command (node_modules/.bin/lighthouse)")
    parser.add_argument('--runs', type=int, default=1, help='runs of each preset')
    parser.add_argument('--reports', help='where the reports are kept (otherwise nowhere)')
    options = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix='twilk-lighthouse-') as scratch:
        folder = options.reports or scratch
        os.makedirs(folder, exist_ok=True)
        server = browser.Server(options.site)
        try:
            for preset in PRESETS:
                reports = [lighthouse(options.lighthouse, server.url + 'index.html', preset,
                                      os.path.join(folder, 'lighthouse-' + preset)) for _ in range(options.runs)]
                summary(preset, reports)
        finally:
            server.close()
    if options.reports:
        print('lighthouse reports: %s' % ', '.join(os.path.join(options.reports, 'lighthouse-%s.report.html' % p)
                                                  for p in PRESETS))


if __name__ == '__main__':
    main()
