#!/usr/bin/python3
"""Peers that misbehave, written apart from the library. Each connects to 127.0.0.1:<port>
and ends when the library drops it (or after a minute at most).

usage: hostile_peer.py <mode> <port>
  drip    a frame header announcing 100 bytes, then one payload byte every 2 s
  silent  frames asking for echoes, sent on and on; never reads a byte
  huge    a header announcing 2 GB and 1000 bytes of it, then closes"""
import socket
import struct
import sys
import time

GUI = 0x16475549


def header(fid, length):
    return struct.pack(">IiI", GUI, length + 4, fid)


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    conn = socket.create_connection(("127.0.0.1", port), timeout=10)
    until = time.monotonic() + 60
    try:
        if mode == "drip":
            conn.sendall(header(1, 100))
            while time.monotonic() < until:
                conn.sendall(b"d")
                time.sleep(2)
        elif mode == "silent":
            request = header(2, 65536) + b"s" * 65536
            conn.settimeout(0.2)
            while time.monotonic() < until:
                try:
                    conn.sendall(request)
                except socket.timeout:
                    pass  # the library stopped reading too: wait until it lets go
        elif mode == "huge":
            conn.sendall(header(3, 0x7FFFFFFF - 4) + b"h" * 1000)
    except OSError:
        pass  # the library dropped the connection
    conn.close()


if __name__ == "__main__":
    main()
