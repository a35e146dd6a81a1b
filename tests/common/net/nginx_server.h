#pragma once

#include "child_server.h"
#include "support/test_support.h"

#include <string>

namespace qortest {

// nginx on two loopback ports with a test configuration: static files under www/, 301
// chains, a redirect loop, 204, a chunked answer, and an access log that names the
// connection of every request with the headers the tests look for.
class NginxServer {
public:
    // Starts nginx; false (with the reason in `why`) when it is missing or does not come up.
    bool start(std::string& why);
    // Writes a file below the served root.
    void addFile(const std::string& name, const std::string& content) const;
    std::string url(const std::string& path, bool second = false) const;
    int port(bool second = false) const { return second ? port2_ : port1_; }
    // Lines of the access log: "<connection> <request number> <port> "<request line>" <status>
    // <authorization> <x-qor-app-id>".
    std::string accessLog() const;

private:
    bool tryStart();

    TempDir dir_;
    ChildServer child_;
    int port1_ = -1;
    int port2_ = -1;
};

} // namespace qortest
