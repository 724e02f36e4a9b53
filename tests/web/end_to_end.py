#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""end_to_end.py WEB CLI STORE_FIXTURE FLEET_FIXTURE FIXTURES: taluvic-web in headless Chromium.

Fills a throwaway store with two sweeps measured by CLI on the CPU device and two result
files added by STORE_FIXTURE (one under an adapter name that is HTML and script), starts
WEB on a free port over it, and drives Chromium through chromedriver's WebDriver protocol:
every page loads with no console message and no dialog, the charts hold the points of
the data, a filter and a comparison work, and the hostile name shows as text. The same
again with the store pushed by FLEET_FIXTURE to a PostgreSQL server of its own, served
by WEB --fleet.
"""
import json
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

HOSTILE = '<script>alert(1)</script><img src=x onerror=alert(2)>'
CPU_DEVICE = '74616c75-7669-632d-6370-752d64657600'
TIMEOUT = 30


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

    def chart_points(self):
        """Per chart on the page, the points it draws."""
        return self.browser.run(
            'return Object.values(Chart.instances).map((c) => c.data.datasets'
            '.reduce((n, d) => n + d.data.filter((v) => v !== null).length, 0));')

    def test_every_page_loads_clean(self):
        pages = ['/', '/leaderboard', '/compare', '/sweep?id=%s' % self.failed,
                 '/compare?baseline=%s&current=%s' % (self.complete, self.hostile),
                 '/trend?adapter=%s&size=720x480' % urllib.parse.quote(HOSTILE)]
        for page in pages:
            with self.subTest(page=page):
                self.load(page)

    def test_sweep_charts_hold_every_measured_run(self):
        for id in (self.measured[0], self.complete, self.failed):
            with self.subTest(sweep=id):
                self.assertEqual(self.load('/sweep?id=%s' % id), 'ready')
                tests = self.api('/api/sweep?id=%s' % id)['result']['tests']
                measured = [sum(run['status'] == 'measured' for run in test['runs'])
                            for test in tests]
                ended = [sum(run['status'] not in ('measured', 'not run') for run in test['runs'])
                         for test in tests]
                self.assertEqual(self.chart_points(),
                                 [m + e for m, e in zip(measured, ended)])
                self.assertGreater(sum(measured), 0)

    def test_hostile_adapter_name_shows_as_text(self):
        for page in ('/', '/leaderboard', '/sweep?id=%s' % self.hostile):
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
        self.assertEqual(self.chart_points(), [sum(r['ratio'] is not None
                                                   for r in comparison['runs'])])
        report = self.browser.run('return document.querySelector("pre.report").textContent;')
        self.assertEqual(report.splitlines(), comparison['lines'])

    def test_trend_marks_the_sweeps_in_order(self):
        line = self.api('/api/sweeps?page=1')['sweeps']
        measured = next(s for s in line if s['id'] == self.measured[1])
        path = '/trend?' + urllib.parse.urlencode({'host': measured['host'],
                                                   'adapter': measured['adapter'], 'size': '16x8'})
        self.assertEqual(self.load(path), 'ready')
        trend = self.api('/api/' + path.lstrip('/'))
        self.assertEqual([s['id'] for s in trend['sweeps']], self.measured)
        self.assertEqual(trend['sweeps'][1]['baseline'], self.measured[0])
        self.assertEqual(self.chart_points(),
                         [sum(v is not None for run in test['runs'] for v in run['fps'])
                          for test in trend['tests']])

    def test_hosts_are_named_as_the_store_knows_them(self):
        self.load('/')
        heading = self.browser.run(
            'return document.querySelector("table.sweeps thead th:nth-child(3)").textContent;')
        self.assertEqual(heading, self.HOST_HEADING)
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

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.complete, cls.hostile, cls.failed = (cls.uuids[id] for id in
                                                 (cls.complete, cls.hostile, cls.failed))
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
