"""The server's safety and limits against the real turfwick-server on
127.0.0.1 (a free port): each abuse of a table closes that connection with a
clear reason, while a witness room (another address) goes on undisturbed;
refused joins are slowed per address; the caps hold; no file is written on a
client's word. As root, in a network namespace of its own where IPv6 sockets
are IPv6-only by default, `--bind ::` still takes IPv4.

    python3 server_limits.py TURFWICK-SERVER     (exit 1 and a line per fault)
"""
import os
import random
import re
import resource
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sanitized import sanitized  # noqa: E402
from ws_client import Closed, WsClient, closing  # noqa: E402

GOOD_ORIGIN = 'http://good.example'
MAX_ROOMS = 5  # the witness's, the unanswered ping's and three more
ROOMS_PER_ADDRESS = 2
MAX_WATCHERS = 2
faults = []


def check(ok, what):
    if not ok:
        faults.append(what)
        print('FAULT:', what, flush=True)


def start_server(server, folder, descriptors):
    """The server, started with RLIMIT_NOFILE at descriptors (soft, hard); before any thread of ours."""
    process = subprocess.Popen([server, '--bind', '127.0.0.1', '--port', '0', '--max-rooms', str(MAX_ROOMS),
                                '--max-rooms-per-address', str(ROOMS_PER_ADDRESS),
                                '--max-watchers', str(MAX_WATCHERS), '--origin', GOOD_ORIGIN],
                               cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_NOFILE, descriptors))
    line = process.stdout.readline()
    match = re.search(r'ws://127\.0\.0\.1:(\d+)$', line.strip())
    if not match:
        process.kill()
        sys.exit(f'the server did not say where it listens: {line!r} {process.stderr.read()}')
    return process, int(match.group(1))


def stop_server(process):
    """SIGTERM, and its exit status (None when it had to be killed)."""
    process.send_signal(signal.SIGTERM)
    try:
        return process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None


class Witness(threading.Thread):
    """A room on another address whose stream must go on throughout."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.client = WsClient(port, source='127.0.0.2')
        self.client.send('host')
        self.seat = self.client.receive()
        self.lines = []
        self.stop = False
        self.start()

    def run(self):
        try:
            while not self.stop:
                self.client.sock.settimeout(2)
                self.lines.append(self.client.receive())
        except (Closed, OSError) as error:
            self.lines.append(f'ended: {error}')

    def known(self):
        ticks = [int(line.split()[2]) for line in self.lines if line.startswith('# known')]
        return ticks[-1] if ticks else -1


def host_room(port, source):
    client = WsClient(port, source=source)
    client.send('host')
    seat = client.receive()
    return client, seat.split()[3], seat.split()[4]


def refused(port, messages, source='127.0.0.1', frames=None):
    """What the server answers messages with before it closes; a number among them is a pause, in seconds."""
    client = WsClient(port, source=source)
    for message in messages:
        if isinstance(message, float):
            time.sleep(message)
        else:
            client.send(message)
    for opcode, payload in frames or []:
        client.frame(opcode, payload)
    seen, code, reason = closing(client, 10)
    client.close()
    return seen, code, reason


def abuses(port, room):
    """(what, messages or frames, the refusal line, the close code)"""
    flood = ['watch ' + room] + ['key up'] * 60
    # 50 before the end of the first message's second and 50 after: 100 within a tenth of a second.
    straddling = ['watch ' + room, 0.95] + ['key up'] * 49 + [0.1] + ['key up'] * 50
    return [
        ('a frame over 1 KB', dict(messages=['watch ' + room], frames=[(1, b'key ' + b'a' * 2000)]), None, 1009),
        ('more than 50 messages a second', dict(messages=flood), '# refused too many messages', 1008),
        ('100 messages across the end of a second', dict(messages=straddling), '# refused too many messages', 1008),
        ('a malformed message', dict(messages=['hello']), '# refused malformed message: not a message', 1008),
        ('a script command', dict(messages=['at 5 snapshot /tmp/turfwick-abuse.png']),
         '# refused malformed message: not a message', 1008),
        ('a key with a path', dict(messages=['key ../../etc/passwd']), '# refused malformed message: not a key name',
         1008),
        ('a message with a newline', dict(messages=['host\nhost']), '# refused malformed message: not one line of words',
         1008),
        ('a binary message', dict(messages=[], frames=[(2, b'host')]), '# refused binary message', 1007),
        ('a key before the first message', dict(messages=['key up']), '# refused host, join or watch first', 1008),
        ('a bad token', dict(messages=[f'join {room} ' + 'A' * 26]), '# refused bad token', 1008),
        ('no such room', dict(messages=['join 00000-00000'], source='127.0.0.6'), '# refused no such room', 1008),
        ('a second host', dict(messages=['watch ' + room, 'host']), '# refused already in a room', 1008),
    ]


def run_abuse_table(port, room):
    for what, how, line, code in abuses(port, room):
        seen, closed_code, reason = refused(port, how.get('messages', []), how.get('source', '127.0.0.1'),
                                            how.get('frames'))
        if line:
            check(line in seen, f'{what}: {line!r} not among {seen[-3:]}')
            check(reason == line[len('# refused '):], f'{what}: closed with reason {reason!r}')
        check(closed_code == code, f'{what}: closed with {closed_code} {reason!r}, not {code}')


def garbage(port):
    """Bytes that are no HTTP, and bytes that are no WebSocket frame."""
    for data in (os.urandom(300), b'\x16\x03\x01\x02\x00' + os.urandom(200), b'GET / HTTP/1.1\r\n' + os.urandom(100)):
        with socket.create_connection(('127.0.0.1', port), timeout=10) as raw:
            raw.sendall(data)
            try:
                while raw.recv(4096):
                    pass
                check(True, '')
            except socket.timeout:
                check(False, f'garbage {data[:8]!r}: the connection stayed open')
    client = WsClient(port)
    client.raw(b'\x8f\xff' + os.urandom(64))  # an unknown opcode, masked, a wild length
    seen, code, reason = closing(client, 10)
    check(code in (1002, 1006), f'garbage frames: closed with {code} {reason!r}')


def upgrade_bodies(port):
    """An upgrade that carries a body is closed at once, unanswered, however much of it comes."""
    head = ('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
            'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n')
    for what, headers, body in (
            ('a body of 500 bytes', 'Content-Length: 500', b'a' * 500),
            ('a body of 1 MB, the first 64 KB sent', 'Content-Length: 1000000', b'a' * 65536),
            ('a chunked body', 'Transfer-Encoding: chunked', b'400\r\n' + b'a' * 1024 + b'\r\n')):
        with socket.create_connection(('127.0.0.1', port), timeout=2) as raw:
            started, answer = time.monotonic(), b''
            try:
                raw.sendall(f'{head}{headers}\r\n\r\n'.encode() + body)
                while data := raw.recv(4096):
                    answer += data
                ended = True
            except ConnectionResetError:
                ended = True
            except socket.timeout:
                ended = False
            check(ended and time.monotonic() - started < 1.5 and b' 101 ' not in answer,
                  f'an upgrade with {what}: {"closed" if ended else "open"} after '
                  f'{time.monotonic() - started:.2f} s, answered {answer[:40]!r}')


def slow_ones(port, results):
    """The slow handshake, the silent first message and the unanswered ping, side by side."""

    def slow_handshake():
        with socket.create_connection(('127.0.0.1', port), timeout=20) as raw:
            started = time.monotonic()
            raw.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n')
            try:
                ended = raw.recv(4096) == b''
            except (socket.timeout, ConnectionResetError):
                ended = False
            results['slow handshake'] = ended and time.monotonic() - started < 15

    def silent():
        client = WsClient(port, timeout=20)
        seen, code, reason = closing(client, 20)
        results['no first message'] = '# refused no first message in time' in seen and code == 1008

    def no_pong():
        client, _, _ = host_room(port, '127.0.0.7')
        time.sleep(13)  # neither read nor answered: the server's pings go unanswered
        client.sock.settimeout(5)
        try:
            while True:
                data = client.sock.recv(65536)
                if not data:
                    results['no answer to a ping'] = True
                    return
        except (socket.timeout, OSError):
            results['no answer to a ping'] = False

    threads = [threading.Thread(target=f, daemon=True) for f in (slow_handshake, silent, no_pong)]
    for thread in threads:
        thread.start()
    return threads


def room_guessing(port, room):
    started = time.monotonic()
    answers = [refused(port, ['join ' + ''.join(random.choice('0123456789ABCDEFGHJKMNPQRSTVWXYZ') for _ in range(10))],
                       source='127.0.0.3')[0] for _ in range(11)]
    elapsed = time.monotonic() - started
    check(all('# refused no such room' in seen for seen in answers[:10]), f'room guessing: {answers[:10]}')
    check('# refused too many failed joins' in answers[10], f'room guessing, the 11th: {answers[10]}')
    check(elapsed >= 10 * 0.2, f'room guessing: 11 refusals in {elapsed:.2f} s, not slowed')
    seen = refused(port, ['watch ' + room], source='127.0.0.3')[0]
    check('# refused too many failed joins' in seen, f'a guessing address watching a real room: {seen}')
    other = WsClient(port, source='127.0.0.4')
    other.send('watch ' + room)
    check(other.receive() == '# watcher ' + room, 'another address is not slowed')
    other.close()


def connects(port):
    """2000 connects from one address: at most 64 at once, none left over."""
    held, upgraded = [], 0
    for _ in range(100):
        try:
            client = WsClient(port, source='127.0.0.5')
            held.append(client)
            upgraded += 1
        except (Closed, OSError):
            pass
    check(upgraded == 64, f'{upgraded} of 100 connections at once from one address upgraded, not 64')
    for client in held:
        client.close()
    done = 0
    deadline = time.monotonic() + 60
    while done < 1900 and time.monotonic() < deadline:
        try:
            with socket.create_connection(('127.0.0.1', port), timeout=5, source_address=('127.0.0.5', 0)):
                pass
            done += 1
        except OSError:
            time.sleep(0.01)
    check(done == 1900, f'only {done} of 1900 further connects')
    for _ in range(50):
        try:
            WsClient(port, source='127.0.0.5').close()
            return
        except (Closed, OSError):
            time.sleep(0.1)
    check(False, 'the address is still capped after its connections closed')


def caps(port, witness_room):
    rooms = [host_room(port, '127.0.0.8') for _ in range(ROOMS_PER_ADDRESS)]
    seen = refused(port, ['host'], source='127.0.0.8')[0]
    check('# refused too many rooms from this address' in seen, f'--max-rooms-per-address: {seen}')
    rooms += [host_room(port, '127.0.0.7') for _ in range(MAX_ROOMS - 2 - ROOMS_PER_ADDRESS)]
    seen = refused(port, ['host'], source='127.0.0.6')[0]
    check('# refused too many rooms' in seen and 'address' not in seen, f'--max-rooms: {seen}')
    room = rooms[0][1]
    guest = WsClient(port, source='127.0.0.9')
    guest.send('join ' + room)
    check(guest.receive().startswith('# seat 2 ' + room), 'the second seat')
    watchers = []
    for n in range(MAX_WATCHERS):
        watcher = WsClient(port, source='127.0.0.9')
        watcher.send('join ' + room)  # both seats taken: a watcher
        check(watcher.receive() == '# watcher ' + room, f'watcher {n + 1}')
        watchers.append(watcher)
    seen = refused(port, ['watch ' + room], source='127.0.0.9')[0]
    check('# refused too many watchers' in seen, f'--max-watchers: {seen}')
    for client in [guest] + watchers + [r[0] for r in rooms]:
        client.close()


def origins(port):
    for origin, allowed in ((GOOD_ORIGIN, True), ('http://evil.example', False), (None, True)):
        try:
            WsClient(port, origin=origin).close()
            check(allowed, f'origin {origin} let in')
        except Closed as closed:
            check(not allowed and closed.code == 403, f'origin {origin}: {closed.code}')


def room_signals(server_pid):
    """The room processes (the server's children) block no signal and leave SIGPIPE at its default."""
    rooms = []
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open(f'/proc/{pid}/status') as file:
                status = dict(line.rstrip('\n').split(':\t', 1) for line in file if ':\t' in line)
        except OSError:
            continue
        if status.get('PPid') == str(server_pid) and status.get('Name', '').startswith('turfwick-headl'):
            rooms.append(status)
    check(rooms, 'no room process among the server\'s children')
    for status in rooms:
        check(int(status['SigBlk'], 16) == 0, f'a room process blocks signals: SigBlk {status["SigBlk"]}')
        check(not int(status['SigIgn'], 16) & 1 << (signal.SIGPIPE - 1),
              f'a room process ignores SIGPIPE: SigIgn {status["SigIgn"]}')


def cpu_seconds(pid):
    with open(f'/proc/{pid}/stat') as file:
        fields = file.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def out_of_descriptors(server, folder):
    """With every descriptor taken the server waits for one rather than spinning on the backlog, and
    serves a room again once they are freed; it raises its soft limit to the hard one."""
    process, port = start_server(server, folder, (40, 40))
    held = []
    try:
        for _ in range(60):  # under the 64 of one address, over the 40 descriptors
            held.append(socket.create_connection(('127.0.0.1', port), timeout=5, source_address=('127.0.0.10', 0)))
        time.sleep(0.2)
        before = cpu_seconds(process.pid)
        time.sleep(2)
        used = cpu_seconds(process.pid) - before
        check(used < 0.3, f'out of descriptors: {used:.2f} s of processor in 2 s')
        for raw in held:
            raw.close()
        seen, deadline = [], time.monotonic() + 10
        while not seen and time.monotonic() < deadline:
            try:
                client = WsClient(port)
                client.send('host')
                seen = client.until(lambda line: line.startswith('# known'))
                client.close()
            except (Closed, OSError, TimeoutError):
                time.sleep(0.1)
        check(seen and seen[0].startswith('# seat 1 '), f'no room served after the descriptors were freed: {seen}')
    finally:
        for raw in held:
            raw.close()
        status = stop_server(process)
    check(status == 0, f'the server out of descriptors ended with {status}: {process.stderr.read()[-500:]}')


def dual_stack(server, folder):
    """`--bind ::` takes IPv4 as well where the system makes IPv6 sockets IPv6-only
    (net.ipv6.bindv6only), in a network namespace of its own that ends with the server."""
    if os.geteuid() != 0 or not all(map(shutil.which, ('unshare', 'nsenter', 'ip'))) or \
            not os.path.exists('/proc/sys/net/ipv6/bindv6only'):
        print('skipped: --bind :: in a namespace of its own needs root, unshare, nsenter, ip and IPv6')
        return
    setup = 'ip link set lo up && echo 1 >/proc/sys/net/ipv6/bindv6only && exec "$@"'
    process = subprocess.Popen(['unshare', '--net', 'sh', '-c', setup, 'sh', server, '--bind', '::', '--port', '0'],
                               cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        line = process.stdout.readline().strip()
        match = re.search(r'ws://\[::\]:(\d+)$', line)
        check(match, f'--bind :: in a namespace: {line!r}')
        if match:
            here = os.path.dirname(os.path.abspath(__file__))
            client = (f'import sys; sys.path.insert(0, {here!r}); from ws_client import WsClient; '
                      f'c = WsClient({match.group(1)}); c.send("host"); print(c.receive())')
            seen = subprocess.run(['nsenter', '--target', str(process.pid), '--net', sys.executable, '-c', client],
                                  capture_output=True, text=True, timeout=10)
            check(seen.stdout.startswith('# seat 1 '),
                  f'--bind :: took no IPv4 connection: {(seen.stderr.strip().splitlines() or [""])[-1]}')
    finally:
        status = stop_server(process)
    check(status == 0, f'the server on :: ended with {status}: {process.stderr.read()[-500:]}')


def open_files_limit(pid):
    with open(f'/proc/{pid}/limits') as file:
        line = next(line for line in file if line.startswith('Max open files'))
    return line.split()[3:5]


def main():
    server = sys.argv[1]
    folder = tempfile.mkdtemp(prefix='turfwick-limits-')
    # A sanitizer's runtime needs descriptors of its own for its checks, and
    # out of them takes a sound call for a fault.
    if not sanitized(server):
        out_of_descriptors(server, folder)
    dual_stack(server, folder)
    hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    process, port = start_server(server, folder, (min(512, hard), hard))
    try:
        soft, hard = open_files_limit(process.pid)
        check(soft == hard, f'the soft limit of descriptors is {soft}, not raised to {hard}')
        witness = Witness(port)
        witness_room = witness.seat.split()[3]
        room_signals(process.pid)
        slow_results = {}
        slow_threads = slow_ones(port, slow_results)
        origins(port)
        run_abuse_table(port, witness_room)
        garbage(port)
        upgrade_bodies(port)
        room_guessing(port, witness_room)
        caps(port, witness_room)
        connects(port)
        for thread in slow_threads:
            thread.join(30)
        for what in ('slow handshake', 'no first message', 'no answer to a ping'):
            check(slow_results.get(what) is True, f'{what}: not closed as it should be ({slow_results.get(what)})')
        before = witness.known()
        time.sleep(0.5)
        check(witness.known() > before > 0, f'the witness room stood still: {witness.lines[-3:]}')
        check(not any(line.startswith('# end') or line.startswith('ended') for line in witness.lines),
              f'the witness room was disturbed: {witness.lines[-3:]}')
        check(process.poll() is None, 'the server ended')
    finally:
        status = stop_server(process)
    check(status == 0, f'the server ended with {status}: {process.stderr.read()[-500:]}')
    check(os.listdir(folder) == [], f'the server wrote into its folder: {os.listdir(folder)}')
    check(not os.path.exists('/tmp/turfwick-abuse.png'), 'a file named by a client exists')
    os.rmdir(folder)
    if faults:
        print(f'{len(faults)} faults')
        return 1
    print('all limits held')
    return 0


if __name__ == '__main__':
    sys.exit(main())
