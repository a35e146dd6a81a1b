#pragma once

namespace qoripc {
class TCP;
}
struct CommandLine;

// The single-instance command port on 127.0.0.1 (port command_port_number()): a second start of
// the viewer hands its command line to the running one as one JSON request and prints the answer.

// The running instance: a toolkit descriptor callback for the listening socket (data: the
// listening qoripc::TCP). Accepts the pending connections of peers of this user (other users'
// connections are closed unread) and reads each one's request frame as its bytes come, never
// waiting: a frame not whole within 5 s of the connection, then 10 s of its first byte, is refused.
// Whole requests are applied and answered one at a time in the order they became whole; each
// connection then closes.
void command_port_cb(int fd, void* data);

// The second start, over a connected `link`: sends the request and prints the reply's "model".
// Always 0.
int command_port_client(const CommandLine& line, qoripc::TCP& link);
