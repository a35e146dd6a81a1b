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
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_server  # noqa: E402
from peer_server import dumps  # noqa: E402

LPD_TYPE = 0x164C5044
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


class Server(peer_server.Server):
    """The scenario, the record and the renderer of all links."""

    def __init__(self, args):
        super().__init__(args)
        self.render = args.render
        self.record_dir = os.path.dirname(os.path.abspath(args.record)) if args.record else None


class Link(peer_server.Link):
    FRAME_TYPE = LPD_TYPE

    def read_request(self):
        """(id, payload) of the first frame of the printer type, skipping frames of other types; None
        when the link ends first or carries something that is no frame."""
        while True:
            frame = self.read_frame()
            if frame is None:
                return None
            frame_type, frame_id, payload = frame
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
        try:
            request = json.loads(payload.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            request = None
        if not isinstance(request, dict):
            self.record(frame_id, payload)
            self.send_frame(frame_id, dumps({"result": -1}).encode())
            return
        action = request.get("action")
        rendered = True
        if action == "print" and self.server.render:
            pbm = self.render_job(request)
            rendered = pbm is not None
            self.record(frame_id, payload, pbm=pbm)
        else:
            self.record(frame_id, payload)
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

    def pause(self, step):
        super().pause(step)
        if "wait_for" in step:
            end = time.monotonic() + WAIT_FOR_LIMIT
            while not os.path.exists(step["wait_for"]) and time.monotonic() < end:
                time.sleep(WAIT_FOR_STEP)


def main():
    parser = argparse.ArgumentParser(description="Test printer server of the remote printer protocol")
    peer_server.endpoint_options(parser)
    parser.add_argument("--render", metavar="PRTRENDER")
    args = parser.parse_args()
    if args.render and not args.record:
        parser.error("--render writes its bitmaps beside the record: --record is needed")

    peer_server.serve(args, Server(args), Link)


if __name__ == "__main__":
    sys.exit(main())
