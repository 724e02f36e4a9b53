#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""end_to_end.py WEB CLI STORE_FIXTURE FLEET_FIXTURE FIXTURES: taluvic-web in headless Chromium.

Fills a throwaway store with two sweeps measured by CLI on the CPU device and result files
added by STORE_FIXTURE (one under an adapter name that is HTML and script, and two with
steady samples, of which the second has a few runs ten times slower), starts WEB on a free
port over it, and drives Chromium through chromedriver's WebDriver protocol: every page
loads with no console message and no dialog, the charts draw the data (each mark where the
axes' labels put its value), a filter and a comparison work, and the hostile name shows as
text. The same
again with the store pushed by FLEET_FIXTURE to a PostgreSQL server of its own, served
by WEB --fleet.
"""
import json
import math
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
import uuid

HOSTILE = '<script>alert(1)</script><img src=x onerror=alert(2)>'
CPU_DEVICE = '74616c75-7669-632d-6370-752d64657600'
TIMEOUT = 30
# The runs made ten times slower in the steady copy, by position in each test.
SLOWED = (1, 6)

# What the page's charts draw, read from the SVG as drawn: per chart (those `arguments[0]`
# selects) its plot area, its axes' tick labels and where they are, and each run's mark.
READ_CHARTS = """
const at = (node, name) => parseFloat(node.getAttribute(name));
return [...document.querySelectorAll(arguments[0])].map((svg) => {
  const plot = svg.querySelector('rect.plot');
  const ticks = (axis) => [...svg.querySelectorAll('text.tick.' + axis)]
    .map((tick) => [tick.textContent, at(tick, axis)]);
  const title = (node) => { const t = node.querySelector(':scope > title');
                            return t ? t.textContent : null; };
  const mark = (g) => {
    const line = g.querySelector('.bar line');
    const point = g.querySelector('.rate, .ratio');
    const outcome = g.querySelector('text.outcome');
    return {
      test: g.dataset.test, t: Number(g.dataset.t), r: Number(g.dataset.r),
      sweep: g.dataset.sweep, classes: [...g.classList], title: title(g),
      outcome: outcome && outcome.textContent, fill: point && getComputedStyle(point).fill,
      bar: line && { x1: at(line, 'x1'), x2: at(line, 'x2'), y1: at(line, 'y1'),
                     y2: at(line, 'y2'), classes: [...line.parentNode.classList] },
      phases: [...g.querySelectorAll('rect.phase')].map((rect) =>
        [rect.classList[1], at(rect, 'width')]),
    };
  };
  const tolerance = svg.querySelector('rect.tolerance');
  const mean = svg.querySelector('g.mean');
  return {
    plot: plot && { x: at(plot, 'x'), y: at(plot, 'y'), width: at(plot, 'width'),
                    height: at(plot, 'height') },
    ticks: { x: ticks('x'), y: ticks('y') },
    tolerance: tolerance && [at(tolerance, 'x'), at(tolerance, 'x') + at(tolerance, 'width')],
    ended: svg.querySelectorAll('g.ended').length,
    runs: [...svg.querySelectorAll('g.run')].map(mark),
    mean: mean && mark(mean),
  };
});
"""
PHASES = (('upload', 'uploadSeconds'), ('filter', 'filterSeconds'),
          ('read-back', 'readBackSeconds'), ('host', 'hostSeconds'))


def tick_value(label):
    """150k, 1.5M, 0.95: a tick label's number."""
    units = {'k': 1e3, 'M': 1e6, 'G': 1e9}
    return float(label[:-1]) * units[label[-1]] if label[-1] in units else float(label)


def log_axis(ticks):
    """Where a value lies on a logarithmic axis, as the two ticks furthest apart place it."""
    (low, p1), (high, p2) = ((tick_value(label), px) for label, px in
                             (min(ticks, key=lambda t: t[1]), max(ticks, key=lambda t: t[1])))
    slope = (p2 - p1) / (math.log(high) - math.log(low))
    return lambda value: p1 + slope * (math.log(value) - math.log(low))


def steady_copy(source, target, slowed=()):
    """`source`'s result with four steady samples for every measured run, as a new sweep;
    the runs at the positions `slowed` ten times slower."""
    with open(source) as f:
        result = json.load(f)
    result['id'] = str(uuid.uuid4())
    for test in result['tests']:
        for k, run in enumerate(test['runs']):
            if run['status'] == 'measured':
                fps = run['fps'] / (10 if k in slowed else 1)
                run['samples'] = [{'frames': round(fps * s), 'seconds': s,
                                   'fps': round(fps * s) / s} for s in (1.0, 1.01, 0.99, 1.02)]
                run['fps'] = max(sample['fps'] for sample in run['samples'])
    with open(target, 'w') as f:
        json.dump(result, f)
    return target


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def request(url, method='GET', data=None):
    """(status, headers, body) of a request; an HTTP error status is an answer too."""
    try:
        with urllib.request.urlopen(urllib.request.Request(url, data=data, method=method),
                                    timeout=TIMEOUT) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


class TWebDriver:
    """A Chromium session through chromedriver, in the protocol's own JSON."""

    def __init__(self, port):
        self.base = 'http://127.0.0.1:%d' % port
        args = ['--headless=new', '--disable-gpu', '--window-size=1280,1000',
                '--disable-dev-shm-usage']
        if os.geteuid() == 0:
            args.append('--no-sandbox')  # Chromium's sandbox refuses root
        capabilities = {'browserName': 'chrome',
                        'goog:chromeOptions': {'binary': '/usr/bin/chromium', 'args': args},
                        'goog:loggingPrefs': {'browser': 'ALL'}}
        self.session = self.call('POST', '/session',
                                 {'capabilities': {'alwaysMatch': capabilities}})['sessionId']

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        status, _, answer = request(self.base + path, method, data)
        value = json.loads(answer)['value']
        if status != 200:
            raise RuntimeError('WebDriver %s %s: %s' % (method, path, value))
        return value

    def command(self, method, path, body=None):
        return self.call(method, '/session/%s%s' % (self.session, path), body)

    def open(self, url):
        self.command('POST', '/url', {'url': url})

    def run(self, script, *args):
        return self.command('POST', '/execute/sync', {'script': script, 'args': list(args)})

    def console(self):
        return self.command('POST', '/se/log', {'type': 'browser'})

    def dialog(self):
        """The text of an open alert, or None."""
        try:
            return self.command('GET', '/alert/text')
        except RuntimeError:
            return None

    def quit(self):
        self.command('DELETE', '')


def wait_for(condition, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        try:
            value = condition()
        except urllib.error.URLError:  # not listening yet
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError('timed out waiting for ' + what)


class TWebEndToEnd(unittest.TestCase):
    """Over this machine's store: ids are numbers, a host is a processor."""
    HOST_HEADING = 'Host (processor)'
    LIST_TITLE = 'Sweeps'

    @classmethod
    def setUpClass(cls):
        web, cli, fixture, _, fixtures = sys.argv[1:6]
        cls.dir = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.dir.cleanup)
        store = os.path.join(cls.dir.name, 'results.sqlite')
        env = dict(os.environ, LC_ALL='C')
        for _ in range(2):
            subprocess.run([cli, '--adapter', CPU_DEVICE, '--size', '16x8', '--sample-seconds',
                            '0.01', '--tests', '1', '--results-db', store],
                           check=True, env=env, stdout=subprocess.DEVNULL, timeout=300)
        add = lambda *args: subprocess.run([fixture, store, *args], check=True,
                                           capture_output=True, text=True).stdout.strip()
        cls.complete = add(os.path.join(fixtures, 'complete.json'))
        cls.hostile = add(os.path.join(fixtures, 'complete.json'), HOSTILE, 'Hostile CPU 9000')
        cls.failed = add(os.path.join(fixtures, 'failed.json'))
        complete = os.path.join(fixtures, 'complete.json')
        cls.steady = add(steady_copy(complete, os.path.join(cls.dir.name, 'steady.json')))
        cls.slowed = add(steady_copy(complete, os.path.join(cls.dir.name, 'slowed.json'), SLOWED))
        cls.measured = ['1', '2']
        cls.hosts = {'Hostile CPU 9000'}

        cls.server = subprocess.Popen([web, '--listen', '127.0.0.1:0', *cls.serve(store)],
                                      stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.stop, cls.server)
        line = cls.server.stdout.readline()
        cls.url = re.search(r'(http://\S+/)', line).group(1)
        driver_port = free_port()
        cls.chromedriver = subprocess.Popen(['chromedriver', '--port=%d' % driver_port],
                                            stdout=subprocess.DEVNULL)
        cls.addClassCleanup(cls.stop, cls.chromedriver)
        wait_for(lambda: request('http://127.0.0.1:%d/status' % driver_port)[0] == 200
                 if cls.chromedriver.poll() is None else False, 'chromedriver')
        cls.browser = TWebDriver(driver_port)
        cls.addClassCleanup(cls.browser.quit)

    @classmethod
    def serve(cls, store):
        """The arguments that make WEB serve the sweeps of `store`."""
        return ['--results-db', store]

    @staticmethod
    def stop(process):
        process.terminate()
        process.wait(TIMEOUT)

    def api(self, path):
        status, headers, body = request(self.url + path.lstrip('/'))
        self.assertEqual(status, 200, body)
        self.assertEqual(headers['Content-Type'], 'application/json')
        return json.loads(body)

    def load(self, path):
        """Opens the page and waits for its charts; fails on any console message or dialog."""
        self.browser.open(self.url + path.lstrip('/'))
        state = wait_for(lambda: self.browser.run(
            'return document.documentElement.dataset.charts;'), 'the charts of ' + path)
        self.assertIsNone(self.browser.dialog(), path)
        self.assertEqual(self.browser.console(), [], path)
        self.assertIn(state, ('ready', 'none'), path)
        return state

    def charts(self, selector='svg.rates'):
        return self.browser.run(READ_CHARTS, selector)

    def assertBarEnds(self, chart, bar, interval, along):
        """The bar's ends where the chart's axis puts the interval's, or at the plot's edge,
        marked, where the interval runs on past it (an end within half a pixel of the edge
        may be either)."""
        place = log_axis(chart['ticks'][along])
        plot = chart['plot']
        start, size = (plot['x'], plot['width']) if along == 'x' else (plot['y'], plot['height'])
        for end, px, clipped in ((interval['low'], bar[along + '1'], 'clipped-low'),
                                 (interval['high'], bar[along + '2'], 'clipped-high')):
            expected = place(end)
            if clipped in bar['classes']:
                self.assertFalse(start + 0.5 < expected < start + size - 0.5, (end, bar))
                edge = start if abs(expected - start) < abs(expected - start - size) else start + size
                self.assertAlmostEqual(px, edge, delta=0.01)
            else:
                self.assertTrue(start - 0.5 <= expected <= start + size + 0.5, (end, bar))
                self.assertAlmostEqual(px, expected, delta=0.75, msg=(end, bar))

    def test_every_page_loads_clean(self):
        pages = ['/', '/leaderboard', '/compare', '/sweep?id=%s' % self.failed,
                 '/compare?baseline=%s&current=%s' % (self.complete, self.hostile),
                 '/trend?adapter=%s&size=720x480' % urllib.parse.quote(HOSTILE)]
        for page in pages:
            with self.subTest(page=page):
                self.load(page)

    def test_sweep_charts_draw_every_run_with_its_interval(self):
        for id in (self.measured[0], self.complete, self.failed):
            with self.subTest(sweep=id):
                self.assertEqual(self.load('/sweep?id=%s' % id), 'ready')
                data = self.api('/api/sweep?id=%s' % id)
                intervals = {(run['test'], run['t'], run['r']): run['interval']
                             for run in data['runs']}
                tests = data['result']['tests']
                # One scale for every test, then each its own.
                for own in (False, True):
                    charts = self.charts()
                    self.assertEqual([len(chart['runs']) for chart in charts],
                                     [sum(run['status'] == 'measured' for run in test['runs'])
                                      for test in tests])
                    self.assertEqual([chart['ended'] for chart in charts],
                                     [sum(run['status'] not in ('measured', 'not run')
                                          for run in test['runs']) for test in tests])
                    if not own:
                        self.assertEqual(len({str(chart['ticks']['y']) for chart in charts}), 1)
                    for chart in charts:
                        self.assertEqual([label for label, _ in chart['ticks']['x']],
                                         ['1', '2', '3', '4'])
                        for run in chart['runs']:
                            interval = intervals[(run['test'], run['t'], run['r'])]
                            self.assertEqual(run['bar'] is None, interval is None)
                            if interval:
                                self.assertBarEnds(chart, run['bar'], interval, 'y')
                    self.browser.run('document.getElementById("own-ranges").click();')
                self.assertGreater(sum(len(chart['runs']) for chart in charts), 0)

    def test_phases_show_where_each_runs_frame_time_goes(self):
        self.load('/sweep?id=%s' % self.measured[0])
        runs = [run for run in self.api('/api/sweep?id=%s' % self.measured[0])['runs']
                if run['phases']]
        self.assertGreater(len(runs), 0)
        [chart] = self.charts('svg.phases')
        self.assertEqual([(run['test'], run['t'], run['r']) for run in chart['runs']],
                         [(run['test'], run['t'], run['r']) for run in runs])
        for drawn, run in zip(chart['runs'], runs):
            self.assertEqual([name for name, _ in drawn['phases']], [name for name, _ in PHASES])
            width = sum(w for _, w in drawn['phases'])
            seconds = sum(run['phases'][field] for _, field in PHASES)
            for (_, w), (_, field) in zip(drawn['phases'], PHASES):
                self.assertAlmostEqual(w / width, run['phases'][field] / seconds, places=3)
        # A result from before phases were timed says so.
        self.load('/sweep?id=%s' % self.complete)
        self.assertEqual(self.charts('svg.phases'), [])
        self.assertIn('has its phases timed',
                      self.browser.run('return document.getElementById("phases").textContent;'))

    def test_hostile_adapter_name_shows_as_text(self):
        for page in ('/', '/leaderboard', '/sweep?id=%s' % self.hostile,
                     '/trend?adapter=%s&size=720x480' % urllib.parse.quote(HOSTILE)):
            with self.subTest(page=page):
                self.load(page)
                self.assertIn(HOSTILE, self.browser.run('return document.body.innerText;'))
                self.assertEqual(self.browser.run(
                    'return document.querySelectorAll("main script, img").length;'), 0)
        status, headers, body = request(self.url + 'sweep?id=%s' % self.hostile)
        self.assertNotIn(HOSTILE.encode(), body)
        self.assertIn("script-src 'self'", headers['Content-Security-Policy'])

    def test_filter_keeps_only_the_chosen_adapter(self):
        self.load('/')
        self.browser.run('document.querySelector("select[name=adapter]").value = arguments[0];'
                         'document.querySelector("form.filter").submit();', HOSTILE)
        wait_for(lambda: 'adapter=' in self.browser.run('return location.search;'),
                 'the filtered page')
        self.load(self.browser.run('return location.pathname + location.search;'))
        adapters = self.browser.run('return [...document.querySelectorAll("table.sweeps tbody tr")]'
                                    '.map((row) => row.cells[3].textContent);')
        self.assertEqual(adapters, [HOSTILE])
        listed = self.api('/api/sweeps?adapter=' + urllib.parse.quote(HOSTILE))
        self.assertEqual([s['id'] for s in listed['sweeps']], [self.hostile])

    def test_comparison_from_the_form(self):
        baseline, current = self.measured
        self.load('/compare')
        self.browser.run('const form = document.querySelector("form.compare");'
                         'form.baseline.value = arguments[0]; form.current.value = arguments[1];'
                         'form.submit();', baseline, current)
        wait_for(lambda: 'current=' in self.browser.run('return location.search;'),
                 'the comparison')
        self.assertEqual(self.load(self.browser.run('return location.pathname + location.search;')),
                         'ready')
        comparison = self.api('/api/compare?baseline=%s&current=%s' % (baseline, current))
        self.assertIsNone(comparison['problem'])
        [chart] = self.charts('svg.comparison')
        self.assertEqual(len(chart['runs']), sum(r['ratio'] is not None for r in comparison['runs']))
        report = self.browser.run('return document.querySelector("pre.report").textContent;')
        self.assertEqual(report.splitlines(), comparison['lines'])

    def test_comparison_drawn_run_by_run(self):
        path = '/compare?baseline=%s&current=%s' % (self.steady, self.slowed)
        self.assertEqual(self.load(path), 'ready')
        comparison = self.api('/api' + path)
        common = [run for run in comparison['runs'] if run['ratio'] is not None]
        self.assertEqual([k for k, run in enumerate(common) if run['slower']],
                         [k + 12 * test for test in (0, 1) for k in SLOWED])
        [chart] = self.charts('svg.comparison')
        self.assertEqual([(run['test'], run['t'], run['r']) for run in chart['runs']],
                         [(run['test'], run['t'], run['r']) for run in common])
        fills = {'slower': set(), 'other': set()}
        for drawn, run in zip(chart['runs'], common):
            verdict = run['verdict']
            self.assertBarEnds(chart, drawn['bar'], verdict['interval'], 'x')
            self.assertEqual(drawn['outcome'], verdict['outcome'])
            self.assertEqual('slower' in drawn['classes'], run['slower'])
            self.assertIn(verdict['words'], drawn['title'])
            fills['slower' if run['slower'] else 'other'].add(drawn['fill'])
        self.assertEqual(len(fills['slower']), 1)
        self.assertTrue(fills['slower'].isdisjoint(fills['other']), fills)
        place = log_axis(chart['ticks']['x'])
        tolerance = comparison['tolerancePercent'] / 100
        for edge, ratio in zip(chart['tolerance'], (1 - tolerance, 1 / (1 - tolerance))):
            self.assertAlmostEqual(edge, place(ratio), delta=0.75)
        self.assertBarEnds(chart, chart['mean']['bar'], comparison['sweepVerdict']['interval'],
                           'x')
        self.assertEqual(chart['mean']['outcome'], comparison['sweepVerdict']['outcome'])
        words = self.browser.run('return [...document.querySelectorAll("table.comparison tbody tr")]'
                                 '.map((row) => row.cells[7].textContent);')
        self.assertEqual(words, [run['verdict']['words'] if run['verdict'] else
                                 'no samples' if run['ratio'] is not None else ''
                                 for run in comparison['runs']])

    def test_trend_marks_the_sweeps_in_order(self):
        line = self.api('/api/sweeps?page=1')['sweeps']
        measured = next(s for s in line if s['id'] == self.measured[1])
        path = '/trend?' + urllib.parse.urlencode({'host': measured['host'],
                                                   'adapter': measured['adapter'], 'size': '16x8'})
        self.assertEqual(self.load(path), 'ready')
        trend = self.api('/api/' + path.lstrip('/'))
        self.assertEqual([s['id'] for s in trend['sweeps']], self.measured)
        self.assertEqual(trend['sweeps'][1]['baseline'], self.measured[0])
        shown = [test for test in trend['tests']
                 if any(v is not None for run in test['runs'] for v in run['fps'])]
        captions = self.browser.run('return [...document.querySelectorAll("#charts figcaption")]'
                                    '.map((caption) => caption.textContent);')
        self.assertEqual(captions, [test['name'] for test in shown])
        runs = {(test['name'], run['t'], run['r']): run for test in shown for run in test['runs']}
        ids = [sweep['id'] for sweep in trend['sweeps']]
        marks = 0
        for chart in self.charts():
            for drawn in chart['runs']:
                run = runs[(drawn['test'], drawn['t'], drawn['r'])]
                index = ids.index(drawn['sweep'])
                self.assertIsNotNone(run['fps'][index])
                if run['intervals'][index]:
                    self.assertBarEnds(chart, drawn['bar'], run['intervals'][index], 'y')
                marks += 1
        self.assertEqual(marks, sum(v is not None for run in runs.values() for v in run['fps']))

    def test_hosts_are_named_as_the_store_knows_them(self):
        self.load('/')
        heading = self.browser.run(
            'return document.querySelector("table.sweeps thead th:nth-child(3)").textContent;')
        self.assertEqual(heading, self.HOST_HEADING)
        self.assertEqual(self.browser.run('return document.querySelector("h1").textContent;'),
                         self.LIST_TITLE)
        hosts = {s['host'] for s in self.api('/api/sweeps')['sweeps']}
        self.assertTrue(self.hosts <= hosts, hosts)

    def test_only_reads(self):
        for method in ('POST', 'PUT', 'DELETE'):
            with self.subTest(method=method):
                status, headers, _ = request(self.url, method, b'')
                self.assertEqual(status, 405)
                self.assertEqual(headers['Allow'], 'GET, HEAD')
        self.assertEqual(request(self.url + 'nowhere')[0], 404)
        self.assertEqual(request(self.url + 'api/sweep?id=99999')[0], 404)
        self.assertEqual(request(self.url + 'api/sweeps?size=big')[0], 400)


class TFleetEndToEnd(TWebEndToEnd):
    """The same sweeps pushed to a fleet's server: ids are UUIDs, a host is a machine."""
    HOST_HEADING = 'Host'
    LIST_TITLE = 'Sweeps of the fleet'

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.complete, cls.hostile, cls.failed, cls.steady, cls.slowed = (
            cls.uuids[id] for id in (cls.complete, cls.hostile, cls.failed, cls.steady, cls.slowed))
        cls.measured = [cls.uuids[id] for id in cls.measured]
        cls.hosts = {'bench-e2e'}

    @classmethod
    def serve(cls, store):
        cls.fleet = subprocess.Popen([sys.argv[4], store, 'bench-e2e'], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.stop_fleet)
        url = cls.fleet.stdout.readline().strip()
        if not url:
            if cls.fleet.wait(TIMEOUT) == 77:
                raise unittest.SkipTest('no PostgreSQL server can be made here')
            raise RuntimeError('fleet_fixture failed')
        os.environ['PGPASSFILE'] = cls.fleet.stdout.readline().strip()
        cls.uuids = dict(line.split() for line in iter(cls.fleet.stdout.readline, 'ready\n'))
        return ['--fleet', url]

    @classmethod
    def stop_fleet(cls):
        cls.fleet.stdin.close()
        cls.fleet.wait(TIMEOUT)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[6:])
