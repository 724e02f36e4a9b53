#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""progress_test.py CLI: taluvic-cli --repeat 2 with standard error on a terminal (a pty):
standard output has a heading before each report, and the progress line, redrawn after
"\\r\\033[K", names the sweep and tells the time left; a single sweep's progress has no
sweep number, and its standard output no heading.
"""
import os
import pty
import re
import subprocess
import sys
import unittest

CPU_DEVICE = '74616c75-7669-632d-6370-752d64657600'


def run(*args):
    """(standard output, what the terminal on standard error showed)."""
    controller, terminal = pty.openpty()
    process = subprocess.Popen([sys.argv[1], '--adapter', CPU_DEVICE, '--size', '12x6',
                                '--sample-seconds', '0.002', '--tests', 'Test2', '--no-store',
                                *args], stdout=subprocess.PIPE, stderr=terminal)
    os.close(terminal)
    shown = b''
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:  # the terminal's other end has closed
            break
        if not chunk:
            break
        shown += chunk
    os.close(controller)
    output = process.communicate(timeout=300)[0].decode()
    assert process.returncode == 0, shown
    return output, shown.decode()


def progress_lines(shown):
    return [part for part in shown.split('\r\033[K') if part.startswith(('run ', 'sweep '))]


class TProgress(unittest.TestCase):
    def test_repeated_sweeps(self):
        output, shown = run('--repeat', '2')
        lines = output.splitlines()
        self.assertEqual(lines[0], 'Sweep 1 of 2')
        self.assertIn('Sweep 2 of 2 (its runs measured in reverse order)', lines)
        progress = progress_lines(shown)
        for sweep in (1, 2):
            self.assertTrue(any(line.startswith('sweep %d of 2, run ' % sweep)
                                for line in progress), progress)
        self.assertTrue(any(re.search(r', sample \d of 4, \d+:\d\d left$', line)
                            for line in progress), progress)

    def test_one_sweep(self):
        output, shown = run()
        self.assertEqual(output.splitlines()[0], 'Test2 Ver.110227A Start')
        progress = progress_lines(shown)
        self.assertTrue(progress)
        self.assertTrue(all(line.startswith('run ') for line in progress), progress)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
