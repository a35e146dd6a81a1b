#!/usr/bin/python3
"""A client of the viewer's command port that sends crafted frames (standard library only).

    cmdport_client.py [--port N] [--json TEXT | --oversize N] [--junk TEXT] [--type HEX] [--id N]
                      [--timeout SECONDS]

Connects to 127.0.0.1 on the port (default: QOR_COMMAND_PORT, else 5898), writes the junk bytes
(if any), then one frame: a 12-byte big-endian header (type, payload length + 4, id) and the
payload, and reads at most one reply frame. It prints one line and exits with 0:

    reply ID TYPE PAYLOAD    a reply frame arrived (TYPE in hex, PAYLOAD as text)
    closed                   the viewer closed the connection without a reply
    timeout                  nothing came within the time-out
    refused                  nothing listens on the port
"""
import argparse
import os
import socket
import struct
import sys

HEADER = struct.Struct(">III")
PNSC = 0x504E5343


def read_exactly(sock, count):
    data = b""
    while len(data) < count:
        chunk = sock.recv(count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=int(os.environ.get("QOR_COMMAND_PORT", "5898")))
    parser.add_argument("--json", default="null", help="the payload")
    parser.add_argument("--oversize", type=int, default=0, help="a payload of this many bytes instead")
    parser.add_argument("--junk", default="", help="bytes sent before the frame")
    parser.add_argument("--type", type=lambda text: int(text, 16), default=PNSC)
    parser.add_argument("--id", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=10.0)
    args = parser.parse_args()

    payload = args.json.encode("utf-8")
    if args.oversize:
        payload = b'{"url":"' + b"x" * max(0, args.oversize - 10) + b'"}'
        payload = payload[:args.oversize].ljust(args.oversize, b" ")
    message = args.junk.encode("utf-8") + HEADER.pack(args.type, len(payload) + 4, args.id) + payload

    try:
        sock = socket.create_connection(("127.0.0.1", args.port), timeout=args.timeout)
    except ConnectionRefusedError:
        print("refused")
        return 0
    try:
        try:
            sock.sendall(message)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the viewer may close before it has read everything: the answer says what happened
        try:
            header = read_exactly(sock, HEADER.size)
            if header is None:
                print("closed")
                return 0
            frame_type, length, frame_id = HEADER.unpack(header)
            body = read_exactly(sock, max(0, length - 4)) if length >= 4 else None
            if body is None:
                print("closed")
                return 0
            print("reply %d %08X %s" % (frame_id, frame_type, body.decode("utf-8", "replace")))
        except socket.timeout:
            print("timeout")
        except ConnectionResetError:
            print("closed")
    finally:
        sock.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
