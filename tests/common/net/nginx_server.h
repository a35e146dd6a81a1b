#pragma once

#include "child_server.h"
#include "support/test_support.h"

#include <string>
#include <utility>

namespace qortest {

// What a test's nginx serves besides the files under www/. In both texts "@" stands for the
// server's folder, PORT1 and PORT2 for its two ports.
struct NginxSite {
    std::string logFormat; // the access log's format
    std::string locations; // the server block's location lines
    std::string firstFile; // a file written below the served root before the start
    std::string firstContent;
};

// nginx on two loopback ports. By default with the HTTP client's configuration: static files
// under www/, 301 chains, a redirect loop, 204, a chunked answer, and an access log that names
// the connection of every request with the headers the tests look for.
class NginxServer {
public:
    NginxServer();
    explicit NginxServer(NginxSite site) : site_(std::move(site)) {}

    // Starts nginx; false (with the reason in `why`) when it is missing or does not come up.
    bool start(std::string& why);
    // Writes a file below the served root.
    void addFile(const std::string& name, const std::string& content) const;
    std::string url(const std::string& path, bool second = false) const;
    int port(bool second = false) const { return second ? port2_ : port1_; }
    // Lines of the access log, one per request in the site's format; by default
    // "<connection> <request number> <port> "<request line>" <status> <authorization> <x-qor-app-id>".
    std::string accessLog() const;

private:
    bool tryStart();

    NginxSite site_;
    TempDir dir_;
    ChildServer child_;
    int port1_ = -1;
    int port2_ = -1;
};

} // namespace qortest
