#!/usr/bin/python3
"""A frame peer written apart from the library: it serves one connection on a
TCP port of 127.0.0.1 or a Unix-domain path, sends hand-built frames and prints
every frame it receives as "type id length payload-hex", one per line.

usage: ipc_peer.py tcp <ready-file> | ipc_peer.py unix <ready-file> <path>
The ready file receives the port or the path once the peer listens."""
import os
import socket
import struct
import sys
import time

GUI = 0x16475549


def frame(ftype, fid, payload):
    return struct.pack(">IiI", ftype, len(payload) + 4, fid & 0xFFFFFFFF) + payload


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError("stream ended after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def main():
    kind, ready = sys.argv[1], sys.argv[2]
    if kind == "tcp":
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.bind(("127.0.0.1", 0))
        address = str(server.getsockname()[1])
    else:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(sys.argv[3])
        address = sys.argv[3]
    server.listen(1)
    with open(ready + ".tmp", "w") as f:
        f.write(address)
    os.rename(ready + ".tmp", ready)
    server.settimeout(20)
    conn, _ = server.accept()
    conn.settimeout(20)

    # to the library: foreign bytes, an empty payload, a header split over pauses
    conn.sendall(b"\x00garbage\x16GU" + frame(GUI, 7, b"hello"))
    conn.sendall(frame(GUI, 8, b""))
    split = frame(GUI, 9, b"split")
    for a, b in ((0, 1), (1, 6), (6, 12), (12, 14), (14, 17)):
        conn.sendall(split[a:b])
        time.sleep(0.05)

    # from the library: decode until its frame with id 5
    while True:
        ftype, length, fid = struct.unpack(">Iii", recv_exact(conn, 12))
        payload = recv_exact(conn, length - 4)
        print("%08x %d %d %s" % (ftype, fid, length - 4, payload.hex()))
        if fid == 5:
            break
    sys.stdout.flush()

    # to the library: an oversized frame hiding a frame, a bad length, then a
    # short payload cut off by an abrupt close
    hidden = frame(GUI, 66, b"hidden")
    conn.sendall(frame(GUI, 20, hidden * 400) + frame(GUI, 10, b"after oversize"))
    conn.sendall(struct.pack(">IiI", GUI, 2, 11) + frame(GUI, 12, b"ok"))
    conn.sendall(struct.pack(">IiI", GUI, 104, 13) + b"short")
    conn.close()
    server.close()


if __name__ == "__main__":
    main()
