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
import struct
import sys
import threading
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_server  # noqa: E402
from peer_server import dumps  # noqa: E402

GUI_TYPE = 0x16475549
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


class Dialog:
    """A "form" request that has no final reply yet."""

    def __init__(self, link, frame_id, reg_id):
        self.link = link
        self.frame_id = frame_id
        self.reg_id = reg_id
        self.ended = False


class Server(peer_server.Server):
    """The scenario, the record and the open dialogs of all links."""

    def __init__(self, args):
        super().__init__(args)
        self.dialogs = []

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


class Link(peer_server.Link):
    FRAME_TYPE = GUI_TYPE

    def run(self):
        try:
            while not self.closed:
                frame = self.read_frame()
                if frame is None:
                    break  # the end, or not a frame this server can follow: the link ends
                frame_type, frame_id, payload = frame
                if frame_type == GUI_TYPE:
                    self.handle(frame_id, payload)
        except OSError:
            pass
        finally:
            self.close()
            self.server.drop_dialogs_of(self)
            self.conn.close()

    def handle(self, frame_id, payload):
        self.record(frame_id, payload)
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

    def send_raw(self, frame_id, text, dialog):
        """A raw reply ends the request's dialog."""
        if dialog is None or self.server.end_dialog(dialog):
            super().send_raw(frame_id, text, dialog)


def main():
    parser = argparse.ArgumentParser(description="Test display server of the remote GUI protocol")
    endpoint = peer_server.endpoint_options(parser)
    endpoint.add_argument("--write-png", nargs=3, metavar=("WIDTH", "HEIGHT", "FILE"))
    args = parser.parse_args()

    if args.write_png:
        width, height, path = int(args.write_png[0]), int(args.write_png[1]), args.write_png[2]
        with open(path, "wb") as f:
            f.write(png_image(width, height))
        return 0

    peer_server.serve(args, Server(args), Link)


if __name__ == "__main__":
    sys.exit(main())
