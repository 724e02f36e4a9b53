#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""export_test.py WEB CLI STORE_FIXTURE FIXTURES: the tables as CSV, read back by Python's csv
module, say what the JSON says, from taluvic-cli --csv and from taluvic-web alike; HEAD is
answered as GET without its body.

The store holds a sweep CLI measures on the CPU device and two result files added by
STORE_FIXTURE, one under an adapter name with a comma and quotes.
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
import urllib.request

HOSTILE = 'Evil, "quoted" GPU\n2nd line'
CPU_DEVICE = '74616c75-7669-632d-6370-752d64657600'
TIMEOUT = 60


def number(text):
    return None if text == '' else float(text)


def rows(text):
    return list(csv.DictReader(io.StringIO(text, newline='')))


class TExport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        web, cls.cli, fixture, fixtures = sys.argv[1:5]
        cls.dir = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.dir.cleanup)
        cls.store = os.path.join(cls.dir.name, 'results.sqlite')
        cls.json = os.path.join(cls.dir.name, 'sweep.json')
        cls.sweep_csv = cls.run_cli('--adapter', CPU_DEVICE, '--size', '16x8', '--sample-seconds',
                                    '0.01', '--tests', 'Test2', '--json', cls.json, '--csv')
        add = lambda *args: subprocess.run([fixture, cls.store, *args], check=True,
                                           capture_output=True, text=True).stdout.strip()
        cls.complete = add(os.path.join(fixtures, 'complete.json'))
        cls.hostile = add(os.path.join(fixtures, 'complete.json'), HOSTILE)
        cls.server = subprocess.Popen([web, '--listen', '127.0.0.1:0', '--results-db', cls.store],
                                      stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.stop)
        cls.url = re.search(r'(http://\S+/)', cls.server.stdout.readline()).group(1)

    @classmethod
    def run_cli(cls, *args):
        # A locale whose decimal separator is a comma changes nothing.
        return subprocess.run([cls.cli, '--results-db', cls.store, *args], check=True,
                              env=dict(os.environ, LC_ALL='de_DE.UTF-8'), capture_output=True,
                              timeout=300).stdout.decode()

    @classmethod
    def stop(cls):
        cls.server.terminate()
        cls.server.wait(TIMEOUT)

    def get(self, path, method='GET'):
        request = urllib.request.Request(self.url + path.lstrip('/'), method=method)
        with urllib.request.urlopen(request, timeout=TIMEOUT) as answer:
            return answer.status, dict(answer.headers), answer.read().decode()

    def api(self, path):
        return json.loads(self.get("/api/" + path)[2])

    def assert_sweep(self, table, result, sweep_id, figures=None):
        """`figures`: the page's figures of each measured run, whose intervals hold for the
        results of schema 2 as well, which state none."""
        runs = [(test['name'], run) for test in result['tests'] for run in test['runs']]
        self.assertEqual(len(table), len(runs))
        for row, (name, run) in zip(table, runs):
            self.assertEqual((row['adapter'], row['test'], int(row['t']), int(row['r']),
                              row['status']),
                             (result['adapter']['name'], name, run['t'], run['r'], run['status']))
            if sweep_id is not None:  # a result of schema 2 names none; the store gave it one
                self.assertEqual(row['sweep'], sweep_id)
            self.assertEqual(number(row['fps']), run.get('fps'))
            interval = run.get('interval', {})
            if figures is not None:
                figure = figures.get((name, run['t'], run['r']), {})
                interval = figure.get('interval') or {}
                self.assertEqual(number(row['other_processes_share']), figure.get('otherShare'))
            self.assertEqual((number(row['fps_low']), number(row['fps_high'])),
                             (interval.get('low'), interval.get('high')))
            self.assertEqual(number(row['calibration_steps_per_second']),
                             run.get('calibration', {}).get('stepsPerSecond'))

    def test_a_sweep_from_the_terminal(self):
        with open(self.json) as file:
            result = json.load(file)
        self.assert_sweep(rows(self.sweep_csv), result, result['id'])

    def test_a_sweep_from_the_web(self):
        for id in (self.complete, self.hostile):
            with self.subTest(sweep=id):
                page = self.api('sweep?id=' + id)
                status, headers, text = self.get('/sweep.csv?id=' + id)
                self.assertEqual(headers['Content-Type'], 'text/csv; charset=utf-8')
                figures = {(run['test'], run['t'], run['r']): run for run in page['runs']}
                self.assert_sweep(rows(text), page['result'], page['result'].get('id'), figures)
        self.assertEqual(rows(self.get('/sweep.csv?id=' + self.hostile)[2])[0]['adapter'], HOSTILE)

    def test_the_stored_sweeps(self):
        listed = self.api('sweeps')['sweeps']
        for text in (self.run_cli('--history', '--csv'), self.get('/sweeps.csv')[2]):
            table = rows(text)
            self.assertEqual(sorted(row['id'] for row in table), sorted(s['id'] for s in listed))
            by_id = {row['id']: row for row in table}
            for sweep in listed:
                row = by_id[sweep['id']]
                self.assertEqual((row['date'], row['host'], row['adapter'], row['status'],
                                  row['size']),
                                 (sweep['date'], sweep['host'], sweep['adapter'], sweep['status'],
                                  '%dx%d' % (sweep['width'], sweep['height'])))
                for total in sweep['totals']:
                    self.assertEqual(number(row[total['test']]), total['total'])
        self.assertIn(HOSTILE, [row['adapter'] for row in table])

    def test_a_comparison(self):
        query = 'baseline=%s&current=%s' % (self.complete, self.hostile)
        comparison = self.api('compare?' + query)
        self.assertIsNone(comparison['problem'])
        terminal = self.run_cli('--compare', self.complete, '--against', self.hostile, '--csv')
        for text in (terminal, self.get('/compare.csv?' + query)[2]):
            table = rows(text)
            self.assertEqual(len(table), len(comparison['runs']) + 1)
            for row, run in zip(table, comparison['runs']):
                self.assertEqual((row['test'], int(row['t']), int(row['r'])),
                                 (run['test'], run['t'], run['r']))
                self.assertEqual((number(row['baseline_fps']), number(row['fps']),
                                  number(row['ratio'])),
                                 (run['baselineFps'], run['fps'], run['ratio']))
                self.assertEqual(row['outcome'] == 'slower', run['slower'])
            self.assertEqual(table[-1]['test'], 'geometric mean')
            self.assertEqual(number(table[-1]['ratio']), comparison['geometricMean'])

    def test_head_is_get_without_its_body(self):
        for path in ('/', '/sweep?id=' + self.complete, '/api/sweeps', '/sweeps.csv',
                     '/leaderboard.csv', '/static/taluvic-web.js'):
            with self.subTest(path=path):
                got = self.get(path)
                head = self.get(path, 'HEAD')
                self.assertEqual(head[:2], got[:2])
                self.assertEqual(int(head[1]['Content-Length']), len(got[2].encode()))
                self.assertEqual(head[2], '')

    def test_every_table_page_links_its_csv(self):
        for page, table in (('/', '/sweeps.csv'), ('/sweep?id=1', '/sweep.csv?id=1'),
                            ('/leaderboard', '/leaderboard.csv')):
            with self.subTest(page=page):
                self.assertIn('href="%s"' % table, self.get(page)[2])


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
