/*
 * Sets up the two local servers for the request tests: an nginx configured through its base class,
 * and a Python peer started as a child process on a free loopback port. The peer's url() is only
 * useful after start() has returned true, since that is where the port is chosen.
 */
#include "xhr_servers.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qortest {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

} // namespace

XhrNginx::XhrNginx()
    : NginxServer({"$server_port \"$request\" $status \"$http_authorization\" \"$http_x_qor_app_id\"",
                   "    location = /created { return 201 \"made\"; }\n"
                   "    location = /fail { add_header X-Reason broken always; return 500 \"oops\"; }\n"
                   "    location = /whoami { return 200 \"$server_port|$http_authorization|"
                   "$http_x_qor_app_id|$http_x_qor_serial_number\"; }\n"
                   "    location = /cross { return 301 http://127.0.0.1:PORT2/whoami; }\n"
                   "    location = /same { return 301 /whoami; }\n"
                   "    location = /loop { return 301 /loop; }\n",
                   "hello.txt", "hello\n"})
{
}

bool XhrPeer::start(std::string& why)
{
    // Checked first, so that a missing module gives a clear reason instead of three failed starts.
    if (runCommand(std::string(kPython) + " -c 'import h11'").status != 0) {
        why = "python3-h11 is not installed";
        return false;
    }
    // Another process can take the free port before the peer binds it, so each attempt picks a new
    // one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = freeLoopbackPort();
        if (child_.start({kPython, sourcePath("tests/script/xhr_peer.py"), std::to_string(port_)},
                         dir_.path() + "/out.log") &&
            child_.waitListening(port_))
            return true;
        child_.stop();
    }
    why = "xhr_peer.py did not start: " + readFile(dir_.path() + "/out.log");
    return false;
}

std::string XhrPeer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

} // namespace qortest
