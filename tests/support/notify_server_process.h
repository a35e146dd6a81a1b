#pragma once

#include "ipc/ipc.h"
#include "ipc/json.h"
#include "support/test_support.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qortest {

// The longest a test waits for a peer to reach a state.
constexpr auto kPeerDeadline = std::chrono::seconds(20);

// Polls `done` until it holds; false at kPeerDeadline.
bool waitUntil(const std::function<bool()>& done);

// tests/ipc/notify_server.py in a process of its own, driven over its control port; the process
// ends with the object.
class NotifyServerProcess {
public:
    NotifyServerProcess() = default;
    ~NotifyServerProcess();
    NotifyServerProcess(const NotifyServerProcess&) = delete;
    NotifyServerProcess& operator=(const NotifyServerProcess&) = delete;

    // Starts the server and connects to its control port; port is its notification port.
    bool start();
    // One control command and its reply (null when the server did not answer).
    qoripc::JSObject call(const std::string& command);
    // A command without arguments ("clear", "stop", "start"); whether it answered "ok".
    bool command(const std::string& name);
    // Sends text to the newest client, waiting for the server to have accepted one.
    bool send(const std::string& text);
    // The texts clients sent since the last clear, in arrival order.
    std::vector<std::string> texts();
    // Waits until the texts satisfy the predicate; false at the deadline.
    bool waitTexts(const std::function<bool(const std::vector<std::string>&)>& done);
    bool waitTextCount(std::size_t n);

    int port = 0;

private:
    TempDir dir_;
    std::thread runner_;
    std::mutex mutex_;
    qoripc::TCP control_;
};

} // namespace qortest
