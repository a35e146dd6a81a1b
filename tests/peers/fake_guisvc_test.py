#!/usr/bin/python3
"""Self-test of fake_guisvc.py over raw sockets, on TCP and on an AF_UNIX path: frames, built-in
replies, scenario steps and the record. Standard library only."""
import base64
import json
import os
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peer_test_case  # noqa: E402
from peer_test_case import HEADER  # noqa: E402

FAKE = os.path.join(peer_test_case.HERE, "fake_guisvc.py")
GUI = 0x16475549


def frame(frame_id, payload, frame_type=GUI):
    return peer_test_case.frame(frame_id, payload, frame_type)


def parse_png(data):
    """Checks the signature and every chunk CRC; the IHDR fields and the inflated image rows."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "PNG signature"
    at, chunks = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert crc == zlib.crc32(kind + body) & 0xFFFFFFFF, "CRC of %r" % kind
        chunks.setdefault(kind, b"")
        chunks[kind] += body
        at += 12 + length
    width, height, depth, colour, _, _, _ = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    return width, height, depth, colour, zlib.decompress(chunks[b"IDAT"]), b"IEND" in chunks


class FakeServerCase(peer_test_case.PeerServerCase):
    """The tests, run by the two subclasses below, one per endpoint kind."""

    SCRIPT = "fake_guisvc.py"
    SOCKET = "gui.sock"

    def request(self, conn, frame_id, value):
        conn.sendall(frame(frame_id, json.dumps(value)))
        frame_type, got_id, payload = self.recv_frame(conn)
        self.assertEqual((frame_type, got_id), (GUI, frame_id))
        return json.loads(payload)

    def test_built_in_replies_carry_the_type_and_id_of_their_request(self):
        self.start()
        conn = self.connect()
        info = self.request(conn, 7, {"action": "info"})
        self.assertEqual(info, {"result": 0, "model": "K480", "num_keys": 15, "audio": 0, "video": 0,
                                "navigator": 1,
                                "display": {"width": 240, "height": 320, "depth": 16, "touch": 1}})
        cases = [
            ({"action": "layout", "region": []}, {"result": 0}),
            ({"action": "atomic_layout"}, {"result": 0}),
            ({"action": "form", "reg_id": 1, "text": "x"}, {"result": 0}),
            ({"action": "cancel", "reg_id": 1}, {"result": 0}),
            ({"action": "no such action"}, {"result": -1}),
            ({"action": "html2png", "width": 0, "height": 5}, {"result": -6}),
            ([1, 2], {"result": -1}),
        ]
        for number, (request, want) in enumerate(cases):
            with self.subTest(case=number):
                self.assertEqual(self.request(conn, 100 + number, request), want)
        conn.sendall(frame(0xFFFFFFFF, b"not json"))
        self.assertEqual(self.recv_frame(conn), (GUI, 0xFFFFFFFF, b'{"result":-1}'))

    def test_html2png_gives_a_png_of_the_asked_size(self):
        self.start()
        conn = self.connect()
        reply = self.request(conn, 1, {"action": "html2png", "width": 5, "height": 3, "text": "<p>x</p>"})
        self.assertEqual(reply["result"], 0)
        image = base64.b64decode(reply["image"], validate=True)
        width, height, depth, colour, rows, ended = parse_png(image)
        self.assertEqual((width, height, depth, colour, ended), (5, 3, 8, 2, True))
        self.assertEqual(len(rows), 3 * (1 + 3 * 5))
        self.assertEqual(rows[1 + 16 + 3 * 4:1 + 16 + 3 * 5], bytes([4, 1, 5]))  # pixel (4, 1)
        # --write-png writes the same bytes
        out = os.path.join(self.dir, "same.png")
        subprocess.run([sys.executable, FAKE, "--write-png", "5", "3", out], check=True)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), image)

    def test_frames_of_other_types_are_skipped_and_several_links_are_served(self):
        self.start()
        first, second = self.connect(), self.connect()
        first.sendall(frame(1, "ignored", frame_type=0x504E5343) + frame(2, '{"action":"info"}'))
        self.assertEqual(self.recv_frame(first)[1], 2)
        self.assertEqual(self.request(second, 3, {"action": "layout"}), {"result": 0})
        self.assertEqual(self.request(first, 4, {"action": "layout"}), {"result": 0})
        got = [(r["link"], r["id"]) for r in self.records()]
        self.assertEqual(got, [(0, 2), (1, 3), (0, 4)])

    def test_the_record_holds_each_payload_as_sent(self):
        self.start()
        conn = self.connect()
        payloads = ['{"action":"form","text":"caf\u00e9 \\"q\\" \\u0001","reg_id":1}'.encode("utf-8"),
                    b'{"action":"info"}', b"\xff\xfe not utf-8"]
        for number, payload in enumerate(payloads):
            conn.sendall(frame(number, payload))
            self.recv_frame(conn)
        records = self.records()
        self.assertEqual([r["id"] for r in records], [0, 1, 2])
        for number, payload in enumerate(payloads):
            self.assertEqual(records[number]["payload"].encode("utf-8", "surrogateescape"), payload)
        with open(self.record, "rb") as f:
            self.assertTrue(all(byte < 128 for byte in f.read()), "record lines are ASCII")

    def test_scenario_steps(self):
        self.start([
            {"action": "form", "reg_id": 1, "steps": [{"reply": {"result": -303, "value": {"a": "1"}}},
                                                       {"after_ms": 150, "reply": {"result": 2}}]},
            {"action": "form", "reg_id": 2, "steps": [{"reply": 5}]},
            {"action": "form", "reg_id": 3, "steps": [{"raw": "not json"}]},
            {"action": "form", "reg_id": 4, "text": "^junk", "steps": [{"junk": "JUNK"}, {"reply": 0}]},
            {"action": "form", "reg_id": 4, "text": "big", "times": 1, "steps": [{"oversize": True}]},
            {"action": "form", "reg_id": 4, "text": "huge", "times": 1, "steps": [{"oversize": 3 << 20}]},
            {"action": "form", "reg_id": 5, "steps": [{"none": True}]},
            {"action": "form", "reg_id": 6, "steps": [{"close": True}]},
        ])
        conn = self.connect()
        conn.sendall(frame(1, '{"action":"form","reg_id":1}') + frame(2, '{"action":"form","reg_id":2}'))
        # the delayed final reply comes after the next request's reply
        got = [self.recv_frame(conn) for _ in range(3)]
        self.assertEqual([(g[1], g[2]) for g in got],
                         [(1, b'{"result":-303,"value":{"a":"1"}}'), (2, b"5"), (1, b'{"result":2}')])
        conn.sendall(frame(3, '{"action":"form","reg_id":3}'))
        self.assertEqual(self.recv_frame(conn), (GUI, 3, b"not json"))
        conn.sendall(frame(4, '{"action":"form","reg_id":4,"text":"junk first"}'))
        self.assertEqual(self.recv_exact(conn, 4), b"JUNK")
        self.assertEqual(self.recv_frame(conn), (GUI, 4, b"0"))
        # "times": the oversize rule answers once; the second request gets the built-in reply
        conn.sendall(frame(5, '{"action":"form","reg_id":4,"text":"big"}'))
        frame_type, frame_id, payload = self.recv_frame(conn)
        self.assertEqual((frame_id, len(payload)), (5, 0x200001))
        self.assertEqual(json.loads(payload)["result"], 0)
        self.assertEqual(self.request(conn, 6, {"action": "form", "reg_id": 4, "text": "big"}), {"result": 0})
        # a size of its own: 3 MiB
        conn.sendall(frame(6, '{"action":"form","reg_id":4,"text":"huge"}'))
        frame_type, frame_id, payload = self.recv_frame(conn)
        self.assertEqual((frame_id, len(payload)), (6, 3 << 20))
        self.assertEqual(json.loads(payload)["result"], 0)
        # no reply: the next request's reply is the next frame
        conn.sendall(frame(7, '{"action":"form","reg_id":5}') + frame(8, '{"action":"info"}'))
        self.assertEqual(self.recv_frame(conn)[1], 8)
        conn.sendall(frame(9, '{"action":"form","reg_id":6}'))
        with self.assertRaises(EOFError):
            self.recv_frame(conn)

    def test_length_field_step_sends_a_header_alone(self):
        self.start([{"action": "info", "steps": [{"length_field": 0}]},
                    {"action": "layout", "times": 1, "steps": [{"length_field": 0xFFFFFFFF}, {"reply": 1}]}])
        conn = self.connect()
        conn.sendall(frame(3, '{"action":"layout"}'))
        self.assertEqual(self.recv_exact(conn, 12), HEADER.pack(GUI, 0xFFFFFFFF, 3))
        self.assertEqual(self.recv_frame(conn), (GUI, 3, b"1"))
        conn.sendall(frame(4, '{"action":"info"}'))
        self.assertEqual(self.recv_exact(conn, 12), HEADER.pack(GUI, 0, 4))
        # nothing after it: the next frame on the link is the next request's reply
        self.assertEqual(self.request(conn, 5, {"action": "layout"}), {"result": 0})

    def test_a_step_with_an_id_of_its_own_answers_no_request(self):
        self.start([{"action": "form", "steps": [{"reply": 0}, {"id": 0xFFFFFFFF, "reply": {"result": 0}},
                                                 {"id": 7, "raw": "x"}, {"reply": 1}]}])
        conn = self.connect()
        conn.sendall(frame(3, '{"action":"form","reg_id":1}'))
        # after the dialog's end its own replies stop, the others still go out
        self.assertEqual([self.recv_frame(conn) for _ in range(3)],
                         [(GUI, 3, b"0"), (GUI, 0xFFFFFFFF, b'{"result":0}'), (GUI, 7, b"x")])
        self.assertEqual(self.request(conn, 4, {"action": "layout"}), {"result": 0})

    def test_cancel_ends_the_open_dialog_of_its_region(self):
        self.start([{"action": "form", "reg_id": 3, "steps": [{"none": True}]},
                    {"action": "form", "reg_id": 9, "steps": [{"after_ms": 500, "reply": {"result": 4}}]},
                    {"action": "form", "reg_id": 10, "steps": [{"after_ms": 1000, "reply": {"result": 6}}]}])
        dialog_link, other = self.connect(), self.connect()
        dialog_link.sendall(frame(10, '{"action":"form","reg_id":3}') +
                            frame(11, '{"action":"form","reg_id":4,"text":"answered"}'))
        self.assertEqual(self.recv_frame(dialog_link), (GUI, 11, b'{"result":0}'))
        self.assertEqual(self.request(other, 20, {"action": "cancel", "reg_id": 3}), {"result": 0})
        self.assertEqual(self.recv_frame(dialog_link), (GUI, 10, b'{"result":-1}'))
        # a cancelled dialog gets no later reply; a cancel without an open dialog ends nothing
        other.sendall(frame(21, '{"action":"form","reg_id":9}'))
        self.assertEqual(self.request(other, 22, {"action": "cancel", "reg_id": 9}), {"result": 0})
        self.assertEqual(self.recv_frame(other), (GUI, 21, b'{"result":-1}'))
        self.assertEqual(self.request(other, 23, {"action": "cancel", "reg_id": 3}), {"result": 0})
        # a reply due after the cancelled one's would have come is the next frame
        self.assertEqual(self.request(other, 24, {"action": "form", "reg_id": 10}), {"result": 6})

    def test_a_frame_it_cannot_follow_ends_only_its_link(self):
        self.start()
        bad, good = self.connect(), self.connect()
        bad.sendall(HEADER.pack(GUI, 3, 1))  # a length field below 4
        with self.assertRaises(EOFError):
            self.recv_frame(bad)
        self.assertEqual(self.request(good, 2, {"action": "layout"}), {"result": 0})


class OverTcp(FakeServerCase, unittest.TestCase):
    unix = False


class OverUnixPath(FakeServerCase, unittest.TestCase):
    unix = True


if __name__ == "__main__":
    unittest.main()
