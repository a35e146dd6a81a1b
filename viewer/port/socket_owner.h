#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace panelscope {

// Who holds one TCP socket of this machine, asked of the kernel's socket diagnostics
// (NETLINK_SOCK_DIAG, inet_diag) by the socket's exact addresses and ports: one question, one
// answer about that socket, whatever else the socket table holds.

// An IPv4 endpoint: the address as struct in_addr's s_addr holds it, the port in host order.
struct TcpEndpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

// What the kernel tells of a socket: the user of its file, its file's inode and its TCP state
// (netinet/tcp.h numbering: TCP_ESTABLISHED, TCP_LISTEN ...). An inode of 0 means no process
// holds the socket: it was closed (orphaned, or a time-wait remnant) or is not yet accepted, and
// its uid then tells nothing.
struct TcpSocketOwner {
    uint32_t uid = 0;
    uint32_t inode = 0;
    int state = 0;
};

// A lookup's outcome, with the bytes the kernel's answer took (one socket's record, whatever the
// size of the table).
struct TcpOwnerLookup {
    std::optional<TcpSocketOwner> owner; // nothing: no such socket, or the kernel could not be asked
    size_t bytes_read = 0;
};

// The IPv4 endpoint of socket `fd`: its far end when `peer`, else its own; nothing for a socket
// that is not a connected (or bound) IPv4 one.
std::optional<TcpEndpoint> tcp_endpoint_of(int fd, bool peer);

// The socket whose own end is `local` and whose far end is `remote` (0.0.0.0:0 for a listener).
TcpOwnerLookup tcp_socket_owner(const TcpEndpoint& local, const TcpEndpoint& remote);

// The request message of that lookup, with sequence number `seq`.
std::string sock_diag_request(const TcpEndpoint& local, const TcpEndpoint& remote, uint32_t seq);

// Reads the kernel's answer to the request with `seq`: the record of exactly that socket, nothing
// for an error, another socket's record, a foreign message or a short or malformed one.
std::optional<TcpSocketOwner> sock_diag_reply(const std::string& bytes, const TcpEndpoint& local,
                                              const TcpEndpoint& remote, uint32_t seq);

} // namespace panelscope
