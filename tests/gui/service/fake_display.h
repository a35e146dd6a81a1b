#pragma once

#include "common/net/child_server.h"
#include "support/test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace qortest {

// tests/peers/fake_guisvc.py as a process of its own, for one test: started on an AF_UNIX path in a
// temporary folder or on a TCP address, stopped by its process id when the object goes away. Its
// options and formats are in tests/peers/README.md.
class FakeDisplay {
public:
    // One request as the server recorded it.
    struct Record {
        int link;
        long long id;
        std::string payload;
    };

    // Listens on "<temp>/gui.sock", or on path when one is given; scenario is the text of a
    // scenario file (JSON lines), if any.
    static std::unique_ptr<FakeDisplay> onUnixPath(const std::string& scenario = std::string(),
                                                   const std::string& path = std::string());
    // Listens on ADDR:PORT (port 0: a free one).
    static std::unique_ptr<FakeDisplay> onTcp(const std::string& address = "127.0.0.1:0",
                                              const std::string& scenario = std::string());

    FakeDisplay(const FakeDisplay&) = delete;
    FakeDisplay& operator=(const FakeDisplay&) = delete;
    ~FakeDisplay();

    // Whether the server got ready (within the deadline).
    bool ready() const { return !address_.empty(); }
    // "ADDR:PORT" with the real port, or the socket's path.
    const std::string& address() const { return address_; }
    // The port of a TCP server, else -1.
    int port() const;
    // What the server recorded so far, and a wait for at least n records.
    std::vector<Record> records() const;
    bool waitForRecords(size_t n) const;
    const std::string& recordPath() const { return record_; }
    // The server's standard output and error so far.
    std::string log() const;
    // Stops the server now (SIGTERM, then SIGKILL).
    void stop();

private:
    FakeDisplay() = default;
    bool start(const std::vector<std::string>& endpoint, const std::string& scenario);

    TempDir dir_;
    ChildServer process_;
    std::string address_;
    std::string record_;
    bool tcp_ = false;
};

} // namespace qortest
