#pragma once

#include "peers/fake_peer.h"

#include <memory>
#include <string>
#include <vector>

namespace qoripc {
class TCP;
}

namespace qortest {

// tests/peers/fake_guisvc.py as a process of its own, for one test (see FakePeer).
class FakeDisplay : public FakePeer {
public:
    // Listens on "<temp>/gui.sock", or on path when one is given; scenario is the text of a
    // scenario file (JSON lines), if any.
    static std::unique_ptr<FakeDisplay> onUnixPath(const std::string& scenario = std::string(),
                                                   const std::string& path = std::string());
    // Listens on ADDR:PORT (port 0: a free one).
    static std::unique_ptr<FakeDisplay> onTcp(const std::string& address = "127.0.0.1:0",
                                              const std::string& scenario = std::string());

    // Listens on a loopback address of its own, 127.x.y.z:port, so that tests running at once never
    // meet (a few addresses are tried); host receives the address. Null when none got ready.
    static std::unique_ptr<FakeDisplay> onOwnLoopback(int port, const std::string& scenario,
                                                      std::string& host);
    // A loopback address 127.x.y.z, x, y and z random.
    static std::string ownLoopbackHost();

private:
    FakeDisplay() = default;
};

// A TCP listener at host:port whose queue is full: a connection to it is neither accepted nor
// refused, so a connect ends only at its own time bound. ready() is false when it could not be set
// up (or a probe connection still got through).
class UnansweredListener {
public:
    UnansweredListener(const std::string& host, int port);
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;
    ~UnansweredListener();

    bool ready() const { return ready_; }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = -1;
    bool ready_ = false;
    std::vector<std::unique_ptr<qoripc::TCP>> fillers_;
};

} // namespace qortest
