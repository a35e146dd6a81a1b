// Request/reply round trips of one frame over the library's channels, beside the
// same byte counts bounced over plain loopback sockets (the floor to compare with).
#include "ipc/ipc.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Measures echo round trips between a client on the benchmark thread and a server on a second
// thread, over TCP and Unix sockets. Each BM_ function sets up a listener, then hands over to
// roundTrips for the library's channels or rawRoundTrips for bare sockets. Both end the connection
// before they join the server, whose echo loop stops only when a read or write fails.
constexpr unsigned kType = qoripc::kTypeGui;
// Added to the payload in the raw runs: an argument of 64 moves 76 bytes each way.
constexpr int kHeader = 12;

// The process id keeps two runs at the same time off each other's socket file.
std::string pipePath()
{
    return "/tmp/qor-bench-ipc-" + std::to_string(::getpid()) + ".sock";
}

// The library's server: echoes every frame until the client goes.
void echoFrames(std::unique_ptr<qoripc::IPC> conn)
{
    std::vector<unsigned char> payload;
    int id = 0;
    // A null connection, from an accept that gave none, ends the thread at once.
    while (conn && conn->read_msg(kType, id, payload, 1 << 20, -1) && conn->write_msg(kType, id, payload)) {
    }
}

void roundTrips(benchmark::State& state, qoripc::IPC& client, std::thread& server)
{
    std::vector<unsigned char> request(static_cast<size_t>(state.range(0)), 'q');
    std::vector<unsigned char> reply;
    int id = 0;
    for (auto _ : state) {
        if (!client.write_msg(kType, ++id, request) || !client.read_msg(kType, id, reply, 1 << 20, 10000)) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    // Closing comes before join: the server sits in read_msg and leaves its loop when the
    // connection ends.
    client.close();
    server.join();
    // Payload counts once per direction and headers are left out, so 64 bytes give 128 per
    // iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}

void BM_IpcTcp(benchmark::State& state)
{
    qoripc::TCP listener;
    if (!listener.listen(0, "127.0.0.1"))
        return state.SkipWithError("listen failed");
    // Port 0 lets the system choose, so the bound port is read back for the client.
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listener.getFD(), reinterpret_cast<sockaddr*>(&addr), &len);
    std::thread server([&] { echoFrames(std::unique_ptr<qoripc::IPC>(listener.accept(5000))); });
    qoripc::TCP client;
    if (!client.connect("127.0.0.1", ntohs(addr.sin_port), 5000)) {
        // Destroying a thread that is still joinable would call std::terminate, and this one also
        // uses the local listener.
        server.join();
        return state.SkipWithError("connect failed");
    }
    roundTrips(state, client, server);
}

void BM_IpcPipe(benchmark::State& state)
{
    // A socket file left at this path would make bind fail, so it is removed first.
    std::string path = pipePath();
    ::unlink(path.c_str());
    qoripc::Pipe listener;
    if (!listener.listen(path.c_str()))
        return state.SkipWithError("listen failed");
    std::thread server([&] { echoFrames(std::unique_ptr<qoripc::IPC>(listener.accept(5000))); });
    qoripc::Pipe client;
    if (!client.connect(path.c_str())) {
        server.join();
        return state.SkipWithError("connect failed");
    }
    roundTrips(state, client, server);
}

// One send may take only part of the data: if 40000 of 65548 bytes go out, the loop continues with
// the other 25548. MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE.
bool sendAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Collects exactly n bytes, since a stream keeps no message borders. A recv of 0 means the peer
// has closed and gives false, which ends the echo loop.
bool recvAll(int fd, char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::recv(fd, p, n, 0);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// The plain-socket peer: the same header and payload bytes, bounced back unchanged.
void rawRoundTrips(benchmark::State& state, int listener)
{
    const size_t n = kHeader + static_cast<size_t>(state.range(0));
    std::thread server([&] {
        int fd = ::accept(listener, nullptr, nullptr);
        // Without Nagle's delay small replies leave at once; on a Unix socket the option does not
        // apply and the result is ignored.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        std::vector<char> buf(n);
        while (recvAll(fd, buf.data(), n) && sendAll(fd, buf.data(), n)) {
        }
        ::close(fd);
    });
    // Large enough for either address family, so ss_family alone decides which kind of client
    // socket is made.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    int fd = ::socket(addr.ss_family, SOCK_STREAM, 0);
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0) {
        state.SkipWithError("connect failed");
    } else {
        std::vector<char> out(n, 'q');
        std::vector<char> in(n);
        for (auto _ : state) {
            if (!sendAll(fd, out.data(), n) || !recvAll(fd, in.data(), n)) {
                state.SkipWithError("round trip failed");
                break;
            }
        }
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    // After a connected run, the shutdown has ended the server's recvAll, so join returns.
    server.join();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}

void BM_RawTcp(benchmark::State& state)
{
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so bind picks a free port that rawRoundTrips looks up.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    rawRoundTrips(state, listener);
    ::close(listener);
}

void BM_RawUnix(benchmark::State& state)
{
    std::string path = pipePath();
    ::unlink(path.c_str());
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // copy writes no terminator; stopping one byte short keeps the last zero of addr.
    path.copy(addr.sun_path, sizeof addr.sun_path - 1);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    rawRoundTrips(state, listener);
    ::close(listener);
    ::unlink(path.c_str());
}

} // namespace

// Wall time is used because the client mostly waits and the server's work runs on another thread,
// which the main thread's CPU time would miss.
BENCHMARK(BM_RawTcp)->Arg(64)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_IpcTcp)->Arg(64)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_RawUnix)->Arg(64)->Arg(64 * 1024)->UseRealTime();
BENCHMARK(BM_IpcPipe)->Arg(64)->Arg(64 * 1024)->UseRealTime();
