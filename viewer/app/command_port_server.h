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

    // Starts and stops watching the listening socket (command_port_cb).
    void start();
    void stop();

    Viewer& viewer;
    qoripc::TCP& listener;
    std::vector<std::unique_ptr<CommandPortConnection>> arriving;
    std::deque<std::unique_ptr<CommandPortConnection>> whole;
    bool serving = false;
    bool watching = false; // the listening socket is watched
    bool paused = false;   // not watched while no connection held may make room for another
};

// The running instance: a toolkit descriptor callback for the listening socket (data: the
// CommandPortServer). Accepts up to 16 pending connections of peers of this user (a connection
// of another user, or one that no process holds any more, is closed unread) and reads each one's
// request frame as its bytes come, never waiting: a frame not whole within 5 s of the connection,
// then 10 s of its first byte, is refused. At most 64 connections are held; at the bound a newcomer
// takes the place of the one that has held an unfinished request longest, once that one has had a
// second to write: a whole request is never dropped, nor one that has only just connected. While
// none may go, newcomers wait in the listening queue. Whole requests are applied and answered one
// at a time in the order they became whole; each connection then closes.
void command_port_cb(int fd, void* data);

// The second start, over a connected `link`: sends the request and prints the reply's "model".
// Always 0.
int command_port_client(const CommandLine& line, qoripc::TCP& link);

// The second start: whether what listens at the far end of the connected `link` is a process of
// this user (else nothing is sent, and no instance of this user counts as running).
bool command_port_is_ours(qoripc::TCP& link);

} // namespace panelscope
