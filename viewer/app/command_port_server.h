#pragma once

#include <deque>
#include <memory>
#include <vector>

namespace qoripc {
class TCP;
}

namespace panelscope {

struct CommandLine;
struct CommandPortConnection;
struct Viewer;

// The single-instance command port on 127.0.0.1 (port command_port_number()): a second start of
// the viewer hands its command line to the running one as one JSON request and prints the answer.

// The running instance's end of the port: the viewer its requests are applied to, the listening
// socket, and the connections whose request is arriving (read by the toolkit's descriptor watch
// only when input is there, cut by a timeout at its limit) or is whole and waits its turn. No read
// ever waits, so a slow or silent peer holds neither the window nor another peer.
struct CommandPortServer {
    CommandPortServer(Viewer& viewer, qoripc::TCP& listener);
    // Stops watching the connections still open; they close unanswered.
    ~CommandPortServer();
    CommandPortServer(const CommandPortServer&) = delete;
    CommandPortServer& operator=(const CommandPortServer&) = delete;

    Viewer& viewer;
    qoripc::TCP& listener;
    std::vector<std::unique_ptr<CommandPortConnection>> arriving;
    std::deque<std::unique_ptr<CommandPortConnection>> whole;
    bool serving = false;
};

// The running instance: a toolkit descriptor callback for the listening socket (data: the
// CommandPortServer). Accepts the pending connections of peers of this user (other users'
// connections are closed unread) and reads each one's request frame as its bytes come, never
// waiting: a frame not whole within 5 s of the connection, then 10 s of its first byte, is refused.
// Whole requests are applied and answered one at a time in the order they became whole; each
// connection then closes.
void command_port_cb(int fd, void* data);

// The second start, over a connected `link`: sends the request and prints the reply's "model".
// Always 0.
int command_port_client(const CommandLine& line, qoripc::TCP& link);

} // namespace panelscope
