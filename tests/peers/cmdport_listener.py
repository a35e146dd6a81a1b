#!/usr/bin/python3
"""A program that holds the viewer's command port in its place (standard library only): it listens
on 127.0.0.1 at the port and notes what every connection sends it.

    cmdport_listener.py --port N [--hold]

Each connection is accepted at once (with --hold: none until the program is told to end) and read
until its peer closes it; a whole frame is answered with a frame of the same type and id whose
payload is {"model":"impostor"}. The program ends on SIGTERM: it then accepts what still waits,
reads what those connections hold, and prints one line per connection in the order they were
accepted, then a count, and exits with 0:

    received N        the bytes the connection brought
    connections K     how many connections there were
"""
import argparse
import select
import signal
import socket
import struct
import sys

HEADER = struct.Struct(">III")
REPLY = b'{"model":"impostor"}'


class Connection:
    def __init__(self, sock):
        self.sock = sock
        self.data = b""
        self.answered = False

    def take(self):
        """Reads what is there; False once the peer has closed."""
        try:
            chunk = self.sock.recv(65536)
        except BlockingIOError:
            return True
        except OSError:
            return False
        if not chunk:
            return False
        self.data += chunk
        self.answer()
        return True

    def answer(self):
        if self.answered or len(self.data) < HEADER.size:
            return
        frame_type, length, frame_id = HEADER.unpack(self.data[:HEADER.size])
        if len(self.data) >= HEADER.size + max(0, length - 4):
            self.answered = True
            try:
                self.sock.sendall(HEADER.pack(frame_type, len(REPLY) + 4, frame_id) + REPLY)
            except OSError:
                pass


class Stop(Exception):
    pass


def stop(signum, frame):
    raise Stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--hold", action="store_true", help="accept nothing until the end")
    args = parser.parse_args()

    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    listener.setblocking(False)
    connections = []
    signal.signal(signal.SIGTERM, stop)
    try:
        while True:
            watched = [c.sock for c in connections if c.sock.fileno() >= 0]
            if not args.hold:
                watched.append(listener)
            readable, _, _ = select.select(watched, [], [])
            for sock in readable:
                if sock is listener:
                    conn, _ = listener.accept()
                    conn.setblocking(False)
                    connections.append(Connection(conn))
                    continue
                for c in connections:
                    if c.sock is sock and not c.take():
                        c.sock.close()
    except Stop:
        pass
    # what still waits in the queue, and what the open connections hold
    while True:
        try:
            conn, _ = listener.accept()
        except BlockingIOError:
            break
        conn.setblocking(False)
        connections.append(Connection(conn))
    for c in connections:
        if c.sock.fileno() >= 0:
            while c.take() and select.select([c.sock], [], [], 0.2)[0]:
                pass
            c.sock.close()
        print("received %d" % len(c.data))
    print("connections %d" % len(connections))
    sys.stdout.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
