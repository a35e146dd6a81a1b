#!/usr/bin/python3
"""An HTTP/1.1 server built on h11, written apart from the library: every request the
client writes must pass h11's parser. It serves one connection on 127.0.0.1 and answers
each request with a plain-text description of what h11 saw: the method and target,
the headers (names lower-cased), then "body:" and the body.

usage: h11_peer.py <ready-file>
The ready file receives the port once the peer listens. At the end the peer prints
"requests=<n> errors=<m>" and the error texts."""
import os
import socket
import sys

import h11


def main():
    ready = sys.argv[1]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    with open(ready + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(ready + ".tmp", ready)
    server.settimeout(60)
    sock, _ = server.accept()
    sock.settimeout(60)
    conn = h11.Connection(h11.SERVER)
    requests, errors = 0, []
    request, body = None, b""
    while True:
        try:
            event = conn.next_event()
        except h11.RemoteProtocolError as e:
            errors.append(str(e))
            sock.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            break
        if event is h11.NEED_DATA:
            try:
                data = sock.recv(65536)
            except (socket.timeout, ConnectionResetError):
                data = b""
            conn.receive_data(data)
            continue
        if isinstance(event, h11.Request):
            request, body = event, b""
        elif isinstance(event, h11.Data):
            body += bytes(event.data)
        elif isinstance(event, h11.EndOfMessage):
            requests += 1
            lines = [request.method + b" " + request.target]
            lines += [name + b": " + value for name, value in request.headers]
            text = b"\n".join(lines) + b"\nbody:" + body
            sock.sendall(conn.send(h11.Response(status_code=200, headers=[
                ("Content-Type", "text/plain"), ("Content-Length", str(len(text)))])))
            sock.sendall(conn.send(h11.Data(data=text)))
            sock.sendall(conn.send(h11.EndOfMessage()))
            if conn.our_state is h11.MUST_CLOSE:
                break
            conn.start_next_cycle()
        elif isinstance(event, h11.ConnectionClosed):
            break
    sock.close()
    print("requests=%d errors=%d" % (requests, len(errors)))
    for e in errors:
        print(e)


main()
