#!/usr/bin/python3
"""A display server for tests of the remote GUI protocol, written apart from the library (Python's
standard library only). It listens on one TCP address or one AF_UNIX path, serves any number of
links at once, and answers every frame of type 0x16475549 with a frame of the same type and id.

Options, formats and built-in replies are described in tests/peers/README.md; they are a contract
for the tests that use this server.

usage: fake_guisvc.py (--tcp ADDR:PORT | --unix PATH) [--ready FILE] [--scenario FILE] [--record FILE]
       fake_guisvc.py --write-png WIDTH HEIGHT FILE
"""
import argparse
import base64
import json
import os
import re
import signal
import socket
import struct
import sys
import threading
import time
import zlib

GUI_TYPE = 0x16475549
HEADER = struct.Struct(">III")
# frames larger than this are not read: the link is closed instead
MAX_REQUEST = 64 << 20
# the payload of an "oversize" step: one byte more than a client reads
OVERSIZE = 0x200000 + 1
# html2png images larger than this many pixels are refused with {"result": -6}
MAX_PIXELS = 4096 * 4096

INFO_REPLY = {
    "result": 0,
    "model": "K480",
    "display": {"width": 240, "height": 320, "depth": 16, "touch": 1},
    "num_keys": 15,
    "audio": 0,
    "video": 0,
    "navigator": 1,
}


def dumps(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def png_image(width, height):
    """An 8-bit RGB PNG whose pixel (x, y) is (x % 256, y % 256, (x ^ y) % 256), compressed with zlib."""
    row_bytes = []
    for y in range(height):
        row = bytearray(1 + 3 * width)  # filter byte 0, then the pixels
        for x in range(width):
            row[1 + 3 * x] = x & 255
            row[2 + 3 * x] = y & 255
            row[3 + 3 * x] = (x ^ y) & 255
        row_bytes.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(row_bytes), 6)) + chunk(b"IEND", b""))


def oversize_payload():
    head = b'{"result":0,"pad":"'
    tail = b'"}'
    return head + b"x" * (OVERSIZE - len(head) - len(tail)) + tail


class Rule:
    """One scenario line: which requests it answers and how."""

    def __init__(self, entry, number):
        if not isinstance(entry, dict) or not isinstance(entry.get("action"), str):
            raise ValueError("scenario line %d: an object with a text \"action\" is needed" % number)
        self.action = entry["action"]
        self.reg_id = entry.get("reg_id")
        self.text = re.compile(entry["text"]) if "text" in entry else None
        self.steps = entry.get("steps", [])
        self.times = entry.get("times")
        if not isinstance(self.steps, list):
            raise ValueError("scenario line %d: \"steps\" must be a list" % number)

    def matches(self, request):
        if self.times is not None and self.times <= 0:
            return False
        if request.get("action") != self.action:
            return False
        if self.reg_id is not None and request.get("reg_id") != self.reg_id:
            return False
        if self.text is not None:
            text = request.get("text")
            if not isinstance(text, str) or not self.text.search(text):
                return False
        return True


class Dialog:
    """A "form" request that has no final reply yet."""

    def __init__(self, link, frame_id, reg_id):
        self.link = link
        self.frame_id = frame_id
        self.reg_id = reg_id
        self.ended = False


class Server:
    def __init__(self, args):
        self.rules = []
        if args.scenario:
            with open(args.scenario, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if line.strip():
                        self.rules.append(Rule(json.loads(line), number))
        self.lock = threading.Lock()  # rules, dialogs, record, link numbers
        self.dialogs = []
        self.record = open(args.record, "w", encoding="ascii") if args.record else None
        self.next_link = 0

    def take_rule(self, request):
        with self.lock:
            for rule in self.rules:
                if rule.matches(request):
                    if rule.times is not None:
                        rule.times -= 1
                    return rule
        return None

    def write_record(self, link, frame_id, payload):
        if not self.record:
            return
        line = json.dumps({"link": link.number, "id": frame_id,
                           "payload": payload.decode("utf-8", "surrogateescape")}, ensure_ascii=True)
        with self.lock:
            self.record.write(line + "\n")
            self.record.flush()

    def open_dialog(self, link, frame_id, reg_id):
        dialog = Dialog(link, frame_id, reg_id)
        with self.lock:
            self.dialogs.append(dialog)
        return dialog

    def end_dialog(self, dialog):
        """True for the one caller that ends the dialog."""
        with self.lock:
            if dialog.ended:
                return False
            dialog.ended = True
            self.dialogs.remove(dialog)
            return True

    def drop_dialogs_of(self, link):
        with self.lock:
            for dialog in [d for d in self.dialogs if d.link is link]:
                dialog.ended = True
                self.dialogs.remove(dialog)

    def open_dialogs_of(self, reg_id):
        with self.lock:
            return [d for d in self.dialogs if d.reg_id == reg_id]

    def new_link_number(self):
        with self.lock:
            number = self.next_link
            self.next_link += 1
            return number


class Link(threading.Thread):
    def __init__(self, server, conn):
        super().__init__(daemon=True)
        self.server = server
        self.conn = conn
        self.number = server.new_link_number()
        self.send_lock = threading.Lock()
        self.closed = False

    def send_bytes(self, data):
        with self.send_lock:
            if self.closed:
                return
            try:
                self.conn.sendall(data)
            except OSError:
                self.close()

    def send_frame(self, frame_id, payload):
        self.send_bytes(HEADER.pack(GUI_TYPE, len(payload) + 4, frame_id) + payload)

    def close(self):
        self.closed = True
        try:
            self.conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def recv_exact(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.conn.recv(min(n - len(data), 1 << 16))
            if not chunk:
                return None
            data += chunk
        return bytes(data)

    def run(self):
        try:
            while not self.closed:
                header = self.recv_exact(HEADER.size)
                if header is None:
                    break
                frame_type, length, frame_id = HEADER.unpack(header)
                if length < 4 or length - 4 > MAX_REQUEST:
                    break  # not a frame this server can follow: the link ends
                payload = self.recv_exact(length - 4)
                if payload is None:
                    break
                if frame_type == GUI_TYPE:
                    self.handle(frame_id, payload)
        except OSError:
            pass
        finally:
            self.close()
            self.server.drop_dialogs_of(self)
            self.conn.close()

    def handle(self, frame_id, payload):
        self.server.write_record(self, frame_id, payload)
        try:
            request = json.loads(payload.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            request = None
        if not isinstance(request, dict):
            self.send_frame(frame_id, dumps({"result": -1}).encode())
            return
        action = request.get("action")
        dialog = None
        if action == "form":
            dialog = self.server.open_dialog(self, frame_id, request.get("reg_id"))
        rule = self.server.take_rule(request)
        if rule is not None:
            steps = rule.steps
            if any(step.get("after_ms", 0) for step in steps if isinstance(step, dict)):
                threading.Thread(target=self.run_steps, args=(frame_id, steps, dialog), daemon=True).start()
            else:
                self.run_steps(frame_id, steps, dialog)
            return
        self.send_reply(frame_id, self.built_in(request), dialog)
        if action == "cancel":
            for open_dialog in self.server.open_dialogs_of(request.get("reg_id")):
                if self.server.end_dialog(open_dialog):
                    open_dialog.link.send_frame(open_dialog.frame_id, dumps({"result": -1}).encode())

    def built_in(self, request):
        action = request.get("action")
        if action == "info":
            return INFO_REPLY
        if action in ("layout", "atomic_layout", "form", "cancel"):
            return {"result": 0}
        if action == "html2png":
            width, height = request.get("width"), request.get("height")
            if (not isinstance(width, int) or not isinstance(height, int) or width <= 0 or height <= 0
                    or width * height > MAX_PIXELS):
                return {"result": -6}
            return {"result": 0, "image": base64.b64encode(png_image(width, height)).decode("ascii")}
        return {"result": -1}

    def send_reply(self, frame_id, value, dialog):
        """Sends a reply value; a final one (not -303 or -304) ends the request's dialog."""
        if dialog is not None:
            if dialog.ended:
                return  # cancelled meanwhile: its end was sent already
            result = value.get("result") if isinstance(value, dict) else value
            if result not in (-303, -304) and not self.server.end_dialog(dialog):
                return
        self.send_frame(frame_id, dumps(value).encode("utf-8"))

    def run_steps(self, frame_id, steps, dialog):
        for step in steps:
            if not isinstance(step, dict):
                continue
            delay = step.get("after_ms", 0)
            if delay:
                time.sleep(delay / 1000.0)
            if "reply" in step:
                self.send_reply(frame_id, step["reply"], dialog)
            elif "raw" in step:
                if dialog is None or self.server.end_dialog(dialog):
                    self.send_frame(frame_id, step["raw"].encode("utf-8"))
            elif step.get("junk"):
                self.send_bytes(step["junk"].encode("utf-8"))
            elif step.get("oversize"):
                self.send_frame(frame_id, oversize_payload())
            elif step.get("close"):
                self.close()
                return
            # {"none": true} and anything else: no reply


def listen(args):
    if args.tcp:
        host, _, port = args.tcp.rpartition(":")
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind((host, int(port)))
        bound = server.getsockname()
        address = "%s:%d" % (bound[0], bound[1])
    else:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(args.unix)
        address = args.unix
    server.listen(16)
    return server, address


def main():
    parser = argparse.ArgumentParser(description="Test display server of the remote GUI protocol")
    endpoint = parser.add_mutually_exclusive_group(required=True)
    endpoint.add_argument("--tcp", metavar="ADDR:PORT")
    endpoint.add_argument("--unix", metavar="PATH")
    endpoint.add_argument("--write-png", nargs=3, metavar=("WIDTH", "HEIGHT", "FILE"))
    parser.add_argument("--ready", metavar="FILE")
    parser.add_argument("--scenario", metavar="FILE")
    parser.add_argument("--record", metavar="FILE")
    args = parser.parse_args()

    if args.write_png:
        width, height, path = int(args.write_png[0]), int(args.write_png[1]), args.write_png[2]
        with open(path, "wb") as f:
            f.write(png_image(width, height))
        return 0

    state = Server(args)
    server, address = listen(args)
    # SIGTERM ends the accept loop through SystemExit, so that the endpoint is removed
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        if args.ready:
            with open(args.ready + ".tmp", "w") as f:
                f.write(address + "\n")
            os.rename(args.ready + ".tmp", args.ready)
        while True:
            conn, _ = server.accept()
            Link(state, conn).start()
    finally:
        server.close()
        if args.unix:
            try:
                os.unlink(args.unix)
            except OSError:
                pass


if __name__ == "__main__":
    sys.exit(main())
