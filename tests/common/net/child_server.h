#pragma once

#include "support/test_support.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace qortest {

// A free TCP port on 127.0.0.1 at the time of the call.
int freeLoopbackPort();

// True when a TCP connection to 127.0.0.1:port succeeds.
bool acceptsConnections(int port);

// A server program run as a child of the test: started on loopback, stopped (and reaped)
// when the object goes away.
class ChildServer {
public:
    ChildServer() = default;
    ChildServer(const ChildServer&) = delete;
    ChildServer& operator=(const ChildServer&) = delete;
    ~ChildServer() { stop(); }

    // Starts the program with its output in logPath; false when it cannot run.
    bool start(const std::vector<std::string>& argv, const std::string& logPath);
    // Waits for the program itself to listen on 127.0.0.1:port; false when it exited or the
    // deadline passed.
    bool waitListening(int port, int deadlineMs = 30000);
    bool running();
    // How the program ended, once running() saw it end: its exit status, or 128 + the signal that
    // ended it; -1 before.
    int exitStatus() const { return status_; }
    // Ends the program: SIGTERM, then SIGKILL when it does not end within the deadline.
    void stop();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace qortest
