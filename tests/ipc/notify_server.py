#!/usr/bin/python3
"""A notification server written apart from the library, for its tests.

Clients speak JSON messages in frames of type 0x004E4659 (12-byte big-endian
header: type, payload length + 4, id). The server keeps each client's
registrations, forwards "notify" messages to the clients registered for them,
reports undeliverable unicasts with "unicast_error" and tells observers with
"notify_observer".

A test drives it over a second port with JSON commands in frames of type
0x54455354 ("TEST"): log, clear, send, send_raw, stop, start, quit.

usage: notify_server.py <ready-file>
The ready file receives "<notify-port> <control-port>" once both listen."""
import json
import os
import select
import socket
import struct
import sys
import threading
import time

NOTIFY = 0x004E4659
CONTROL = 0x54455354
MAX_PAYLOAD = 1 << 20


def dump(value):
    return json.dumps(value, sort_keys=True, separators=(",", ":"))


def frame(ftype, payload):
    return struct.pack(">IIi", ftype, len(payload) + 4, 0) + payload


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError
        data += chunk
    return data


def read_frame(conn):
    ftype, length, _ = struct.unpack(">IIi", recv_exact(conn, 12))
    if length < 4 or length - 4 > MAX_PAYLOAD:
        raise EOFError
    return ftype, recv_exact(conn, length - 4)


class Client:
    def __init__(self, cid, conn):
        self.cid = cid
        self.conn = conn
        self.send_lock = threading.Lock()
        self.registrations = []  # (to, notification, priority) in arrival order
        self.observer = False

    def send(self, value):
        text = value if isinstance(value, str) else dump(value)
        return self.send_bytes(frame(NOTIFY, text.encode()))

    def send_bytes(self, data):
        try:
            with self.send_lock:
                self.conn.sendall(data)
            return True
        except OSError:
            return False


class Server:
    def __init__(self):
        self.lock = threading.Lock()
        self.clients = {}
        self.next_id = 1
        self.log = []
        self.port = 0
        self.listener = None
        self.idle = threading.Event()
        self.listen()
        threading.Thread(target=self.accept_loop, daemon=True).start()

    def listen(self):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        for attempt in range(100):
            try:
                s.bind(("127.0.0.1", self.port))
                break
            except OSError:
                # connections of the last run may still hold the port for a moment
                if attempt == 99:
                    raise
                time.sleep(0.05)
        s.listen(16)
        self.port = s.getsockname()[1]
        with self.lock:
            self.listener = s

    def stop(self):
        self.idle.clear()
        with self.lock:
            listener, self.listener = self.listener, None
        if listener:
            listener.close()
        # the accept thread may still wait on the closed socket, which keeps it listening
        self.idle.wait(5)
        with self.lock:
            clients = list(self.clients.values())
        for c in clients:
            try:
                c.conn.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def accept_loop(self):
        while True:
            with self.lock:
                listener = self.listener
            if listener is None:
                self.idle.set()
                select.select([], [], [], 0.02)
                continue
            try:
                ready, _, _ = select.select([listener], [], [], 0.02)
                if not ready:
                    continue
                conn, _ = listener.accept()
            except (OSError, ValueError):
                continue
            with self.lock:
                client = Client(self.next_id, conn)
                self.next_id += 1
                self.clients[client.cid] = client
                self.log.append({"client": client.cid, "event": "connect"})
            threading.Thread(target=self.serve, args=(client,), daemon=True).start()

    def serve(self, client):
        try:
            while True:
                ftype, payload = read_frame(client.conn)
                if ftype != NOTIFY:
                    continue
                text = payload.decode("utf-8", "replace")
                with self.lock:
                    self.log.append({"client": client.cid, "text": text})
                try:
                    msg = json.loads(text)
                except ValueError:
                    continue
                if isinstance(msg, dict):
                    self.handle(client, msg)
        except (EOFError, OSError):
            pass
        with self.lock:
            self.clients.pop(client.cid, None)
            self.log.append({"client": client.cid, "event": "close"})
        client.conn.close()

    def handle(self, client, msg):
        kind = msg.get("type")
        with self.lock:
            if kind == "register":
                client.registrations.append((msg.get("to"), msg.get("notification"), msg.get("priority", 0)))
                return
            if kind == "unregister":
                client.registrations = [r for r in client.registrations
                                        if (r[0], r[1]) != (msg.get("to"), msg.get("notification"))]
                return
            if kind in ("register_observer", "unregister_observer"):
                client.observer = kind == "register_observer"
                return
            if kind != "notify":
                return
            to, name = msg.get("to"), msg.get("notification")
            others = list(self.clients.values())
        observed = {k: msg.get(k) for k in ("from", "to", "notification", "flags")}
        observed["type"] = "notify_observer"
        for c in others:
            if c.observer:
                c.send(observed)
        if to == "*":
            targets = [c for c in others if any(r[1] == name for r in c.registrations)]
        elif to == "1":
            best, targets = None, []
            for c in others:
                for r in c.registrations:
                    if r[1] == name and (best is None or r[2] >= best):
                        best, targets = r[2], [c]
        else:
            targets = [c for c in others if any(r[0] == to and r[1] == name for r in c.registrations)]
        for c in targets:
            c.send(msg)
        if not targets and to != "*":
            returned = dict(msg)
            returned["type"] = "unicast_error"
            client.send(returned)

    def command(self, cmd):
        op = cmd.get("cmd")
        if op == "log":
            with self.lock:
                return {"log": list(self.log)}
        if op == "clear":
            with self.lock:
                self.log = []
            return {"ok": True}
        if op in ("send", "send_raw"):
            with self.lock:
                live = sorted(self.clients)
                client = self.clients[live[-1]] if live else None
            if op == "send":
                return {"ok": bool(client and client.send(cmd["text"]))}
            # a frame header with the given length field, then that many filler bytes (or fewer)
            data = struct.pack(">IIi", NOTIFY, cmd["length"] & 0xFFFFFFFF, 0) + b"x" * cmd.get("payload", 0)
            return {"ok": bool(client and client.send_bytes(data))}
        if op == "stop":
            self.stop()
            return {"ok": True}
        if op == "start":
            self.listen()
            return {"ok": True}
        return {"error": "unknown command"}


def main():
    ready = sys.argv[1]
    server = Server()
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.bind(("127.0.0.1", 0))
    control.listen(1)
    with open(ready + ".tmp", "w") as f:
        f.write("%d %d" % (server.port, control.getsockname()[1]))
    os.rename(ready + ".tmp", ready)
    control.settimeout(30)
    conn, _ = control.accept()
    conn.settimeout(None)
    try:
        while True:
            ftype, payload = read_frame(conn)
            if ftype != CONTROL:
                continue
            cmd = json.loads(payload.decode())
            if cmd.get("cmd") == "quit":
                break
            try:
                reply = server.command(cmd)
            except OSError as e:
                reply = {"error": str(e)}
            conn.sendall(frame(CONTROL, dump(reply).encode()))
    except (EOFError, OSError):
        pass
    server.stop()


if __name__ == "__main__":
    main()
