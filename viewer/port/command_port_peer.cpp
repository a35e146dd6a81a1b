/*
 * Decides which user stands at the other end of a loopback TCP connection. Both entry points read
 * the two endpoints of a descriptor, swap them so that the far socket is looked up from its own
 * side, and pass the kernel's record to a verdict function that does no I/O itself. Nothing is
 * kept between calls, and an endpoint that cannot be read comes out as Unknown.
 */
#include "command_port_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace panelscope {

PeerVerdict owner_verdict(const std::optional<TcpSocketOwner>& owner, uint32_t uid)
{
    if (!owner)
        return PeerVerdict::Unknown;
    // a socket without a file has no user: its uid field says root, or whoever it once was
    if (owner->inode == 0)
        return PeerVerdict::Unheld;
    return owner->uid == uid ? PeerVerdict::Ours : PeerVerdict::OtherUser;
}

PeerVerdict listener_verdict(const std::optional<TcpSocketOwner>& far,
                             const std::optional<TcpSocketOwner>& listener, uint32_t uid)
{
    // A far record with inode 0 is set aside here rather than judged Unheld, because the listener
    // can still answer for it.
    if (far && far->inode != 0)
        return owner_verdict(far, uid);
    // not accepted yet: the connection waits in the queue of the socket listening at its address
    if (!listener || listener->state != TCP_LISTEN)
        return PeerVerdict::Unknown;
    return owner_verdict(listener, uid);
}

PeerVerdict command_port_peer(int fd)
{
    const std::optional<TcpEndpoint> peer = tcp_endpoint_of(fd, true);
    const std::optional<TcpEndpoint> local = tcp_endpoint_of(fd, false);
    if (!peer || !local)
        return PeerVerdict::Unknown;
    // The peer's endpoint goes first, as it is the far socket's own end. The other order would
    // look up the socket behind fd and judge this process itself.
    return owner_verdict(tcp_socket_owner(*peer, *local).owner, ::getuid());
}

PeerVerdict command_port_listener(int fd)
{
    const std::optional<TcpEndpoint> server = tcp_endpoint_of(fd, true);
    const std::optional<TcpEndpoint> local = tcp_endpoint_of(fd, false);
    if (!server || !local)
        return PeerVerdict::Unknown;
    const std::optional<TcpSocketOwner> far = tcp_socket_owner(*server, *local).owner;
    std::optional<TcpSocketOwner> listener;
    if (!far || far->inode == 0)
        listener = tcp_socket_owner(*server, TcpEndpoint{}).owner;
    return listener_verdict(far, listener, ::getuid());
}

const char* peer_verdict_text(PeerVerdict verdict)
{
    switch (verdict) {
    case PeerVerdict::Ours:
        return "of this user";
    case PeerVerdict::OtherUser:
        return "of another user";
    case PeerVerdict::Unheld:
        return "that no process holds";
    case PeerVerdict::Unknown:
        break;
    }
    return "whose owner cannot be read";
}

} // namespace panelscope
