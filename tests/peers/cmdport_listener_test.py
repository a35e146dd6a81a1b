#!/usr/bin/python3
"""Self-test of cmdport_listener.py (standard library only)."""
import os
import signal
import socket
import struct
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = struct.Struct(">III")


def free_port():
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    sock.close()
    return port


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


class Listener:
    """The listener on a free port. A port found free may be taken again before the listener binds
    it (by a connection of a test running beside this one): the listener then ends at once, and
    starts anew on another port."""

    def __init__(self, *args):
        self.args = list(args)
        self.start()

    def start(self):
        self.port = free_port()
        self.process = subprocess.Popen([sys.executable, os.path.join(HERE, "cmdport_listener.py"), "--port",
                                         str(self.port)] + self.args, stdout=subprocess.PIPE, text=True)

    def connect(self):
        """A connection to the listener once it listens (within 10 s)."""
        end = time.monotonic() + 10
        while True:
            try:
                return socket.create_connection(("127.0.0.1", self.port), timeout=10)
            except ConnectionRefusedError:
                if time.monotonic() > end:
                    raise
                if self.process.poll() is not None:
                    self.process.communicate()
                    self.start()
                time.sleep(0.05)

    def lines(self):
        """Ends the listener (SIGTERM) and returns its lines."""
        self.process.send_signal(signal.SIGTERM)
        out, _ = self.process.communicate(timeout=30)
        self.status = self.process.returncode
        return out.splitlines()


class CmdportListenerTest(unittest.TestCase):
    def test_answers_a_frame_and_counts_what_came(self):
        listener = Listener()
        request = listener.connect()
        request.sendall(HEADER.pack(0x504E5343, 4 + 4, 9) + b"null")
        frame_type, length, frame_id = HEADER.unpack(read_exactly(request, HEADER.size))
        self.assertEqual((frame_type, frame_id), (0x504E5343, 9))
        self.assertEqual(read_exactly(request, length - 4), b'{"model":"impostor"}')
        request.close()
        silent = listener.connect()
        silent.close()
        self.assertEqual(listener.lines(), ["received 16", "received 0", "connections 2"])
        self.assertEqual(listener.status, 0)

    def test_hold_accepts_only_at_the_end(self):
        listener = Listener("--hold")
        sock = listener.connect()
        sock.sendall(b"abc")
        sock.settimeout(0.5)
        with self.assertRaises(socket.timeout):
            sock.recv(1)  # nobody reads, nobody answers
        sock.close()
        self.assertEqual(listener.lines(), ["received 3", "connections 1"])


if __name__ == "__main__":
    unittest.main()
