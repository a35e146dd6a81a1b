/*
 * Asks the kernel, over a netlink socket, who owns one TCP socket named by its two endpoints.
 * tcp_endpoint_of reads such endpoints from a descriptor; tcp_socket_owner sends the message built
 * by sock_diag_request, waits for the kernel's answer and lets sock_diag_reply check and decode
 * it. The request and reply functions work on plain bytes and touch no descriptor. The sequence
 * number ties an answer to its request, and a failed step leaves the owner empty.
 */
#include "socket_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace panelscope {

namespace {

// One socket's record, with the attributes the kernel adds to it, is far below this.
constexpr size_t kReplyBuffer = 8192;
// The kernel answers while the request is being sent; the wait only keeps a kernel that does not
// from holding the caller.
constexpr int kReplyWaitMs = 1000;
// Messages from anyone but the kernel are skipped, a few at most.
constexpr int kMaxMessages = 4;

// Sent as one block of memory, so the order of the fields matters. The 16-byte header is already a
// multiple of netlink's 4-byte alignment, so the body starts right where the kernel looks for it.
struct Request {
    nlmsghdr header;
    inet_diag_req_v2 body;
};

// An IPv4 address fills just the first word of the kernel's address arrays. Addresses are compared
// in network order as they stand; ports are converted, because TcpEndpoint keeps them in host
// order.
bool sameSocket(const inet_diag_sockid& id, const TcpEndpoint& local, const TcpEndpoint& remote)
{
    return id.idiag_src[0] == local.address && ntohs(id.idiag_sport) == local.port &&
           id.idiag_dst[0] == remote.address && ntohs(id.idiag_dport) == remote.port;
}

// Closes its descriptor at the end of the scope, so each return of tcp_socket_owner releases the
// netlink socket. Copies are deleted because two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<TcpEndpoint> tcp_endpoint_of(int fd, bool peer)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    // The call also succeeds for sockets of other families, such as IPv6, whose longer address is
    // cut to fit sockaddr_in; the family test keeps such bytes from being read as an IPv4
    // endpoint.
    if (rc != 0 || address.sin_family != AF_INET)
        return std::nullopt;
    return TcpEndpoint{address.sin_addr.s_addr, ntohs(address.sin_port)};
}

std::string sock_diag_request(const TcpEndpoint& local, const TcpEndpoint& remote, uint32_t seq)
{
    Request request;
    // Fields not set below must be zero: idiag_ext, for one, then asks for no optional attributes.
    std::memset(&request, 0, sizeof request);
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // no NLM_F_DUMP: the kernel looks the one socket up by its addresses and ports
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = seq;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u; // whatever its state: the caller judges it
    request.body.id.idiag_src[0] = local.address;
    request.body.id.idiag_sport = htons(local.port);
    request.body.id.idiag_dst[0] = remote.address;
    request.body.id.idiag_dport = htons(remote.port);
    // Both words at this value tell the kernel to skip the cookie check; zeros would be compared
    // as a real cookie.
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    return std::string(reinterpret_cast<const char*>(&request), sizeof request);
}

std::optional<TcpSocketOwner> sock_diag_reply(const std::string& bytes, const TcpEndpoint& local,
                                              const TcpEndpoint& remote, uint32_t seq)
{
    size_t at = 0;
    while (bytes.size() - at >= sizeof(nlmsghdr)) {
        nlmsghdr header;
        std::memcpy(&header, bytes.data() + at, sizeof header);
        // A length below the header's would make bodySize wrap, and a length of 0 would keep the
        // loop on the spot. One beyond the remaining bytes would lead the copies past the end.
        if (header.nlmsg_len < NLMSG_HDRLEN || header.nlmsg_len > bytes.size() - at)
            return std::nullopt;
        const size_t bodySize = header.nlmsg_len - NLMSG_HDRLEN;
        if (header.nlmsg_seq == seq) {
            // an error (no such socket) or the end of a dump: no record of ours
            if (header.nlmsg_type == NLMSG_ERROR || header.nlmsg_type == NLMSG_DONE)
                return std::nullopt;
            if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY) {
                if (bodySize < sizeof(inet_diag_msg))
                    return std::nullopt;
                inet_diag_msg record;
                std::memcpy(&record, bytes.data() + at + NLMSG_HDRLEN, sizeof record);
                if (record.idiag_family != AF_INET || !sameSocket(record.id, local, remote))
                    return std::nullopt;
                return TcpSocketOwner{record.idiag_uid, record.idiag_inode, record.idiag_state};
            }
        }
        // Messages start on 4-byte boundaries, so a length of 21 moves on by 24. The last one may
        // come without its padding; the cap keeps at from passing the end, where the subtraction
        // in the loop condition would wrap.
        at += std::min<size_t>(NLMSG_ALIGN(header.nlmsg_len), bytes.size() - at);
    }
    return std::nullopt;
}

TcpOwnerLookup tcp_socket_owner(const TcpEndpoint& local, const TcpEndpoint& remote)
{
    TcpOwnerLookup out;
    const Descriptor socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (socket.get() < 0)
        return out;
    constexpr uint32_t kSeq = 1;
    const std::string request = sock_diag_request(local, remote, kSeq);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK; // port 0: the kernel
    if (::sendto(socket.get(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(request.size()))
        return out;
    char buffer[kReplyBuffer];
    // Just received messages count: an interrupted poll or recvfrom comes round again without
    // using up a turn, and with a fresh full wait.
    for (int message = 0; message < kMaxMessages;) {
        pollfd ready{socket.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, kReplyWaitMs);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return out;
        sockaddr_nl from{};
        socklen_t fromSize = sizeof from;
        // With MSG_TRUNC the result is the datagram's full length even when the buffer holds less,
        // which is what lets the size test below notice a cut record.
        const ssize_t got = ::recvfrom(socket.get(), buffer, sizeof buffer, MSG_TRUNC,
                                       reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return out;
        ++message;
        out.bytes_read += static_cast<size_t>(got);
        if (from.nl_pid != 0)
            continue; // not the kernel's
        // a cut record is no record
        if (static_cast<size_t>(got) > sizeof buffer)
            return out;
        out.owner = sock_diag_reply(std::string(buffer, static_cast<size_t>(got)), local, remote, kSeq);
        return out;
    }
    return out;
}

} // namespace panelscope
