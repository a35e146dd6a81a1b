#pragma once

#include "common/net/child_server.h"
#include "common/net/nginx_server.h"
#include "support/test_support.h"

#include <string>

namespace qortest {

// nginx on two loopback ports with the answers the request object's tests need: 201, 500 with
// a header of its own, files (one with a blank in its name), a redirect to the other port and
// one on the same port, a redirect loop, and an echo of the identification and authorization
// headers. The access log holds one line per request: "<port> "<request line>" <status>
// "<authorization>" "<x-qor-app-id>"".
class XhrNginx : public NginxServer {
public:
    XhrNginx();
};

// xhr_peer.py, the h11 server for crafted answers (echo, a lone header, silence).
class XhrPeer {
public:
    bool start(std::string& why);
    std::string url(const std::string& path) const;

private:
    TempDir dir_;
    ChildServer child_;
    int port_ = -1;
};

} // namespace qortest
