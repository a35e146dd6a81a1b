"""What the self-tests of the test peers share (standard library only): frames built by hand, and a
test case that starts a peer as a process of its own and talks to it over raw sockets."""
import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = struct.Struct(">III")
DEADLINE = 20.0


def frame(frame_id, payload, frame_type):
    if isinstance(payload, str):
        payload = payload.encode("utf-8")
    return HEADER.pack(frame_type, len(payload) + 4, frame_id) + payload


class PeerServerCase:
    """Mixed into a unittest.TestCase: SCRIPT names the peer in this folder, SOCKET its AF_UNIX
    endpoint's file name; `unix` chooses the endpoint kind. Each test has a fresh folder `dir`."""

    SCRIPT = None
    SOCKET = None
    unix = False

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix=self.SCRIPT + ".")
        self.process = None

    def start(self, scenario=(), extra=()):
        """Starts the peer with a record, the scenario's rules (objects) and further options, and
        waits until it listens; its address is then in `address`."""
        self.record = os.path.join(self.dir, "record.jsonl")
        ready = os.path.join(self.dir, "ready")
        args = [sys.executable, os.path.join(HERE, self.SCRIPT), "--ready", ready, "--record", self.record]
        if self.unix:
            args += ["--unix", os.path.join(self.dir, self.SOCKET)]
        else:
            args += ["--tcp", "127.0.0.1:0"]
        if scenario:
            path = os.path.join(self.dir, "scenario.jsonl")
            with open(path, "w") as f:
                for rule in scenario:
                    f.write(json.dumps(rule) + "\n")
            args += ["--scenario", path]
        self.process = subprocess.Popen(args + list(extra))
        end = time.monotonic() + DEADLINE
        while not os.path.exists(ready):
            self.assertIsNone(self.process.poll(), "the server ended early")
            self.assertLess(time.monotonic(), end, "the server did not get ready")
            time.sleep(0.02)
        with open(ready) as f:
            self.address = f.read().strip()

    def tearDown(self):
        if self.process:
            self.process.terminate()
            self.process.wait(DEADLINE)
            if self.unix:
                self.assertFalse(os.path.exists(os.path.join(self.dir, self.SOCKET)), "endpoint left behind")
        shutil.rmtree(self.dir, ignore_errors=True)

    def connect(self):
        if self.unix:
            conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            conn.connect(self.address)
        else:
            host, _, port = self.address.rpartition(":")
            conn = socket.create_connection((host, int(port)))
        conn.settimeout(DEADLINE)
        self.addCleanup(conn.close)
        return conn

    def recv_exact(self, conn, n):
        data = bytearray()
        while len(data) < n:
            chunk = conn.recv(n - len(data))
            if not chunk:
                raise EOFError("the link ended after %d of %d bytes" % (len(data), n))
            data += chunk
        return bytes(data)

    def recv_frame(self, conn):
        frame_type, length, frame_id = HEADER.unpack(self.recv_exact(conn, HEADER.size))
        return frame_type, frame_id, self.recv_exact(conn, length - 4)

    def records(self, n=None):
        """The record's complete lines; with n, waits (up to the deadline) until there are n."""
        end = time.monotonic() + DEADLINE
        while True:
            lines = []
            if os.path.exists(self.record):
                with open(self.record) as f:
                    lines = [json.loads(line) for line in f if line.endswith("\n")]
            if n is None or len(lines) >= n or time.monotonic() > end:
                return lines
            time.sleep(0.01)
