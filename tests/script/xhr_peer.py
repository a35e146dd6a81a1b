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
import os
import socket
import socketserver
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from loopback_peer import echo, serve_h11  # noqa: E402


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        sock.settimeout(120)
        serve_h11(sock, lambda conn, request, body: self.answer(sock, conn, request, body))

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
        # names as sent, duplicates kept
        return echo(sock, conn, request, request.headers.raw_items(), body)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


Server(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
