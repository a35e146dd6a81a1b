// The owner of one loopback connection, as the viewer's command port asks it for every connection
// it accepts, with N rows in TIME_WAIT in the socket table beside it: asked of the kernel's socket
// diagnostics for that one socket (tcp_socket_owner), and the former way as its peer: the whole
// table read from /proc/net/tcp and the connection's line found in it (a lower bound of that way,
// which also split every line into fields). The rows are made in a network namespace of their own
// when one may be had (as root), else in the machine's, where they stay a minute.
#include "viewer/port/socket_owner.h"

#include "common/fs/read_file.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace panelscope;

namespace {

constexpr size_t kMaxTable = 64 * 1024 * 1024;

// The endpoint of a socket the benchmark made itself, which always has one.
TcpEndpoint endpointOf(int fd, bool peer)
{
    return tcp_endpoint_of(fd, peer).value_or(TcpEndpoint{});
}

int connectTo(const TcpEndpoint& to)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = to.address;
    address.sin_port = htons(to.port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket table: a listener, one live connection of it, and at least `rows` rows in TIME_WAIT
// (connections that their client closed first). Each table is made in a network namespace of its
// own where one can be had, so that a smaller table can follow a larger one.
struct Table {
    explicit Table(size_t rows)
    {
        if (::unshare(CLONE_NEWNET) == 0) {
            const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            ifreq loopback{};
            std::strncpy(loopback.ifr_name, "lo", IFNAMSIZ - 1);
            ::ioctl(control, SIOCGIFFLAGS, &loopback);
            loopback.ifr_flags = static_cast<short>(loopback.ifr_flags | IFF_UP);
            isolated = ::ioctl(control, SIOCSIFFLAGS, &loopback) == 0;
            ::close(control);
        }
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 64);
        client = connectTo(endpointOf(listener, false));
        server = ::accept(listener, nullptr, nullptr);
        for (size_t i = 0; i < rows; ++i) {
            const int c = connectTo(endpointOf(listener, false));
            if (c < 0)
                break;
            const int s = ::accept(listener, nullptr, nullptr);
            ::close(c);
            ::close(s);
        }
        std::string text;
        qorhtml::readWholeFile("/proc/net/tcp", text, kMaxTable);
        lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) - 1;
    }
    ~Table()
    {
        for (int fd : {client, server, listener})
            ::close(fd);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    bool isolated = false;
    int listener = -1;
    int client = -1;
    int server = -1;
    size_t lines = 0;
};

Table& table(benchmark::State& state)
{
    static std::unique_ptr<Table> current;
    static int64_t rows = -1;
    if (!current || rows != state.range(0)) {
        current.reset();
        rows = state.range(0);
        current = std::make_unique<Table>(static_cast<size_t>(rows));
    }
    state.counters["rows"] = static_cast<double>(current->lines);
    if (!current->isolated)
        state.SetLabel("in the machine's own table");
    return *current;
}

void BM_OwnerLookup(benchmark::State& state)
{
    Table& t = table(state);
    const TcpEndpoint peer = endpointOf(t.server, true);
    const TcpEndpoint local = endpointOf(t.server, false);
    size_t bytes = 0;
    for (auto _ : state) {
        const TcpOwnerLookup lookup = tcp_socket_owner(peer, local);
        if (!lookup.owner || lookup.owner->inode == 0)
            state.SkipWithError("the connection's owner was not found");
        bytes = lookup.bytes_read;
    }
    state.counters["bytes_read"] = static_cast<double>(bytes);
}

void BM_SocketTableRead(benchmark::State& state)
{
    Table& t = table(state);
    const TcpEndpoint peer = endpointOf(t.server, true);
    const TcpEndpoint local = endpointOf(t.server, false);
    char line[32];
    std::snprintf(line, sizeof line, "%08X:%04X %08X:%04X", peer.address, peer.port, local.address,
                  local.port);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        if (!qorhtml::readWholeFile("/proc/net/tcp", text, kMaxTable) || text.find(line) == std::string::npos)
            state.SkipWithError("the connection's line was not found");
        bytes = text.size();
    }
    state.counters["bytes_read"] = static_cast<double>(bytes);
}
// Both ways at each table size, in that order.
const int kRegistered = [] {
    for (int rows : {0, 1000, 14000}) {
        benchmark::RegisterBenchmark("BM_OwnerLookup", BM_OwnerLookup)
            ->Arg(rows)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_SocketTableRead", BM_SocketTableRead)
            ->Arg(rows)
            ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}();

} // namespace
