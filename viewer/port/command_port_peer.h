#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace panelscope {

// The user of the other end of a loopback TCP connection, read from the kernel's socket table
// (/proc/net/tcp): the command port serves only peers that run as the viewer's own user.

// An IPv4 endpoint: the address as struct in_addr's s_addr holds it, the port in host order.
struct TcpEndpoint {
    uint32_t address = 0;
    uint16_t port = 0;
};

// The uid of the socket whose local end is `peer` and whose remote end is `local` in a text laid
// out as /proc/net/tcp; nothing when no line matches.
std::optional<uint32_t> peer_uid_from_tcp_table(const std::string& table, const TcpEndpoint& peer,
                                                const TcpEndpoint& local);

// The same read from /proc/net/tcp.
std::optional<uint32_t> peer_uid(const TcpEndpoint& peer, const TcpEndpoint& local);

} // namespace panelscope
