#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""server_limits.py WEB STORE_FIXTURE FLEET_FIXTURE FIXTURES: taluvic-web against hostile clients.

Starts WEB on 127.0.0.1 over a throwaway store of one sweep (added by STORE_FIXTURE) and
talks to it over raw sockets: heads past their bounds and announced bodies are refused at
once, idle and slow clients are closed, a descriptor limit refuses new clients without
spinning, one stalled request (the store locked, or the fleet's server behind a proxy
that stalls; FLEET_FIXTURE makes that server) holds no other, the Host is checked, and
what is not a store is refused at start without being made one.
"""
import os
import re
import resource
import selectors
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest

TIMEOUT = 30
REQUEST_TIMEOUT = 5  # the server's, for a request's head to come
MAX_CONNECTIONS = 256
CLK_TCK = os.sysconf('SC_CLK_TCK')


def start(web, *args, nofile=None):
    """(process, port) of WEB serving on a free port of 127.0.0.1."""
    limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, nofile))) if nofile \
        else None
    process = subprocess.Popen([web, '--listen', '127.0.0.1:0', *args], stdout=subprocess.PIPE,
                               text=True, preexec_fn=limit)
    line = process.stdout.readline()
    match = re.search(r'http://127\.0\.0\.1:(\d+)/', line)
    if not match:
        process.kill()
        raise RuntimeError('taluvic-web did not start: %r' % line)
    return process, int(match.group(1))


def stop(process):
    process.terminate()
    process.wait(TIMEOUT)
    process.stdout.close()


def head(target='/', host=None, port=0, fields=b''):
    host = host if host is not None else '127.0.0.1:%d' % port
    return b'GET %s HTTP/1.1\r\nHost: %s\r\n%s\r\n' % (target.encode(), host.encode(), fields)


def fullest_head(port):
    """A head at every bound: a request line of 8 KiB, 100 fields, 32 KiB in all."""
    line = 'GET /static/taluvic-web.css? HTTP/1.1'
    target = '/static/taluvic-web.css?' + 'a' * (8192 - len(line))
    data = head(target, port=port)
    field = (32768 - len(data)) // 99
    return head(target, port=port,
                fields=b''.join(b'X-%02d: %s\r\n' % (i, b'a' * (field - 8 - (i < 98)))
                                for i in range(99)))


def read_answer(sock):
    """(status, body) of one answer on `sock`; status None when it closed without one."""
    data = b''
    while b'\r\n\r\n' not in data:
        try:
            chunk = sock.recv(65536)
        except (ConnectionResetError, socket.timeout):
            chunk = b''
        if not chunk:
            return None, b''
        data += chunk
    top, _, body = data.partition(b'\r\n\r\n')
    status = int(top.split(b' ', 2)[1])
    length = int(re.search(rb'(?i)\r\ncontent-length: *(\d+)', top).group(1))
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            break
        body += chunk
    return status, body


def ask(port, data, timeout=TIMEOUT):
    """(status, seconds) of sending `data` on a connection of its own. `data` is sent by a
    thread of its own, so that an answer comes back while a client is still sending."""
    with socket.create_connection(('127.0.0.1', port), timeout=timeout) as sock:
        begin = time.monotonic()

        def send():
            try:
                sock.sendall(data)
            except OSError:
                pass  # closed by the server once it has answered

        sender = threading.Thread(target=send, daemon=True)
        sender.start()
        status, _ = read_answer(sock)
        seconds = time.monotonic() - begin
        sender.join(TIMEOUT)
        return status, seconds


def processor_seconds(pid):
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def peak_rss_mb(pid):
    with open('/proc/%d/status' % pid) as status_file:
        status = status_file.read()
    return int(re.search(r'VmHWM:\s+(\d+) kB', status).group(1)) / 1024


def connect_many(port, count):
    sockets = []
    for _ in range(count):
        sockets.append(socket.create_connection(('127.0.0.1', port), timeout=TIMEOUT))
    return sockets


def raise_own_descriptor_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def make_store(directory):
    store = os.path.join(directory, 'results.sqlite')
    subprocess.run([sys.argv[2], store, os.path.join(sys.argv[4], 'complete.json')], check=True,
                   stdout=subprocess.DEVNULL)
    return store


class TServerLimits(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        raise_own_descriptor_limit()
        cls.dir = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.dir.cleanup)
        cls.store = make_store(cls.dir.name)
        cls.server, cls.port = start(sys.argv[1], '--results-db', cls.store,
                                     '--host-name', 'bench-lab.example')
        cls.addClassCleanup(stop, cls.server)

    def test_heads_past_their_bounds_and_bodies_are_refused_at_once(self):
        p = self.port
        cases = [
            ('a request line of 9 KiB', head('/' + 'a' * 9216, port=p), 414),
            ('a request line with no end', b'GET /' + b'a' * 20000, 414),
            ('16 MB of one header field', head(port=p, fields=b'X-A: ' + b'a' * (16 << 20)), 431),
            ('100,000 header lines', head(port=p, fields=b'X-A: a\r\n' * 100000), 431),
            ('101 header fields', head(port=p, fields=b'X-A: a\r\n' * 101), 431),
            ('a body of 64 MB announced', head(port=p, fields=b'Content-Length: 67108864\r\n'),
             413),
            ('a chunked body', head(port=p, fields=b'Transfer-Encoding: chunked\r\n'), 413),
            ('a length that is no number', head(port=p, fields=b'Content-Length: 1e3\r\n'), 400),
            ('no Host', b'GET / HTTP/1.1\r\n\r\n', 400),
            ('two Hosts', head(port=p, fields=b'Host: 127.0.0.1:%d\r\n' % p), 400),
            ('a line that is no field', head(port=p, fields=b'no colon\r\n'), 400),
            ('a folded field', head(port=p, fields=b'X-A: a\r\n b\r\n'), 400),
            ('a target that is no path', head('http://127.0.0.1/', port=p), 400),
            ('HTTP/2.0', b'GET / HTTP/2.0\r\nHost: 127.0.0.1:%d\r\n\r\n' % p, 505),
            ('a TLS hello', b'\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03' + b'\0' * 500 +
             b'\r\n\r\n', 400),
            ('DELETE', b'DELETE / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n' % p, 405),
            # Without a body to wait for: the answer ends as the connection does.
            ('HEAD', b'HEAD / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nConnection: close\r\n\r\n' % p,
             200),
            ('the most a head may hold', fullest_head(p), 200),
        ]
        for what, data, expected in cases:
            with self.subTest(what):
                status, seconds = ask(p, data)
                self.assertEqual(status, expected)
                self.assertLess(seconds, 2)

    def test_memory_stays_bounded_under_300_mb_of_header(self):
        status, _ = ask(self.port, b'GET / HTTP/1.1\r\nX-A: ' + b'a' * (300 << 20))
        self.assertEqual(status, 431)
        self.assertLess(peak_rss_mb(self.server.pid), 100)

    def test_keeps_a_connection_for_the_next_request(self):
        with socket.create_connection(('127.0.0.1', self.port), timeout=TIMEOUT) as sock:
            for target in ('/', '/api/sweeps', '/static/taluvic-web.css'):
                sock.sendall(head(target, port=self.port))
                self.assertEqual(read_answer(sock)[0], 200, target)
            # Two requests sent at once are answered in turn.
            sock.sendall(head('/api/leaderboard', port=self.port) + head('/', port=self.port))
            self.assertEqual(read_answer(sock)[0], 200)
            self.assertEqual(read_answer(sock)[0], 200)

    def test_host_names_this_server(self):
        p = self.port
        cases = [
            ('127.0.0.1:%d' % p, 200),
            ('localhost:%d' % p, 200),
            ('LocalHost:%d' % p, 200),
            ('bench-lab.example:%d' % p, 200),  # given by --host-name
            ('BENCH-LAB.example:%d' % p, 200),
            ('attacker.example', 421),
            ('attacker.example:%d' % p, 421),
            ('127.0.0.1.attacker.example:%d' % p, 421),
            ('bench-lab.example.attacker.example:%d' % p, 421),
            ('127.0.0.1', 421),  # port 80
            ('127.0.0.1:%d' % (p + 1), 421),
            ('127.0.0.1:%d0' % p, 421),
            ('127.0.0.1:', 421),
            ('[::1]:%d' % p, 421),  # not the address reached
            ('', 421),
        ]
        for host, expected in cases:
            with self.subTest(host=host):
                self.assertEqual(ask(p, head('/api/sweeps', host=host))[0], expected)

    def test_idle_and_slow_clients_are_closed(self):
        request = head(port=self.port)
        idle = connect_many(self.port, 100)
        slow = connect_many(self.port, 100)
        begin = time.monotonic()
        closed = {}
        selector = selectors.DefaultSelector()
        for sock in idle + slow:
            sock.setblocking(False)
            selector.register(sock, selectors.EVENT_READ)
        sent = 0
        deadline = begin + REQUEST_TIMEOUT + 5
        while len(closed) < len(idle) + len(slow) and time.monotonic() < deadline:
            # A byte every half second from each slow client.
            if time.monotonic() - begin > sent * 0.5 and sent < len(request):
                for sock in slow:
                    if sock not in closed:
                        try:
                            sock.send(request[sent:sent + 1])
                        except OSError:
                            pass
                sent += 1
            for key, _ in selector.select(0.05):
                try:
                    while key.fileobj.recv(65536):
                        pass  # a 408
                except BlockingIOError:
                    continue  # still open
                except OSError:
                    pass
                closed[key.fileobj] = time.monotonic() - begin
                selector.unregister(key.fileobj)
        for sock in idle + slow:
            if sock not in closed:
                try:
                    if sock.recv(65536) == b'':
                        closed[sock] = time.monotonic() - begin
                except OSError:
                    pass
        self.assertEqual(sum(sock in closed for sock in idle), len(idle))
        self.assertEqual(sum(sock in closed for sock in slow), len(slow))
        self.assertLess(max(closed.values()), REQUEST_TIMEOUT + 2)
        for sock in idle + slow:
            sock.close()
        self.assertEqual(ask(self.port, head(port=self.port))[0], 200)


class TDescriptorLimit(unittest.TestCase):
    """Under a descriptor limit, many idle clients make a new one refused, never waited on,
    and the server does not spin; once they are gone, it serves again."""

    def test_new_clients_refused_without_spinning(self):
        raise_own_descriptor_limit()
        with tempfile.TemporaryDirectory() as directory:
            store = make_store(directory)
            # 1024, a systemd user service's limit; and, once the server has opened its
            # store's files, a few descriptors more than it holds, so that accepting itself
            # runs out of them before the cap on connections is reached.
            for spare, idle in ((None, 1000), (4, 40)):
                with self.subTest(spare=spare):
                    server, port = start(sys.argv[1], '--results-db', store, nofile=1024)
                    try:
                        if spare is not None:
                            held = len(os.listdir('/proc/%d/fd' % server.pid))
                            resource.prlimit(server.pid, resource.RLIMIT_NOFILE,
                                             (held + spare, held + spare))
                        clients = connect_many(port, idle)
                        time.sleep(0.5)
                        before = processor_seconds(server.pid)
                        status, seconds = ask(port, head(port=port), timeout=5)
                        self.assertIn(status, (None, 503, 200))
                        self.assertLess(seconds, 1)
                        time.sleep(2)
                        self.assertLess(processor_seconds(server.pid) - before, 0.5)
                        for sock in clients:
                            sock.close()
                        time.sleep(0.5)
                        self.assertEqual(ask(port, head(port=port), timeout=5)[0], 200)
                    finally:
                        stop(server)


class TStallingProxy:
    """Forwards 127.0.0.1:port to `upstream`; stall() holds the next thing a client sends
    for `seconds`, on its connection alone."""

    def __init__(self, upstream):
        self.upstream = upstream
        self.stalling = None
        self.listener = socket.create_server(('127.0.0.1', 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def stall(self, seconds):
        self.stalling = seconds

    def accept(self):
        while True:
            client, _ = self.listener.accept()
            server = socket.create_connection(self.upstream)
            threading.Thread(target=self.pump, args=(client, server, True), daemon=True).start()
            threading.Thread(target=self.pump, args=(server, client, False), daemon=True).start()

    def pump(self, source, sink, from_client):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                if from_client and self.stalling:
                    seconds, self.stalling = self.stalling, None
                    time.sleep(seconds)
                sink.sendall(data)
        except OSError:
            pass
        for sock in (source, sink):
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            sock.close()


class TStalledRequest(unittest.TestCase):
    """While one request waits 10 s on the store, other pages are served at once."""

    def served_while_stalled(self, port, stall, release, targets):
        """(status, seconds) of the stalled request, and of each of `targets` asked meanwhile:
        every status, and the fastest of three tries, so that a busy machine's one slow
        answer is not taken for one held by the stalled request."""
        stalled = {}
        thread = threading.Thread(target=lambda: stalled.update(
            answer=ask(port, head('/api/sweeps', port=port))))
        stall()
        thread.start()
        time.sleep(1)
        others = {}
        for target in targets:
            tries = [ask(port, head(target, port=port)) for _ in range(3)]
            others[target] = ({status for status, _ in tries}, min(s for _, s in tries))
        release()
        thread.join(TIMEOUT)
        return stalled['answer'], others

    def test_a_locked_store_holds_only_its_own_request(self):
        raise_own_descriptor_limit()
        with tempfile.TemporaryDirectory() as directory:
            store = make_store(directory)
            server, port = start(sys.argv[1], '--results-db', store)
            self.addCleanup(stop, server)
            writer = sqlite3.connect(store, isolation_level=None)
            self.addCleanup(writer.close)
            stalled, others = self.served_while_stalled(
                port, lambda: writer.execute('BEGIN EXCLUSIVE'), lambda: writer.execute('COMMIT'),
                ('/static/taluvic-web.css', '/static/taluvic-charts.js'))
            for target, (statuses, seconds) in others.items():
                self.assertEqual(statuses, {200}, target)
                self.assertLess(seconds, 0.1, target)
            self.assertEqual(stalled[0], 200)

    def test_a_stalled_fleet_server_holds_only_its_own_request(self):
        raise_own_descriptor_limit()
        with tempfile.TemporaryDirectory() as directory:
            store = make_store(directory)
            fleet = subprocess.Popen([sys.argv[3], store, 'bench-limits'], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
            self.addCleanup(lambda: (fleet.stdin.close(), fleet.wait(TIMEOUT),
                                     fleet.stdout.close()))
            url = fleet.stdout.readline().strip()
            if not url:
                if fleet.wait(TIMEOUT) == 77:
                    self.skipTest('no PostgreSQL server can be made here')
                raise RuntimeError('fleet_fixture failed')
            password_file = fleet.stdout.readline().strip()
            while fleet.stdout.readline() != 'ready\n':
                pass
            upstream = int(re.search(r'@127\.0\.0\.1:(\d+)/', url).group(1))
            proxy = TStallingProxy(('127.0.0.1', upstream))
            # The password as for the proxy's port.
            with open(password_file) as given:
                passwords = given.read().replace(':%d:' % upstream, ':%d:' % proxy.port)
            os.environ['PGPASSFILE'] = os.path.join(directory, 'pgpass')
            with open(os.open(os.environ['PGPASSFILE'], os.O_WRONLY | os.O_CREAT, 0o600),
                      'w') as copy:
                copy.write(passwords)
            server, port = start(sys.argv[1], '--fleet',
                                 url.replace(':%d/' % upstream, ':%d/' % proxy.port))
            self.addCleanup(stop, server)
            (_, seconds), others = self.served_while_stalled(
                port, lambda: proxy.stall(10), lambda: None,
                ('/api/leaderboard', '/', '/compare', '/static/taluvic-web.css'))
            self.assertGreater(seconds, 5)  # it was stalled
            for target, (other_statuses, other_seconds) in others.items():
                self.assertEqual(other_statuses, {200}, target)
                self.assertLess(other_seconds, 0.1, target)


class TStoreRefusals(unittest.TestCase):
    """It only reads: what is not a store already is refused at start, with one line, and
    made nothing of."""

    def test_refuses_what_is_no_store(self):
        with tempfile.TemporaryDirectory() as directory:
            missing_dir = os.path.join(directory, 'new')
            empty = os.path.join(directory, 'empty.sqlite')
            open(empty, 'w').close()
            fifo = os.path.join(directory, 'fifo')
            os.mkfifo(fifo)
            cases = [
                ('a store in a missing directory', os.path.join(missing_dir, 's.sqlite'),
                 'no results store'),
                ('a missing store', os.path.join(directory, 'none.sqlite'), 'no results store'),
                ('a 0-byte file', empty, 'is empty'),
                ('a FIFO', fifo, 'is a FIFO'),
                ('a device', '/dev/null', 'is a character device'),
                ('a directory', directory, 'is a directory'),
            ]
            for what, path, message in cases:
                with self.subTest(what):
                    result = subprocess.run(
                        [sys.argv[1], '--listen', '127.0.0.1:0', '--results-db', path],
                        capture_output=True, text=True, timeout=5)
                    self.assertEqual(result.returncode, 2)
                    self.assertEqual(result.stdout, '')
                    self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
                    self.assertIn(message, result.stderr)
                    self.assertIn(path, result.stderr)
            self.assertFalse(os.path.exists(missing_dir))
            self.assertFalse(os.path.exists(os.path.join(directory, 'none.sqlite')))
            self.assertEqual(os.path.getsize(empty), 0)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
