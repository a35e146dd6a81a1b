#pragma once

#include "socket_owner.h"

#include <cstdint>
#include <optional>

namespace panelscope {

// Whom the command port talks to: processes of the viewer's own user, at either end. The owner of
// the far end of a loopback connection is asked of the kernel (socket_owner.h); a socket that no
// process holds, or whose owner cannot be had, counts for no user.

enum class PeerVerdict {
    Ours,      // a process of this user holds the far end
    OtherUser, // a process of another user holds it
    Unheld,    // no process holds it: closed before it was taken (orphaned), or a remnant
    Unknown,   // the kernel could not be asked, or knows no such socket
};

// The verdict on a socket's record for user `uid`.
PeerVerdict owner_verdict(const std::optional<TcpSocketOwner>& owner, uint32_t uid);

// The second start's verdict for user `uid`: on the far end of its connection (the socket the
// listening process accepted) when a process holds it, else on the listening socket, which must
// listen.
PeerVerdict listener_verdict(const std::optional<TcpSocketOwner>& far,
                             const std::optional<TcpSocketOwner>& listener, uint32_t uid);

// The running instance: who holds the client's end of the accepted connection `fd`.
PeerVerdict command_port_peer(int fd);

// The second start: who listens at the far end of its connected `fd`.
PeerVerdict command_port_listener(int fd);

// The words that follow "a connection" in the log: "of another user", "that no process holds" ...
const char* peer_verdict_text(PeerVerdict verdict);

} // namespace panelscope
