#!/usr/bin/python3
"""Self-test of fake_lpd.py over raw sockets, on TCP and on an AF_UNIX path: frames, built-in
replies, scenario steps, the record and the render mode. Standard library only.

The render mode is checked twice: against a small stand-in written here (the arguments, the
document on standard input and the bitmap's place), and against the real tools/prtrender when its
path is in QOR_PRTRENDER and the program exists."""
import json
import os
import shutil
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_test_case  # noqa: E402
from peer_test_case import DEADLINE, HEADER  # noqa: E402

LPD = 0x164C5044

# A stand-in for prtrender: writes its arguments and standard input as JSON beside the bitmap,
# and a P4 bitmap of 384 x 2 dots to the path after --pbm.
RENDER_STANDIN = r'''#!/usr/bin/python3
import json, sys
args = sys.argv[1:]
pbm = args[args.index("--pbm") + 1]
with open(pbm + ".json", "w") as f:
    json.dump({"args": args, "stdin": sys.stdin.read()}, f)
with open(pbm, "wb") as f:
    f.write(b"P4\n384 2\n" + bytes(96))
sys.exit(3 if "fail" in args else 0)
'''


def frame(frame_id, payload, frame_type=LPD):
    return peer_test_case.frame(frame_id, payload, frame_type)


class FakePrinterCase(peer_test_case.PeerServerCase):
    """The tests, run by the two subclasses below, one per endpoint kind."""

    SCRIPT = "fake_lpd.py"
    SOCKET = "lpd.sock"

    def assert_link_ends(self, conn):
        self.assertEqual(conn.recv(1), b"", "the link should have ended")

    def request(self, value, frame_id=0):
        """One request on a link of its own; the reply's payload as text."""
        conn = self.connect()
        conn.sendall(frame(frame_id, json.dumps(value)))
        frame_type, got_id, payload = self.recv_frame(conn)
        self.assertEqual((frame_type, got_id), (LPD, frame_id))
        return payload.decode("utf-8")

    def test_built_in_replies(self):
        self.start()
        cases = [
            ({"action": "state"}, '{"result":0}'),
            ({"action": "width", "device": "p1"}, '{"result":384}'),
            ({"action": "head_temperature"}, '{"result":35}'),
            ({"action": "head_voltage"}, '{"result":24}'),
            ({"action": "print", "text": "<p>x</p>"}, '{"result":0}'),
            ({"action": "print2html", "text": "<p>\u20ac 5</p>"}, '{"result":0,"html":"<p>\u20ac 5</p>"}'),
            ({"action": "print2html"}, '{"result":0,"html":""}'),
            ({"action": "dance"}, '{"result":-1}'),
            ([1, 2], '{"result":-1}'),
        ]
        for i, (request, want) in enumerate(cases):
            self.assertEqual(self.request(request, frame_id=i), want, "case %d" % i)

    def test_not_json_gets_minus_one_and_is_recorded_as_sent(self):
        self.start()
        conn = self.connect()
        conn.sendall(frame(5, b"\xff not json"))
        _, got_id, payload = self.recv_frame(conn)
        self.assertEqual((got_id, payload), (5, b'{"result":-1}'))
        self.assertEqual(self.records(1), [{"link": 0, "id": 5, "payload": "\udcff not json"}])

    def test_one_request_per_link_and_frames_of_other_types_skipped(self):
        self.start()
        conn = self.connect()
        conn.sendall(frame(1, "ignored", frame_type=0x16475549) + frame(2, '{"action":"width"}') +
                     frame(3, '{"action":"state"}'))
        _, got_id, payload = self.recv_frame(conn)
        self.assertEqual((got_id, payload), (2, b'{"result":384}'))
        conn.shutdown(socket.SHUT_WR)
        self.assert_link_ends(conn)  # the second request got no reply
        self.request({"action": "state"}, frame_id=4)
        records = self.records(2)
        self.assertEqual([(r["link"], r["id"], r["payload"]) for r in records],
                         [(0, 2, '{"action":"width"}'), (1, 4, '{"action": "state"}')])

    def test_a_header_that_is_no_frame_ends_the_link(self):
        self.start()
        for length in (3, (64 << 20) + 5):
            conn = self.connect()
            conn.sendall(HEADER.pack(LPD, length, 0))
            self.assert_link_ends(conn)
        self.assertEqual(self.records(), [])

    def test_scenario_steps(self):
        self.start([
            {"action": "state", "times": 1, "steps": [{"reply": -3}]},
            {"action": "width", "steps": [{"reply": {"status": 0}}]},
            {"action": "print", "text": "close", "steps": [{"close": True}]},
            {"action": "print", "text": "raw", "steps": [{"raw": "not json"}]},
            {"action": "print", "text": "late", "steps": [{"after_ms": 50, "reply": {"result": 5}}]},
            {"action": "print", "text": "junk", "steps": [{"junk": "xyz"}, {"reply": 7.5}]},
        ])
        self.assertEqual(self.request({"action": "state"}), "-3")
        self.assertEqual(self.request({"action": "state"}), '{"result":0}')  # times used up
        self.assertEqual(self.request({"action": "width"}), '{"status":0}')
        self.assertEqual(self.request({"action": "print", "text": "raw"}), "not json")
        started = time.monotonic()
        self.assertEqual(self.request({"action": "print", "text": "late"}), '{"result":5}')
        self.assertGreaterEqual(time.monotonic() - started, 0.05)
        self.assertEqual(self.request({"action": "print", "text": "other"}), '{"result":0}')

        conn = self.connect()
        conn.sendall(frame(0, '{"action":"print","text":"close"}'))
        self.assert_link_ends(conn)

        conn = self.connect()
        conn.sendall(frame(0, '{"action":"print","text":"junk"}'))
        self.assertEqual(self.recv_exact(conn, 3), b"xyz")
        self.assertEqual(self.recv_frame(conn), (LPD, 0, b"7.5"))

    def test_none_keeps_the_link_open_and_wait_for_holds_the_reply(self):
        gate = os.path.join(self.dir, "gate")
        self.start([
            {"action": "state", "steps": [{"none": True}]},
            {"action": "print", "steps": [{"wait_for": gate}, {"reply": {"result": 2}}]},
        ])
        silent = self.connect()
        silent.sendall(frame(0, '{"action":"state"}'))
        held = self.connect()
        held.sendall(frame(0, '{"action":"print"}'))
        self.records(2)
        for conn in (silent, held):
            conn.settimeout(0.1)
            with self.assertRaises(socket.timeout):
                conn.recv(1)
        open(gate, "w").close()
        held.settimeout(DEADLINE)
        self.assertEqual(self.recv_frame(held), (LPD, 0, b'{"result":2}'))

    def test_oversize_step(self):
        self.start([{"action": "print", "steps": [{"oversize": True}]}])
        conn = self.connect()
        conn.sendall(frame(0, '{"action":"print"}'))
        _, _, payload = self.recv_frame(conn)
        self.assertEqual(len(payload), 0x200001)
        self.assertEqual(json.loads(payload)["result"], 0)

    def test_length_field_step_sends_a_header_alone(self):
        self.start([{"action": "print", "text": "zero", "steps": [{"length_field": 0}]},
                    {"action": "state", "steps": [{"length_field": 0xFFFFFFFF}]}])
        for request, field in (('{"action":"print","text":"zero"}', 0), ('{"action":"state"}', 0xFFFFFFFF)):
            conn = self.connect()
            conn.sendall(frame(0, request))
            self.assertEqual(self.recv_exact(conn, 12), HEADER.pack(LPD, field, 0))
            # nothing after it: the link stays open and silent until the client closes it
            conn.settimeout(0.1)
            with self.assertRaises(socket.timeout):
                conn.recv(1)

    def write_standin(self):
        path = os.path.join(self.dir, "render_standin.py")
        with open(path, "w") as f:
            f.write(RENDER_STANDIN)
        os.chmod(path, 0o755)
        return path

    def test_render_mode_runs_the_renderer_on_print_jobs(self):
        self.start(extra=["--render", self.write_standin()])
        job = {"action": "print", "css": "/r/print.css", "default_font": "dejavu sans",
               "default_font_size": 24, "basedir": "/r", "landscape": True, "head": "<title>t</title>",
               "text": "<p>Total</p>"}
        self.assertEqual(self.request(job), '{"result":0}')
        record = self.records(1)[0]
        self.assertEqual(record["pbm"], os.path.join(self.dir, "print-0.pbm"))
        with open(record["pbm"] + ".json") as f:
            seen = json.load(f)
        self.assertEqual(seen["args"], ["--css", "/r/print.css", "--font", "dejavu sans", "--size", "24",
                                        "--base", "/r", "--landscape", "--pbm", record["pbm"], "-"])
        self.assertEqual(seen["stdin"], "<html>\n<head>\n<title>t</title>\n</head>\n<body>\n"
                                        "<p>Total</p>\n</body>\n</html>\n")
        # no css, no landscape: the options are left out; a failing renderer gives -1
        self.assertEqual(self.request({"action": "print", "text": "x", "default_font": "fail"}), '{"result":-1}')
        with open(os.path.join(self.dir, "print-1.pbm.json")) as f:
            self.assertEqual(json.load(f)["args"], ["--font", "fail", "--pbm",
                                                    os.path.join(self.dir, "print-1.pbm"), "-"])
        # queries and print2html are not rendered
        self.request({"action": "print2html", "text": "x"})
        self.assertNotIn("pbm", self.records(3)[2])

    def test_render_mode_with_prtrender(self):
        prtrender = os.environ.get("QOR_PRTRENDER", "")
        if not prtrender or not os.path.exists(prtrender):
            self.skipTest("QOR_PRTRENDER names no print renderer (ctest gives it the tree's "
                          "tools/prtrender): the render mode is checked against the stand-in only")
        pamfile = shutil.which("pamfile")
        if not pamfile:
            self.skipTest("netpbm's pamfile is not installed")
        self.start(extra=["--render", prtrender])
        job = {"action": "print", "default_font": "dejavu sans", "default_font_size": 24,
               "basedir": self.dir, "text": "<p>Total 5.00</p>"}
        self.assertEqual(self.request(job), '{"result":0}')
        pbm = self.records(1)[0]["pbm"]
        described = subprocess.run([pamfile, pbm], capture_output=True, text=True, check=True).stdout
        self.assertIn("384 by", described)


class TcpTest(FakePrinterCase, unittest.TestCase):
    unix = False


class UnixTest(FakePrinterCase, unittest.TestCase):
    unix = True


if __name__ == "__main__":
    unittest.main()
