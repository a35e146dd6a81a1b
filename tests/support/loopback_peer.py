"""Pieces the Python peers of the network tests share: a listener on 127.0.0.1 that announces
its port in a ready file, and h11's server side over one connection, written apart from the
library. The peers find this module through the tests/support folder."""
import os
import socket

try:
    import h11
except ImportError:  # only the h11 peers need it; they check for it before they start
    h11 = None


def listen_announced(ready, timeout):
    """Listens on a free port of 127.0.0.1, writes the port into the file ready (whole, through
    a rename) and returns the accepted connection, with timeout seconds for each wait."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    with open(ready + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(ready + ".tmp", ready)
    server.settimeout(timeout)
    try:
        conn, _ = server.accept()
    finally:
        server.close()  # one connection each run
    conn.settimeout(timeout)
    return conn


def serve_h11(sock, answer):
    """Parses the requests on sock with h11; answer(conn, request, body) is called for each and
    returns False to end the connection. A request h11 rejects gets a 400 and ends it. Returns
    h11's error texts."""
    conn = h11.Connection(h11.SERVER)
    request, body = None, b""
    while True:
        try:
            event = conn.next_event()
        except h11.RemoteProtocolError as e:
            try:
                sock.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
            except OSError:
                pass  # the client went away
            return [str(e)]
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
            if not answer(conn, request, body):
                return []
            conn.start_next_cycle()
        elif isinstance(event, h11.ConnectionClosed):
            return []


def echo(sock, conn, request, headers, body):
    """Answers 200 with a plain-text description of the request: the method and target, the
    header lines given, then "body:" and the body. True while the connection may stay."""
    lines = [request.method + b" " + request.target]
    lines += [name + b": " + value for name, value in headers]
    text = b"\n".join(lines) + b"\nbody:" + body
    sock.sendall(conn.send(h11.Response(status_code=200, headers=[
        ("Content-Type", "text/plain"), ("Content-Length", str(len(text)))])))
    sock.sendall(conn.send(h11.Data(data=text)))
    sock.sendall(conn.send(h11.EndOfMessage()))
    return conn.our_state is not h11.MUST_CLOSE
