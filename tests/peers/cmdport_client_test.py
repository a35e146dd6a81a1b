#!/usr/bin/python3
"""Self-test of cmdport_client.py against a listening socket of this test (standard library only)."""
import os
import socket
import struct
import subprocess
import sys
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = struct.Struct(">III")


class Server:
    """Accepts one connection, keeps the `want` bytes that arrive, then answers with `reply`."""

    def __init__(self, want, reply=b""):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(1)
        self.port = self.sock.getsockname()[1]
        self.want, self.reply = want, reply
        self.received = b""
        self.thread = threading.Thread(target=self.serve)
        self.thread.start()

    def serve(self):
        conn, _ = self.sock.accept()
        conn.settimeout(10)
        while len(self.received) < self.want:
            chunk = conn.recv(65536)
            if not chunk:
                break
            self.received += chunk
        conn.sendall(self.reply)
        conn.close()
        self.sock.close()


def client(port, *args):
    out = subprocess.run([sys.executable, os.path.join(HERE, "cmdport_client.py"), "--port", str(port)] +
                         list(args), capture_output=True, text=True, timeout=30)
    return out.returncode, out.stdout.strip()


class CmdportClientTest(unittest.TestCase):
    def test_frame_and_reply(self):
        server = Server(12 + 12, reply=HEADER.pack(0x504E5343, 4 + 16, 7) + b'{"model":"none"}')
        code, line = client(server.port, "--json", '{"region":2}', "--id", "7")
        server.thread.join()
        self.assertEqual(code, 0)
        self.assertEqual(server.received, HEADER.pack(0x504E5343, 4 + 12, 7) + b'{"region":2}')
        self.assertEqual(line, 'reply 7 504E5343 {"model":"none"}')

    def test_junk_oversize_and_other_type(self):
        server = Server(4 + 12 + 5000)
        code, line = client(server.port, "--junk", "GET ", "--oversize", "5000", "--type", "41424344")
        server.thread.join()
        self.assertEqual(line, "closed")
        self.assertEqual(server.received[:4], b"GET ")
        self.assertEqual(HEADER.unpack(server.received[4:16]), (0x41424344, 5004, 0))
        self.assertEqual(len(server.received), 4 + 12 + 5000)

    def test_refused(self):
        sock = socket.socket()
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1]
        sock.close()
        self.assertEqual(client(port), (0, "refused"))


if __name__ == "__main__":
    unittest.main()
