#!/usr/bin/python3
"""A small HTTP server on 127.0.0.1 for the cases nginx cannot answer, written apart from the
library: every request is parsed by h11.

  /echo...     200 with a plain-text description of the request as h11 saw it: the method and
               target, every header line as sent (name spelling kept, duplicates kept), then
               "body:" and the body.
  /only-type   a response whose head holds the single header "Content-Type: text/plain"; the
               body ends when the connection closes.
  /silent      reads the request and never answers; waits until the client goes away.
  /trickle     a 200 announcing a long body, sent one byte every 50 ms until the client goes away.

usage: xhr_peer.py <port>"""
import socket
import socketserver
import sys
import time

import h11


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        sock.settimeout(120)
        conn = h11.Connection(h11.SERVER)
        request, body = None, b""
        while True:
            try:
                event = conn.next_event()
            except h11.RemoteProtocolError:
                sock.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                return
            if event is h11.NEED_DATA:
                try:
                    data = sock.recv(65536)
                except (socket.timeout, ConnectionResetError):
                    data = b""
                conn.receive_data(data)
                if not data:
                    return
                continue
            if isinstance(event, h11.Request):
                request, body = event, b""
            elif isinstance(event, h11.Data):
                body += bytes(event.data)
            elif isinstance(event, h11.EndOfMessage):
                if not self.answer(sock, conn, request, body):
                    return
                conn.start_next_cycle()
            elif isinstance(event, h11.ConnectionClosed):
                return

    def answer(self, sock, conn, request, body):
        target = request.target
        if target.startswith(b"/silent"):
            # the client must give up on its own
            while True:
                try:
                    if not sock.recv(4096):
                        return False
                except (socket.timeout, ConnectionResetError):
                    return False
        if target.startswith(b"/trickle"):
            try:
                sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")
                while True:
                    sock.sendall(b"x")
                    time.sleep(0.05)
            except OSError:
                return False
        if target.startswith(b"/only-type"):
            sock.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nonly")
            return False
        lines = [request.method + b" " + target]
        lines += [name + b": " + value for name, value in request.headers.raw_items()]
        text = b"\n".join(lines) + b"\nbody:" + body
        sock.sendall(conn.send(h11.Response(status_code=200, headers=[
            ("Content-Type", "text/plain"), ("Content-Length", str(len(text)))])))
        sock.sendall(conn.send(h11.Data(data=text)))
        sock.sendall(conn.send(h11.EndOfMessage()))
        return conn.our_state is not h11.MUST_CLOSE


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


Server(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
