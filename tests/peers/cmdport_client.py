#!/usr/bin/python3
"""A client of the viewer's command port that sends crafted frames (standard library only).

    cmdport_client.py [--port N] [--json TEXT | --oversize N] [--junk TEXT] [--type HEX] [--id N]
                      [--timeout SECONDS] [--trickle SECONDS [--burst N]] [--idle N] [--idle-after N]
                      [--trickling N [--trickling-every SECONDS]] [--holding N] [--hold SECONDS]
                      [--write-after SECONDS] [--send-and-close] [--elapsed]

Connects to 127.0.0.1 on the port (default: QOR_COMMAND_PORT, else 5898), writes the junk bytes
(if any), then one frame: a 12-byte big-endian header (type, payload length + 4, id) and the
payload, and reads at most one reply frame. It prints one line and exits with 0:

    reply ID TYPE PAYLOAD    a reply frame arrived (TYPE in hex, PAYLOAD as text)
    closed                   the viewer closed the connection without a reply
    timeout                  nothing came within the time-out
    refused                  nothing listens on the port
    sent                     with --send-and-close: the frame was written and the connection closed
    held                     with --hold: the other connections were kept for the time given

With --trickle the bytes go out slowly: the first --burst bytes (default 1) at once, then one byte
every SECONDS, until all are written or the viewer answers or closes. With --idle N the client
first opens N more connections that send nothing and keeps them open until it ends; --idle-after N
opens N such connections once the frame is written. With --trickling N it first opens N more
connections (after the idle ones), each of which writes a frame that announces 4096 payload bytes,
one byte every --trickling-every SECONDS (default 0.5); one that the viewer closes is replaced by a
new connection, until the client ends. With --holding N it then opens N more connections, each of
which writes at once a header that announces 4096 payload bytes and 4095 of them, and then waits;
one that the viewer closes is replaced by a new connection that does the same, until the client
ends. With --hold SECONDS the client writes no frame of its own: it keeps its other connections
for SECONDS (or until it is stopped) and ends. With --write-after SECONDS the client waits that
long between connecting and writing its frame, as a second start of the viewer does while it asks
who listens. With --send-and-close the client writes its frame
and closes the connection at once, without waiting for an answer. With --elapsed the line ends with the seconds from the first byte written to
the outcome ("closed 10.02").
"""
import argparse
import os
import select
import socket
import struct
import sys
import threading
import time

HEADER = struct.Struct(">III")
PNSC = 0x504E5343
# a frame that announces the most payload the viewer takes, never to be written whole
UNENDING = HEADER.pack(PNSC, 4096 + 4, 0) + b"x" * 4096
# what a holding connection writes: all of that frame but its last byte
HELD_PART = UNENDING[:-1]


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def pieces(message, trickle, burst):
    """The writes of the message: all at once, or a burst and then one byte each."""
    if not trickle:
        return [message]
    burst = max(1, burst)
    return [message[:burst]] + [message[i:i + 1] for i in range(burst, len(message))]


def send(sock, message, trickle, burst):
    """Writes the message; the time of its first byte, or None when nothing went out. Stops early
    when the viewer has answered or closed the connection in between."""
    first = None
    for index, piece in enumerate(pieces(message, trickle, burst)):
        if index > 0:
            readable, _, _ = select.select([sock], [], [], trickle)
            if readable:
                break  # an answer or the end of the connection: read below
        try:
            sock.sendall(piece)
        except (BrokenPipeError, ConnectionResetError):
            break  # the viewer may close before it has read everything: the answer says what happened
        if first is None:
            first = time.monotonic()
    return first


def outcome(sock):
    try:
        header = read_exactly(sock, HEADER.size)
        if header is None:
            return "closed"
        frame_type, length, frame_id = HEADER.unpack(header)
        body = read_exactly(sock, max(0, length - 4)) if length >= 4 else None
        if body is None:
            return "closed"
        return "reply %d %08X %s" % (frame_id, frame_type, body.decode("utf-8", "replace"))
    except socket.timeout:
        return "timeout"
    except ConnectionResetError:
        return "closed"


def reopen_closed(port, connections, wait):
    """Replaces each connection the viewer has closed by a new one, waiting up to `wait` seconds
    for one to close; the new ones. The viewer never writes to these: a readable one has been
    closed."""
    closed, _, _ = select.select(connections, [], [], wait)
    fresh_ones = []
    for conn in closed:
        conn.close()
        connections.remove(conn)
        try:
            fresh = socket.create_connection(("127.0.0.1", port), timeout=10)
        except OSError:
            continue
        connections.append(fresh)
        fresh_ones.append(fresh)
    return fresh_ones


def trickle_on(port, connections, every, stop):
    """Writes the next byte of a never-ending frame to each connection every `every` seconds; a
    connection the viewer closed is replaced by a new one, which starts its frame anew."""
    sent = {conn: 0 for conn in connections}
    first = True
    while not stop.wait(0 if first else every):
        first = False
        reopen_closed(port, connections, 0)
        sent = {conn: sent.get(conn, 0) for conn in connections}
        for conn in connections:
            try:
                conn.sendall(UNENDING[sent[conn]:sent[conn] + 1])
                sent[conn] += 1
            except OSError:
                pass  # closed meanwhile: replaced at the next turn


def hold_part(conn):
    """Writes all of the unending frame but its last byte, at once."""
    try:
        conn.sendall(HELD_PART)
    except OSError:
        pass  # closed meanwhile: replaced at the next turn


def hold_on(port, connections, stop):
    """Each connection holds all of a frame but its last byte; one the viewer closes is replaced by
    a new one that writes the same at once."""
    while not stop.is_set():
        if not connections:
            stop.wait(0.1)
            continue
        for fresh in reopen_closed(port, connections, 0.1):
            hold_part(fresh)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=int(os.environ.get("QOR_COMMAND_PORT", "5898")))
    parser.add_argument("--json", default="null", help="the payload")
    parser.add_argument("--oversize", type=int, default=0, help="a payload of this many bytes instead")
    parser.add_argument("--junk", default="", help="bytes sent before the frame")
    parser.add_argument("--type", type=lambda text: int(text, 16), default=PNSC)
    parser.add_argument("--id", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--trickle", type=float, default=0.0, help="seconds between single bytes")
    parser.add_argument("--burst", type=int, default=1, help="bytes written at once before trickling")
    parser.add_argument("--idle", type=int, default=0, help="connections opened first that send nothing")
    parser.add_argument("--idle-after", type=int, default=0, help="silent connections opened after the frame")
    parser.add_argument("--trickling", type=int, default=0, help="connections that write a byte at a time, kept")
    parser.add_argument("--trickling-every", type=float, default=0.5, help="seconds between their bytes")
    parser.add_argument("--holding", type=int, default=0, help="connections that hold all of a frame but a byte")
    parser.add_argument("--hold", type=float, default=None, help="no frame: keep the others this many seconds")
    parser.add_argument("--write-after", type=float, default=0.0, help="seconds from the connect to the frame")
    parser.add_argument("--send-and-close", action="store_true", help="close at once after the frame")
    parser.add_argument("--elapsed", action="store_true", help="seconds from the first byte to the outcome")
    args = parser.parse_args()

    payload = args.json.encode("utf-8")
    if args.oversize:
        payload = b'{"url":"' + b"x" * max(0, args.oversize - 10) + b'"}'
        payload = payload[:args.oversize].ljust(args.oversize, b" ")
    message = args.junk.encode("utf-8") + HEADER.pack(args.type, len(payload) + 4, args.id) + payload

    idle = []
    trickling = []
    holding = []
    stop = threading.Event()
    keepers = [threading.Thread(target=trickle_on, args=(args.port, trickling, args.trickling_every, stop),
                                daemon=True),
               threading.Thread(target=hold_on, args=(args.port, holding, stop), daemon=True)]
    sock = None
    try:
        for _ in range(args.idle):
            idle.append(socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout))
        for _ in range(args.trickling):
            trickling.append(socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout))
        for _ in range(args.holding):
            holding.append(socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout))
            hold_part(holding[-1])
        if trickling:
            keepers[0].start()
        if holding:
            keepers[1].start()
        if args.hold is None:
            sock = socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout)
    except ConnectionRefusedError:
        stop.set()
        print("refused")
        return 0
    try:
        if args.hold is not None:
            # stopped by a signal meanwhile, the process ends and its connections with it
            stop.wait(args.hold)
            print("held")
            return 0
        if args.write_after > 0:
            time.sleep(args.write_after)
        if args.send_and_close:
            sock.sendall(message)
            sock.close()
            print("sent")
            return 0
        first = send(sock, message, args.trickle, args.burst)
        for _ in range(args.idle_after):
            idle.append(socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout))
        line = outcome(sock)
        if args.elapsed:
            line += " %.2f" % (time.monotonic() - first if first is not None else 0.0)
        print(line)
    finally:
        stop.set()
        for keeper in keepers:
            if keeper.is_alive():
                keeper.join()
        if sock is not None:
            sock.close()
        for other in idle + trickling + holding:
            other.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
