"""A small WebSocket client for the server's tests, on Python's standard
library alone: it can also send what no proper client would (oversized or
binary frames, garbage, a handshake never finished), which the tests need.
Only ever to 127.0.0.x.
"""
import base64
import os
import socket
import struct
import time


def frame_bytes(opcode, payload, masked, fin=True):
    """One frame: a client's is masked, a server's not."""
    head = bytes([(0x80 if fin else 0) | opcode])
    bit = 0x80 if masked else 0
    n = len(payload)
    if n < 126:
        head += bytes([bit | n])
    elif n < 65536:
        head += bytes([bit | 126]) + struct.pack('>H', n)
    else:
        head += bytes([bit | 127]) + struct.pack('>Q', n)
    if not masked:
        return head + payload
    mask = os.urandom(4)
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def read_frame(take):
    """The next frame's (opcode, payload), unmasked, from take(n), which
    gives n bytes or raises."""
    b0, b1 = take(2)
    n = b1 & 0x7f
    if n == 126:
        n = struct.unpack('>H', take(2))[0]
    elif n == 127:
        n = struct.unpack('>Q', take(8))[0]
    mask = take(4) if b1 & 0x80 else b'\0\0\0\0'
    return b0 & 0x0f, bytes(b ^ mask[i % 4] for i, b in enumerate(take(n)))


class Closed(Exception):
    def __init__(self, code, reason):
        super().__init__(f'{code} {reason}')
        self.code = code
        self.reason = reason


class WsClient:
    def __init__(self, port, source='127.0.0.1', origin=None, timeout=5.0):
        assert source.startswith('127.')
        self.sock = socket.create_connection(('127.0.0.1', port), timeout=timeout, source_address=(source, 0))
        self.buffer = b''
        key = base64.b64encode(os.urandom(16)).decode()
        request = (f'GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                   f'Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n')
        if origin:
            request += f'Origin: {origin}\r\n'
        self.sock.sendall((request + '\r\n').encode())
        while b'\r\n\r\n' not in self.buffer:
            data = self.sock.recv(4096)
            if not data:
                raise Closed(0, 'no answer to the upgrade')
            self.buffer += data
        head, self.buffer = self.buffer.split(b'\r\n\r\n', 1)
        self.status = int(head.split(b' ')[1])
        if self.status != 101:
            raise Closed(self.status, head.decode(errors='replace'))

    def frame(self, opcode, payload, fin=True):
        self.sock.sendall(frame_bytes(opcode, payload, masked=True, fin=fin))

    def send(self, text):
        self.frame(1, text.encode())

    def raw(self, data):
        self.sock.sendall(data)

    def _take(self, n):
        while len(self.buffer) < n:
            data = self.sock.recv(65536)
            if not data:
                raise Closed(1006, 'connection dropped')
            self.buffer += data
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def receive(self):
        """The next text message; Closed at a close frame (answered)."""
        while True:
            opcode, payload = read_frame(self._take)
            if opcode == 1:
                return payload.decode()
            if opcode == 9:
                self.frame(10, payload)
            elif opcode == 8:
                code = struct.unpack('>H', payload[:2])[0] if len(payload) >= 2 else 1005
                try:
                    self.frame(8, payload[:2])
                except OSError:
                    pass
                raise Closed(code, payload[2:].decode(errors='replace'))

    def until(self, predicate, seconds=5.0):
        """Messages up to the first that predicate accepts (returned last)."""
        seen = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.sock.settimeout(max(0.05, deadline - time.monotonic()))
            line = self.receive()
            seen.append(line)
            if predicate(line):
                return seen
        raise TimeoutError(f'not seen in {seconds} s; last: {seen[-3:]}')

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


def closing(client, seconds=5.0):
    """The messages until the server closes, and its close code and reason; within `seconds` in all,
    though a stream keeps coming."""
    seen = []
    deadline = time.monotonic() + seconds
    try:
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise socket.timeout('not closed in time')
            client.sock.settimeout(left)
            seen.append(client.receive())
    except Closed as closed:
        return seen, closed.code, closed.reason
    except (socket.timeout, OSError) as error:
        return seen, None, str(error)
