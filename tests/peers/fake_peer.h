#pragma once

#include "common/net/child_server.h"
#include "support/test_support.h"

#include <string>
#include <vector>

namespace qortest {

// A test peer of tests/peers (fake_guisvc.py, fake_lpd.py) as a process of its own, for one test:
// started on an AF_UNIX path in a temporary folder or on a TCP address, stopped by its process id
// when the object goes away. The peers' options and formats are in tests/peers/README.md.
class FakePeer {
public:
    // One request as the peer recorded it.
    struct Record {
        int link;
        long long id;
        std::string payload;
    };

    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;
    ~FakePeer();

    // Whether the peer got ready (within the deadline).
    bool ready() const { return !address_.empty(); }
    // "ADDR:PORT" with the real port, or the socket's path.
    const std::string& address() const { return address_; }
    // The port of a TCP peer, else -1.
    int port() const;
    // The peer's temporary folder (record, scenario, log).
    const std::string& dir() const { return dir_.path(); }
    // What the peer recorded so far, how many records that is, and a wait for at least n records.
    // The count and the wait read the record's lines without parsing them: a test that floods the
    // peer counts often, and parsing megabytes of records each time held it for minutes.
    std::vector<Record> records() const;
    size_t recordCount() const;
    bool waitForRecords(size_t n) const;
    const std::string& recordPath() const { return record_; }
    // The peer's standard output and error so far.
    std::string log() const;
    // Stops the peer now (SIGTERM, then SIGKILL).
    void stop();

protected:
    FakePeer() = default;
    // Starts tests/peers/<script> on "<temp>/<socketName>" (an absolute socketName as it is), or on
    // tcpAddress when that is not empty,
    // with the scenario (JSON lines, if any) in which "@DIR@" stands for the temporary folder, and
    // further options of the peer.
    bool start(const std::string& script, const std::string& socketName, const std::string& tcpAddress,
               const std::string& scenario, const std::vector<std::string>& options = {});

private:
    TempDir dir_;
    ChildServer process_;
    std::string address_;
    std::string record_;
    bool tcp_ = false;
};

} // namespace qortest
