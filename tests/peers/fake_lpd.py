#!/usr/bin/python3
"""A printer server for tests of the remote printer protocol, written apart from the library
(Python's standard library only). It listens on one TCP address or one AF_UNIX path and takes one
request frame of type 0x164C5044 per link, records it and answers it with one frame of the same
type, built in or as a scenario says; optionally it renders print jobs with prtrender.

Options, formats and built-in replies are described in tests/peers/README.md; they are a contract
for the tests that use this server.

usage: fake_lpd.py (--tcp ADDR:PORT | --unix PATH) [--ready FILE] [--scenario FILE] [--record FILE]
                   [--render PRTRENDER]
"""
import argparse
import json
import os
import re
import signal
import socket
import struct
import subprocess
import sys
import threading
import time

LPD_TYPE = 0x164C5044
HEADER = struct.Struct(">III")
# frames larger than this are not read: the link is closed instead
MAX_REQUEST = 64 << 20
# the payload of an "oversize" step: one byte more than a client reads
OVERSIZE = 0x200000 + 1
# how long a "wait_for" step waits for its file, and how often it looks
WAIT_FOR_LIMIT = 60.0
WAIT_FOR_STEP = 0.005
# how long one prtrender run may take
RENDER_LIMIT = 120

BUILT_IN = {
    "state": {"result": 0},
    "width": {"result": 384},
    "head_temperature": {"result": 35},
    "head_voltage": {"result": 24},
    "print": {"result": 0},
}


def dumps(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def oversize_payload():
    head = b'{"result":0,"pad":"'
    tail = b'"}'
    return head + b"x" * (OVERSIZE - len(head) - len(tail)) + tail


def render_document(request):
    """The HTML handed to prtrender: the request's head and text as one document."""
    head = request.get("head") if isinstance(request.get("head"), str) else ""
    text = request.get("text") if isinstance(request.get("text"), str) else ""
    return "<html>\n<head>\n%s\n</head>\n<body>\n%s\n</body>\n</html>\n" % (head, text)


def render_arguments(program, request, pbm):
    args = [program]
    if isinstance(request.get("css"), str) and request["css"]:
        args += ["--css", request["css"]]
    if isinstance(request.get("default_font"), str):
        args += ["--font", request["default_font"]]
    size = request.get("default_font_size")
    if isinstance(size, int) and not isinstance(size, bool):
        args += ["--size", str(size)]
    if isinstance(request.get("basedir"), str) and request["basedir"]:
        args += ["--base", request["basedir"]]
    if request.get("landscape") is True:
        args.append("--landscape")
    return args + ["--pbm", pbm, "-"]


class Rule:
    """One scenario line: which requests it answers and how."""

    def __init__(self, spec, number):
        if not isinstance(spec, dict) or not isinstance(spec.get("action"), str):
            raise ValueError("scenario line %d: an object with a text \"action\" is needed" % number)
        self.action = spec["action"]
        self.text = re.compile(spec["text"]) if "text" in spec else None
        self.steps = spec.get("steps", [])
        self.times = spec.get("times")
        if not isinstance(self.steps, list):
            raise ValueError("scenario line %d: \"steps\" must be a list" % number)

    def matches(self, request):
        if self.times is not None and self.times <= 0:
            return False
        if request.get("action") != self.action:
            return False
        if self.text is not None:
            text = request.get("text")
            if not isinstance(text, str) or not self.text.search(text):
                return False
        return True


class Server:
    def __init__(self, args):
        self.rules = []
        if args.scenario:
            with open(args.scenario, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if line.strip():
                        self.rules.append(Rule(json.loads(line), number))
        self.render = args.render
        self.record_dir = os.path.dirname(os.path.abspath(args.record)) if args.record else None
        self.lock = threading.Lock()  # rules, record, link numbers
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

    def write_record(self, entry):
        if not self.record:
            return
        line = json.dumps(entry, ensure_ascii=True)
        with self.lock:
            self.record.write(line + "\n")
            self.record.flush()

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
        self.closed = False

    def send_bytes(self, data):
        if self.closed:
            return
        try:
            self.conn.sendall(data)
        except OSError:
            self.close()

    def send_frame(self, frame_id, payload):
        self.send_bytes(HEADER.pack(LPD_TYPE, len(payload) + 4, frame_id) + payload)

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

    def read_request(self):
        """The first frame of the printer type, skipping frames of other types; None when the link
        ends first or carries something that is no frame."""
        while True:
            header = self.recv_exact(HEADER.size)
            if header is None:
                return None
            frame_type, length, frame_id = HEADER.unpack(header)
            if length < 4 or length - 4 > MAX_REQUEST:
                return None
            payload = self.recv_exact(length - 4)
            if payload is None:
                return None
            if frame_type == LPD_TYPE:
                return frame_id, payload

    def run(self):
        try:
            request = self.read_request()
            if request is not None:
                self.handle(*request)
                # one request per link: whatever else comes is read and dropped until the client
                # closes the link
                while not self.closed and self.conn.recv(1 << 16):
                    pass
        except OSError:
            pass
        finally:
            self.close()
            self.conn.close()

    def render_job(self, request):
        """Runs prtrender on a print job; the bitmap's path, or None when it failed."""
        pbm = os.path.join(self.server.record_dir, "print-%d.pbm" % self.number)
        try:
            done = subprocess.run(render_arguments(self.server.render, request, pbm),
                                  input=render_document(request).encode("utf-8"),
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=RENDER_LIMIT)
        except (OSError, subprocess.TimeoutExpired) as failure:
            sys.stderr.write("fake_lpd: prtrender did not run: %s\n" % failure)
            return None
        if done.returncode != 0:
            sys.stderr.write("fake_lpd: prtrender ended with %d: %s\n" %
                             (done.returncode, done.stderr.decode("utf-8", "replace")))
            return None
        return pbm

    def handle(self, frame_id, payload):
        entry = {"link": self.number, "id": frame_id, "payload": payload.decode("utf-8", "surrogateescape")}
        try:
            request = json.loads(payload.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            request = None
        if not isinstance(request, dict):
            self.server.write_record(entry)
            self.send_frame(frame_id, dumps({"result": -1}).encode())
            return
        action = request.get("action")
        rendered = True
        if action == "print" and self.server.render:
            pbm = self.render_job(request)
            rendered = pbm is not None
            entry["pbm"] = pbm
        self.server.write_record(entry)
        rule = self.server.take_rule(request)
        if rule is not None:
            self.run_steps(frame_id, rule.steps)
            return
        self.send_frame(frame_id, dumps(self.built_in(request, rendered)).encode("utf-8"))

    def built_in(self, request, rendered):
        action = request.get("action")
        if action == "print2html":
            text = request.get("text")
            return {"result": 0, "html": text if isinstance(text, str) else ""}
        if action == "print" and not rendered:
            return {"result": -1}
        return BUILT_IN.get(action, {"result": -1})

    def run_steps(self, frame_id, steps):
        for step in steps:
            if not isinstance(step, dict):
                continue
            delay = step.get("after_ms", 0)
            if delay:
                time.sleep(delay / 1000.0)
            if "wait_for" in step:
                end = time.monotonic() + WAIT_FOR_LIMIT
                while not os.path.exists(step["wait_for"]) and time.monotonic() < end:
                    time.sleep(WAIT_FOR_STEP)
            if "reply" in step:
                self.send_frame(frame_id, dumps(step["reply"]).encode("utf-8"))
            elif "raw" in step:
                self.send_frame(frame_id, step["raw"].encode("utf-8"))
            elif step.get("junk"):
                self.send_bytes(step["junk"].encode("utf-8"))
            elif step.get("oversize"):
                self.send_frame(frame_id, oversize_payload())
            elif step.get("close"):
                self.close()
                return
            # {"none": true}, a bare delay or wait, and anything else: no reply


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
    parser = argparse.ArgumentParser(description="Test printer server of the remote printer protocol")
    endpoint = parser.add_mutually_exclusive_group(required=True)
    endpoint.add_argument("--tcp", metavar="ADDR:PORT")
    endpoint.add_argument("--unix", metavar="PATH")
    parser.add_argument("--ready", metavar="FILE")
    parser.add_argument("--scenario", metavar="FILE")
    parser.add_argument("--record", metavar="FILE")
    parser.add_argument("--render", metavar="PRTRENDER")
    args = parser.parse_args()
    if args.render and not args.record:
        parser.error("--render writes its bitmaps beside the record: --record is needed")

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
