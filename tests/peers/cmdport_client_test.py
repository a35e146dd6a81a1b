#!/usr/bin/python3
"""Self-test of cmdport_client.py against a listening socket of this test (standard library only)."""
import os
import socket
import struct
import subprocess
import sys
import threading
import time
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


def read_all(conn, count):
    """Up to count bytes, fewer when the connection ends first."""
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def client(port, *args):
    out = subprocess.run([sys.executable, os.path.join(HERE, "cmdport_client.py"), "--port", str(port)] +
                         list(args), capture_output=True, text=True, timeout=30)
    return out.returncode, out.stdout.strip()


def serve_and_run(serve, *args, backlog=1):
    """Runs serve(listening socket) on a thread while the client runs with args; its result."""
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(backlog)
    thread = threading.Thread(target=serve, args=(sock,))
    thread.start()
    result = client(sock.getsockname()[1], *args)
    thread.join()
    sock.close()
    return result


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

    def test_trickle_after_a_burst(self):
        """The header at once, then the payload one byte at a time, at least the interval apart."""
        arrivals = []

        def serve(sock):
            conn, _ = sock.accept()
            conn.settimeout(10)
            got = 0
            while got < 12 + 3:
                chunk = conn.recv(65536)
                if not chunk:
                    break
                got += len(chunk)
                arrivals.append((time.monotonic(), len(chunk)))
            conn.sendall(HEADER.pack(0x504E5343, 4, 0))
            conn.close()

        code, line = serve_and_run(serve, "--json", "{ }", "--trickle", "0.2", "--burst", "12", "--elapsed")
        self.assertEqual(code, 0)
        self.assertEqual([size for _, size in arrivals], [12, 1, 1, 1])
        for (earlier, _), (later, _) in zip(arrivals, arrivals[1:]):
            self.assertGreaterEqual(later - earlier, 0.15)
        self.assertRegex(line, r"^reply 0 504E5343  \d+\.\d\d$")
        self.assertGreaterEqual(float(line.split()[-1]), 0.45)

    def test_trickle_stops_when_the_server_closes(self):
        def serve(sock):
            conn, _ = sock.accept()
            conn.recv(1)
            conn.close()

        code, line = serve_and_run(serve, "--trickle", "0.1", "--elapsed")
        self.assertEqual(code, 0)
        self.assertRegex(line, r"^closed \d+\.\d\d$")
        self.assertLess(float(line.split()[1]), 1.0)  # not the 16 bytes' 1.5 s

    def test_idle_connections_stay_silent(self):
        received = []

        def serve(sock):
            conns = [sock.accept()[0] for _ in range(4)]
            for conn in conns:
                conn.settimeout(10)
            received.append(read_all(conns[3], 12 + 4))
            conns[3].sendall(HEADER.pack(0x504E5343, 4, 0))
            for conn in conns[:3]:
                received.append(read_all(conn, 1))  # the end of the connection, nothing before it
                conn.close()
            conns[3].close()

        code, line = serve_and_run(serve, "--idle", "3", backlog=8)
        self.assertEqual((code, line), (0, "reply 0 504E5343"))
        self.assertEqual(received, [HEADER.pack(0x504E5343, 8, 0) + b"null", b"", b"", b""])

    def test_idle_after_and_trickling_connections(self):
        """Trickling connections first, then the request, then the idle ones opened after it; a
        trickling connection that is closed comes again and starts its frame anew."""
        seen = {}

        def serve(sock):
            trickling = sock.accept()[0]
            trickling.settimeout(10)
            arrivals = []
            for _ in range(4):
                arrivals.append((time.monotonic(), read_all(trickling, 1)))
            seen["trickled"] = b"".join(byte for _, byte in arrivals)
            # from the second byte on: the first may have waited for the accept
            seen["gaps"] = [later - earlier for (earlier, _), (later, _) in zip(arrivals[1:], arrivals[2:])]
            trickling.close()
            request = sock.accept()[0]
            request.settimeout(10)
            seen["request"] = read_all(request, 12 + 4)
            after = sock.accept()[0]
            after.settimeout(10)
            again = sock.accept()[0]
            again.settimeout(10)
            seen["again"] = read_all(again, 2)
            request.sendall(HEADER.pack(0x504E5343, 4, 0))
            seen["after"] = read_all(after, 1)  # its end, nothing before it
            for conn in (request, after, again):
                conn.close()

        code, line = serve_and_run(serve, "--trickling", "1", "--trickling-every", "0.2", "--idle-after", "1",
                                   backlog=8)
        self.assertEqual((code, line), (0, "reply 0 504E5343"))
        self.assertEqual(seen["request"], HEADER.pack(0x504E5343, 8, 0) + b"null")
        header = HEADER.pack(0x504E5343, 4096 + 4, 0)
        self.assertEqual(seen["trickled"], header[:4])
        for gap in seen["gaps"]:
            self.assertGreaterEqual(gap, 0.15, seen["gaps"])
        self.assertEqual(seen["again"], header[:2])
        self.assertEqual(seen["after"], b"")

    def test_holding_connections_and_hold(self):
        """A holding connection writes all of a 4096-byte frame but its last byte, at once; one that
        is closed comes again and does the same; with --hold no frame of the client's own."""
        seen = {}

        def serve(sock):
            first = sock.accept()[0]
            first.settimeout(10)
            seen["first"] = read_all(first, 12 + 4095)
            first.close()
            again = sock.accept()[0]
            again.settimeout(10)
            # the same bytes, then nothing more until the client ends
            seen["again"] = read_all(again, 12 + 4096)
            sock.settimeout(0.2)
            try:
                sock.accept()
                seen["more"] = True
            except socket.timeout:
                seen["more"] = False

        started = time.monotonic()
        code, line = serve_and_run(serve, "--holding", "1", "--hold", "1.5", backlog=8)
        self.assertEqual((code, line), (0, "held"))
        self.assertGreaterEqual(time.monotonic() - started, 1.5)
        part = HEADER.pack(0x504E5343, 4096 + 4, 0) + b"x" * 4095
        self.assertEqual(seen["first"], part)
        self.assertEqual(seen["again"], part)
        self.assertFalse(seen["more"])

    def test_write_after(self):
        """The frame goes out the given time after the connect, not before."""
        seen = {}

        def serve(sock):
            conn, _ = sock.accept()
            accepted = time.monotonic()
            conn.settimeout(10)
            seen["frame"] = read_all(conn, 12 + 4)
            seen["waited"] = time.monotonic() - accepted
            conn.sendall(HEADER.pack(0x504E5343, 4, 0))
            conn.close()

        code, line = serve_and_run(serve, "--write-after", "0.4")
        self.assertEqual((code, line), (0, "reply 0 504E5343"))
        self.assertEqual(seen["frame"], HEADER.pack(0x504E5343, 8, 0) + b"null")
        self.assertGreaterEqual(seen["waited"], 0.3)

    def test_send_and_close(self):
        received = []

        def serve(sock):
            conn, _ = sock.accept()
            conn.settimeout(10)
            received.append(read_all(conn, 100))  # the frame, then the end of the connection

        code, line = serve_and_run(serve, "--json", "{}", "--send-and-close")
        self.assertEqual((code, line), (0, "sent"))
        self.assertEqual(received, [HEADER.pack(0x504E5343, 6, 0) + b"{}"])

    def test_refused(self):
        sock = socket.socket()
        sock.bind(("127.0.0.1", 0))
        port = sock.getsockname()[1]
        sock.close()
        self.assertEqual(client(port), (0, "refused"))


if __name__ == "__main__":
    unittest.main()
