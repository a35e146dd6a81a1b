#pragma once

namespace qoripc {
class TCP;
}
struct CommandLine;

// The single-instance command port on 127.0.0.1 (port command_port_number()): a second start of
// the viewer hands its command line to the running one as one JSON request and prints the answer.

// The running instance: a toolkit descriptor callback for the listening socket (data: the
// listening qoripc::TCP). Serves one connection of a peer of this user: reads one request frame,
// applies it, answers, and closes. Other users' connections are closed unread.
void command_port_cb(int fd, void* data);

// The second start, over a connected `link`: sends the request and prints the reply's "model".
// Always 0.
int command_port_client(const CommandLine& line, qoripc::TCP& link);
