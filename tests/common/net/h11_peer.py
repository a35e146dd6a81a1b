#!/usr/bin/python3
"""An HTTP/1.1 server built on h11, written apart from the library: every request the
client writes must pass h11's parser. It serves one connection on 127.0.0.1 and answers
each request with a plain-text description of what h11 saw: the method and target,
the headers (names lower-cased), then "body:" and the body.

usage: h11_peer.py <ready-file>
The ready file receives the port once the peer listens. At the end the peer prints
"requests=<n> errors=<m>" and the error texts."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from loopback_peer import echo, listen_announced, serve_h11  # noqa: E402


def main():
    sock = listen_announced(sys.argv[1], 60)
    requests = 0

    def answer(conn, request, body):
        nonlocal requests
        requests += 1
        return echo(sock, conn, request, request.headers, body)

    errors = serve_h11(sock, answer)
    sock.close()
    print("requests=%d errors=%d" % (requests, len(errors)))
    for e in errors:
        print(e)


main()
