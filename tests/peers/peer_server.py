"""What the test peers share (Python's standard library only, nothing of the project): frames,
scenario lines, the record, links and the listening loop. Each peer builds its replies on these;
their options and formats are described in tests/peers/README.md."""
import json
import os
import re
import select
import signal
import socket
import struct
import sys
import threading
import time

HEADER = struct.Struct(">III")
# frames larger than this are not read: the link is closed instead
MAX_REQUEST = 64 << 20
# the payload of an "oversize" step: one byte more than a client reads, unless the step names a size
OVERSIZE = 0x200000 + 1


def dumps(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def oversize_payload(size=OVERSIZE):
    head = b'{"result":0,"pad":"'
    tail = b'"}'
    return head + b"x" * max(0, size - len(head) - len(tail)) + tail


class Rule:
    """One scenario line: which requests it answers and how."""

    def __init__(self, rule, number):
        if not isinstance(rule, dict) or not isinstance(rule.get("action"), str):
            raise ValueError("scenario line %d: an object with a text \"action\" is needed" % number)
        self.action = rule["action"]
        self.reg_id = rule.get("reg_id")
        self.text = re.compile(rule["text"]) if "text" in rule else None
        self.steps = rule.get("steps", [])
        self.times = rule.get("times")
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


class Server:
    """The scenario, the record and the link numbers that the links of one peer share."""

    def __init__(self, args):
        self.rules = []
        if args.scenario:
            with open(args.scenario, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    if line.strip():
                        self.rules.append(Rule(json.loads(line), number))
        self.lock = threading.Lock()  # rules, record, link numbers, and what a peer adds
        self.record = open(args.record, "w", encoding="ascii") if args.record else None
        self.next_link = 0

    def take_rule(self, request):
        """The first rule that answers the request, with one of its uses taken; None for none."""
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
    """One accepted connection, served on a thread of its own; frames of FRAME_TYPE."""

    FRAME_TYPE = None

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
        self.send_bytes(HEADER.pack(self.FRAME_TYPE, len(payload) + 4, frame_id) + payload)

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

    def read_frame(self):
        """(type, id, payload) of the next frame; None when the link ends first, or with a header
        whose length field is below 4 or announces more than MAX_REQUEST."""
        header = self.recv_exact(HEADER.size)
        if header is None:
            return None
        frame_type, length, frame_id = HEADER.unpack(header)
        if length < 4 or length - 4 > MAX_REQUEST:
            return None
        payload = self.recv_exact(length - 4)
        if payload is None:
            return None
        return frame_type, frame_id, payload

    def pause(self, step):
        """Waits as a step asks before it acts: "after_ms" milliseconds."""
        delay = step.get("after_ms", 0)
        if delay:
            time.sleep(delay / 1000.0)

    def send_reply(self, frame_id, value, dialog):
        """The "reply" step: VALUE as compact JSON."""
        self.send_frame(frame_id, dumps(value).encode("utf-8"))

    def send_raw(self, frame_id, text, dialog):
        """The "raw" step: TEXT as UTF-8."""
        self.send_frame(frame_id, text.encode("utf-8"))

    def run_steps(self, frame_id, steps, dialog=None):
        """Runs the steps of a scenario line for the request frame_id; `dialog` is what a peer
        keeps of the request, handed to send_reply and send_raw."""
        for step in steps:
            if not isinstance(step, dict):
                continue
            self.pause(step)
            target, owner = frame_id, dialog
            if "id" in step:
                # a frame under an id of its own answers no request: it neither ends the request's
                # dialog nor waits for it (0xFFFFFFFF is -1 read as signed)
                target, owner = step["id"] & 0xFFFFFFFF, None
            if "reply" in step:
                self.send_reply(target, step["reply"], owner)
            elif "raw" in step:
                self.send_raw(target, step["raw"], owner)
            elif step.get("junk"):
                self.send_bytes(step["junk"].encode("utf-8"))
            elif "length_field" in step:
                # a reply header alone whose length field is as given (0xFFFFFFFF is -1 read as
                # signed), and nothing after it
                self.send_bytes(HEADER.pack(self.FRAME_TYPE, step["length_field"] & 0xFFFFFFFF, target))
            elif step.get("oversize"):
                # true, or the payload's size in bytes (a number; True is a number to Python too)
                size = step["oversize"]
                sized = isinstance(size, int) and not isinstance(size, bool)
                self.send_frame(target, oversize_payload(size if sized else OVERSIZE))
            elif step.get("close"):
                self.close()
                return
            # {"none": true}, a bare pause and anything else: no reply

    def record(self, frame_id, payload, **extra):
        """Writes the record line of a request: its link, its id and its payload as received."""
        entry = {"link": self.number, "id": frame_id, "payload": payload.decode("utf-8", "surrogateescape")}
        entry.update(extra)
        self.server.write_record(entry)


def endpoint_options(parser):
    """Adds the options every peer has; returns the group of the endpoint options, which is required
    and exclusive."""
    endpoint = parser.add_mutually_exclusive_group(required=True)
    endpoint.add_argument("--tcp", metavar="ADDR:PORT")
    endpoint.add_argument("--unix", metavar="PATH")
    parser.add_argument("--ready", metavar="FILE")
    parser.add_argument("--scenario", metavar="FILE")
    parser.add_argument("--record", metavar="FILE")
    return endpoint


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


def serve(args, state, link_class):
    """Listens, announces the address through --ready, and serves every connection with a
    link_class(state, conn) thread until SIGTERM."""
    server, address = listen(args)
    # SIGTERM ends the accept loop through SystemExit, so that the endpoint is removed. Python runs
    # the handler on this thread between two steps of its own: a signal that comes after the last
    # such step but before the loop blocks in the kernel would wait for the next connection. The
    # handler's wake-up byte on a pipe the loop also waits on closes that gap, whichever thread the
    # kernel hands the signal to.
    wake_read, wake_write = os.pipe()
    os.set_blocking(wake_read, False)
    os.set_blocking(wake_write, False)
    signal.set_wakeup_fd(wake_write)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    server.setblocking(False)
    try:
        if args.ready:
            with open(args.ready + ".tmp", "w") as f:
                f.write(address + "\n")
            os.rename(args.ready + ".tmp", args.ready)
        while True:
            readable, _, _ = select.select([server, wake_read], [], [])
            if wake_read in readable:
                # the handler itself runs before the next step of this loop
                os.read(wake_read, 64)
            if server not in readable:
                continue
            try:
                conn, _ = server.accept()
            except (BlockingIOError, InterruptedError, ConnectionAbortedError):
                continue
            conn.setblocking(True)
            # Link threads start with SIGTERM blocked (a new thread inherits the mask), so the
            # kernel delivers it to this thread and interrupts the wait above.
            old_mask = signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGTERM})
            try:
                link_class(state, conn).start()
            finally:
                signal.pthread_sigmask(signal.SIG_SETMASK, old_mask)
    finally:
        server.close()
        if args.unix:
            try:
                os.unlink(args.unix)
            except OSError:
                pass
