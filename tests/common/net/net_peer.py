#!/usr/bin/python3
"""A TCP peer written apart from the library for the buffered stream's tests.
It serves one connection on 127.0.0.1 and plays one scenario.

usage: net_peer.py <scenario> <ready-file>
The ready file receives the port once the peer listens; "stall" waits for
<ready-file>.done before it ends."""
import os
import socket
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_peer import listen_announced  # noqa: E402


def wait_eof(conn):
    try:
        while conn.recv(65536):
            pass
    except ConnectionResetError:
        pass  # the client closed with input unread


def main():
    scenario, ready = sys.argv[1], sys.argv[2]
    conn = listen_announced(ready, 30)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    if scenario == "two_lines":
        conn.sendall(b"a\r\nb\r\n")
        wait_eof(conn)
    elif scenario == "split":
        # a line feed apart from its carriage return, lines across segments, no final line feed
        for chunk in (b"he", b"llo\r", b"\nwor", b"ld\r\n", b"x\ry\n", b"last"):
            conn.sendall(chunk)
            time.sleep(0.05)
    elif scenario == "close_mid":
        conn.sendall(b"abc")
    elif scenario == "silent":
        wait_eof(conn)
    elif scenario == "four_then_close":
        conn.sendall(b"wxyz")
    elif scenario == "long_line":
        conn.sendall(b"x" * 100000 + b"\nok\n")
        wait_eof(conn)
    elif scenario == "sink":
        data = b""
        while True:
            chunk = conn.recv(65536)
            if not chunk:
                break
            data += chunk
        print("%d %08x" % (len(data), zlib.crc32(data) & 0xFFFFFFFF))
    elif scenario == "stall":
        conn.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        deadline = time.time() + 30
        while not os.path.exists(ready + ".done") and time.time() < deadline:
            time.sleep(0.02)
    elif scenario == "close_now":
        pass
    else:
        sys.exit("unknown scenario " + scenario)
    conn.close()


if __name__ == "__main__":
    main()
