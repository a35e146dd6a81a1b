#pragma once

#include "peers/fake_peer.h"

#include <memory>
#include <string>

namespace qortest {

// tests/peers/fake_lpd.py as a process of its own, for one test (see FakePeer).
class FakePrinter : public FakePeer {
public:
    // Listens on "<temp>/lpd.sock"; scenario is the text of a scenario file (JSON lines), if any,
    // in which "@DIR@" stands for the server's temporary folder (for "wait_for" gates).
    static std::unique_ptr<FakePrinter> onUnixPath(const std::string& scenario = std::string());
    // Listens on "<temp>/lpd.sock" and renders every print job with the program prtrender into a
    // bitmap beside the record (the record's "pbm" member).
    static std::unique_ptr<FakePrinter> rendering(const std::string& prtrender);
    // Listens on ADDR:PORT (port 0: a free one).
    static std::unique_ptr<FakePrinter> onTcp(const std::string& address = "127.0.0.1:0",
                                              const std::string& scenario = std::string());

    // The value of LPD that leads to this server: "ADDR:N" with N = port - 5950, or the path.
    std::string lpd() const;
    // Lets a "wait_for" step on "@DIR@/<name>" go on.
    void openGate(const std::string& name) const;

private:
    FakePrinter() = default;
};

} // namespace qortest
