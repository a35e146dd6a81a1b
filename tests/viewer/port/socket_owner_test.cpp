#include "viewer/port/socket_owner.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace panelscope;

namespace {

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// A message as the kernel writes it: header (with the length of what follows) and body.
std::string message(uint16_t type, uint32_t seq, const void* body, size_t size)
{
    nlmsghdr header{};
    header.nlmsg_len = static_cast<uint32_t>(NLMSG_LENGTH(size));
    header.nlmsg_type = type;
    header.nlmsg_seq = seq;
    std::string out(reinterpret_cast<const char*>(&header), sizeof header);
    out.append(static_cast<const char*>(body), size);
    out.resize(NLMSG_ALIGN(out.size()), '\0');
    return out;
}

// The record of one IPv4 socket.
std::string record(uint32_t seq, const TcpEndpoint& local, const TcpEndpoint& remote, uint32_t uid,
                   uint32_t inode, uint8_t state, uint8_t family = AF_INET)
{
    inet_diag_msg body{};
    body.idiag_family = family;
    body.idiag_state = state;
    body.id.idiag_src[0] = local.address;
    body.id.idiag_sport = htons(local.port);
    body.id.idiag_dst[0] = remote.address;
    body.id.idiag_dport = htons(remote.port);
    body.idiag_uid = uid;
    body.idiag_inode = inode;
    return message(SOCK_DIAG_BY_FAMILY, seq, &body, sizeof body);
}

std::string error(uint32_t seq, int code)
{
    nlmsgerr body{};
    body.error = -code;
    return message(NLMSG_ERROR, seq, &body, sizeof body);
}

// A bound and listening loopback socket, or a connection to one; closed with the object.
struct Socket {
    Socket() : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit Socket(int f) : fd(f) {}
    ~Socket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    TcpEndpoint local() const { return endpoint(false); }
    TcpEndpoint remote() const { return endpoint(true); }
    TcpEndpoint endpoint(bool peer) const { return tcp_endpoint_of(fd, peer).value_or(TcpEndpoint{}); }
    int fd;
};

bool listenOnLoopback(const Socket& listener)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = kLoopback;
    return ::bind(listener.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           ::listen(listener.fd, 16) == 0;
}

bool connectTo(const Socket& client, const TcpEndpoint& to)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = to.address;
    address.sin_port = htons(to.port);
    return ::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A connection to the listener that the client closes first: the client's end stays behind in
// TIME_WAIT; its endpoint, or nothing when it could not be made.
std::optional<TcpEndpoint> leaveTimeWait(const Socket& listener)
{
    std::optional<TcpEndpoint> left;
    Socket client;
    if (!connectTo(client, listener.local()))
        return left;
    Socket server(::accept(listener.fd, nullptr, nullptr));
    left = client.local();
    ::close(client.fd);
    client.fd = -1;
    return left;
}

} // namespace

// The request names the one socket by its addresses and ports, in network order, and asks for no
// dump; the answer is read for that socket only.
TEST(SocketOwner, RequestAndAnswer)
{
    const TcpEndpoint local{kLoopback, 40000};
    const TcpEndpoint remote{kLoopback, 5898};
    const std::string request = sock_diag_request(local, remote, 7);
    ASSERT_EQ(request.size(), sizeof(nlmsghdr) + sizeof(inet_diag_req_v2));
    nlmsghdr header;
    inet_diag_req_v2 body;
    std::memcpy(&header, request.data(), sizeof header);
    std::memcpy(&body, request.data() + sizeof header, sizeof body);
    EXPECT_EQ(header.nlmsg_len, request.size());
    EXPECT_EQ(header.nlmsg_type, SOCK_DIAG_BY_FAMILY);
    EXPECT_EQ(header.nlmsg_flags, NLM_F_REQUEST); // not NLM_F_DUMP: the whole table is never read
    EXPECT_EQ(header.nlmsg_seq, 7u);
    EXPECT_EQ(body.sdiag_family, AF_INET);
    EXPECT_EQ(body.sdiag_protocol, IPPROTO_TCP);
    EXPECT_EQ(body.id.idiag_src[0], kLoopback);
    EXPECT_EQ(body.id.idiag_sport, htons(40000));
    EXPECT_EQ(body.id.idiag_dst[0], kLoopback);
    EXPECT_EQ(body.id.idiag_dport, htons(5898));

    const TcpEndpoint elsewhere{kLoopback, 40001};
    const std::string ours = record(7, local, remote, 1000, 4242, TCP_ESTABLISHED);
    struct Case {
        std::string answer;
        std::optional<uint32_t> uid; // with inode 4242 when present
    };
    const Case cases[] = {
        {ours, 1000},
        {ours + error(7, ENOENT), 1000},
        {record(6, local, remote, 5, 4242, TCP_ESTABLISHED) + ours, 1000}, // an older question's answer
        {error(7, ENOENT), std::nullopt},                                  // no such socket
        {record(7, elsewhere, remote, 1000, 4242, TCP_ESTABLISHED), std::nullopt},
        {record(7, local, remote, 1000, 4242, TCP_ESTABLISHED, AF_INET6), std::nullopt},
        {ours.substr(0, ours.size() - 4), std::nullopt}, // cut short
        {ours.substr(0, 10), std::nullopt},
        {"", std::nullopt},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const std::optional<TcpSocketOwner> owner = sock_diag_reply(cases[i].answer, local, remote, 7);
        ASSERT_EQ(owner.has_value(), cases[i].uid.has_value()) << "case " << i;
        if (owner) {
            EXPECT_EQ(owner->uid, *cases[i].uid) << "case " << i;
            EXPECT_EQ(owner->inode, 4242u) << "case " << i;
            EXPECT_EQ(owner->state, TCP_ESTABLISHED) << "case " << i;
        }
    }
    // a length field that claims more than there is, or less than a header
    std::string lying = ours;
    const uint32_t huge = 1u << 30;
    std::memcpy(&lying[0], &huge, sizeof huge);
    EXPECT_EQ(sock_diag_reply(lying, local, remote, 7), std::nullopt);
    const uint32_t tiny = 3;
    std::memcpy(&lying[0], &tiny, sizeof tiny);
    EXPECT_EQ(sock_diag_reply(lying, local, remote, 7), std::nullopt);
}

// The kernel's answers about sockets of this process: both ends of a connection, the listener,
// a closed client's remnant and a socket that is not there.
TEST(SocketOwner, SocketsOfThisProcess)
{
    Socket listener;
    ASSERT_TRUE(listenOnLoopback(listener));
    const std::optional<TcpEndpoint> remnant = leaveTimeWait(listener);
    ASSERT_TRUE(remnant);
    Socket client;
    ASSERT_TRUE(connectTo(client, listener.local()));
    Socket server(::accept(listener.fd, nullptr, nullptr));
    ASSERT_GE(server.fd, 0);

    struct Case {
        const char* name;
        TcpEndpoint local;
        TcpEndpoint remote;
        bool held; // a process holds it: this one
        std::vector<int> states;
    };
    const Case cases[] = {
        {"the client's end", client.local(), client.remote(), true, {TCP_ESTABLISHED}},
        {"the accepted end", server.local(), server.remote(), true, {TCP_ESTABLISHED}},
        {"the listener", listener.local(), TcpEndpoint{}, true, {TCP_LISTEN}},
        // TIME_WAIT once the server's end has closed too (FIN_WAIT2 until the kernel has seen that)
        {"a closed client", *remnant, listener.local(), false, {TCP_TIME_WAIT, TCP_FIN_WAIT2}},
    };
    for (const Case& c : cases) {
        const TcpOwnerLookup lookup = tcp_socket_owner(c.local, c.remote);
        ASSERT_TRUE(lookup.owner) << c.name;
        EXPECT_NE(std::find(c.states.begin(), c.states.end(), lookup.owner->state), c.states.end())
            << c.name << ": state " << lookup.owner->state;
        EXPECT_EQ(lookup.owner->inode != 0, c.held) << c.name;
        if (c.held)
            EXPECT_EQ(lookup.owner->uid, ::getuid()) << c.name;
    }
    EXPECT_EQ(tcp_socket_owner(TcpEndpoint{kLoopback, 1}, client.local()).owner, std::nullopt);
}

// In a network namespace of its own, with thousands of TIME_WAIT rows in the socket table: the
// lookup of one connection still reads one answer, as large as with an empty table, and names the
// right owner. (What it costs in time is measured by bench_socket_owner.)
TEST(SocketOwner, OneAnswerWhateverTheTableHolds)
{
    constexpr int kRows = 5000;
    struct Outcome {
        std::string skip;
        std::optional<TcpSocketOwner> owner;
        size_t emptyTableBytes = 0;
        size_t fullTableBytes = 0;
        size_t tableFileBytes = 0;
        int rows = 0;
        std::optional<TcpSocketOwner> remnant;
    } outcome;
    // the namespace is the thread's: it goes with the thread, and the rest of the program keeps the
    // machine's
    std::thread inside([&outcome] {
        if (::unshare(CLONE_NEWNET) != 0) {
            outcome.skip = std::string("no network namespace of its own (unshare: ") + std::strerror(errno) +
                           "; it takes root)";
            return;
        }
        const Socket control(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        ifreq loopback{};
        std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
        if (::ioctl(control.fd, SIOCGIFFLAGS, &loopback) != 0)
            return;
        loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
        if (::ioctl(control.fd, SIOCSIFFLAGS, &loopback) != 0)
            return;
        Socket listener;
        if (!listenOnLoopback(listener))
            return;
        Socket client;
        if (!connectTo(client, listener.local()))
            return;
        const Socket server(::accept(listener.fd, nullptr, nullptr));
        // the viewer's question: who holds the client's end of the connection it accepted
        outcome.emptyTableBytes = tcp_socket_owner(server.remote(), server.local()).bytes_read;
        std::optional<TcpEndpoint> remnant;
        for (int i = 0; i < kRows; ++i) {
            remnant = leaveTimeWait(listener);
            if (!remnant)
                return;
            ++outcome.rows;
        }
        std::ifstream table("/proc/thread-self/net/tcp", std::ios::binary);
        outcome.tableFileBytes = std::string(std::istreambuf_iterator<char>(table), {}).size();
        const TcpOwnerLookup lookup = tcp_socket_owner(server.remote(), server.local());
        outcome.owner = lookup.owner;
        outcome.fullTableBytes = lookup.bytes_read;
        outcome.remnant = tcp_socket_owner(*remnant, listener.local()).owner;
    });
    inside.join();
    if (!outcome.skip.empty())
        GTEST_SKIP() << outcome.skip;
    ASSERT_EQ(outcome.rows, kRows);
    // the table the lookup did not read: a line of some 150 bytes per row
    EXPECT_GT(outcome.tableFileBytes, static_cast<size_t>(kRows) * 100);
    ASSERT_TRUE(outcome.owner);
    EXPECT_EQ(outcome.owner->uid, ::getuid());
    EXPECT_NE(outcome.owner->inode, 0u);
    EXPECT_EQ(outcome.owner->state, TCP_ESTABLISHED);
    EXPECT_GT(outcome.emptyTableBytes, 0u);
    EXPECT_EQ(outcome.fullTableBytes, outcome.emptyTableBytes);
    ASSERT_TRUE(outcome.remnant);
    EXPECT_TRUE(outcome.remnant->state == TCP_TIME_WAIT || outcome.remnant->state == TCP_FIN_WAIT2)
        << outcome.remnant->state;
    EXPECT_EQ(outcome.remnant->inode, 0u);
}
