#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace qortest {

// A TCP socket bound to a free port of 127.0.0.1, closed when the object goes away; port() is -1
// when it could not be set up. With a backlog it listens (0: the smallest queue); with
// kNotListening a connection to it is refused at once. Header only, for the suites that serve or
// refuse connections themselves.
class LoopbackSocket {
public:
    static constexpr int kNotListening = -1;

    explicit LoopbackSocket(int backlog, int socketFlags = 0)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | socketFlags, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            (backlog == kNotListening || ::listen(fd_, backlog) == 0) &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
            port_ = ntohs(addr.sin_port);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket() { close(); }

    int fd() const { return fd_; }
    int port() const { return port_; }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Closes the socket before the object goes away: the port is free again.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
    int port_ = -1;
};

} // namespace qortest
