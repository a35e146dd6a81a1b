/*
 * Provides IPv4 stream sockets as IPC channels, with one object serving either as a listener or as
 * one connection. Both listen and connect first close what the object held, then work on a local
 * descriptor and hand it to the shared private state only once every required step has succeeded,
 * so a failure leaves the object closed. A listener's accept wraps each new connection in a
 * separate TCP object, set up through the same tuneTcpSocket and attach steps that connect uses.
 */
#include "ipc/ipc.h"

#include "ipc/ipc_private.h"
#include "ipc/select_thread.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qoripc {

class TCP::TcpPrivate : public IPC::IpcPrivate {
public:
    ~TcpPrivate() override = default;
};

namespace {

constexpr int kBacklog = 0x7fffffff;

// The first IPv4 address of a dotted address or a host name.
bool resolve(const char* host, unsigned short port, sockaddr_in& out)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // The length check keeps the memcpy from reading past a shorter address; the first entry
        // that passes wins.
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            std::memcpy(&out, a->ai_addr, sizeof(sockaddr_in));
            out.sin_port = htons(port);
            ok = true;
            break;
        }
    }
    ::freeaddrinfo(found);
    return ok;
}

// Dotted address, then ":port" while the whole stays below 64 bytes.
std::string peerText(const sockaddr_in& addr)
{
    char text[64] = "";
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    std::string out = text;
    std::string port = ":" + std::to_string(ntohs(addr.sin_port));
    if (out.size() + port.size() < sizeof text)
        out += port;
    return out;
}

bool setBlocking(int fd, bool blocking)
{
    int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0)
        return false;
    // Only O_NONBLOCK changes; the other status flags are written back as read.
    fl = blocking ? (fl & ~O_NONBLOCK) : (fl | O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, fl) == 0;
}

// Waits for a connect in progress to finish; true when it succeeded.
bool finishConnect(int fd, int ms)
{
    int ev = waitFd(fd, POLLOUT, ms);
    if (ev <= 0)
        return false;
    // POLLOUT says only that the attempt has ended, also when it was refused; SO_ERROR holds its
    // result.
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return false;
    return err == 0;
}

// Splits "host:port" at the last ':'; false without a colon or with port 0.
bool splitHostPort(const char* text, std::string& host, unsigned short& port)
{
    const char* colon = std::strrchr(text, ':');
    if (!colon)
        return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(colon + 1, &end, 10);
    // a port beyond 65535 would otherwise wrap to some other port
    if (errno != 0 || value <= 0 || value > 65535)
        return false;
    // The last colon divides the text: "a:b:80" gives host "a:b" and port 80.
    host.assign(text, colon);
    port = static_cast<unsigned short>(value);
    return true;
}

} // namespace

TCP::TCP() : IPC(new TcpPrivate) {}

TCP::~TCP()
{
    if (d->flags & kFlagRegistered)
        setDataCallback(nullptr, nullptr);
    TCP::close();
}

void TCP::close()
{
    IPC::close();
}

bool TCP::listen(unsigned short port, const char* host)
{
    close();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // resolve overwrites the whole structure, which is why it needs the port again.
    if (host && !resolve(host, port, addr))
        return false;
    // non-blocking, so that a client that gave up between wait and accept cannot block accept
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, kBacklog) != 0) {
        ::close(fd);
        return false;
    }
    // With both locks held, no reader or writer sees the socket without its listening flag; accept
    // reads the two under readMutex.
    std::lock_guard<std::mutex> reading(d->readMutex);
    std::lock_guard<std::mutex> writing(d->writeMutex);
    d->socket = fd;
    d->listening = true;
    return true;
}

bool TCP::connect(const char* host, unsigned short port, int ms)
{
    close();
    if (!host)
        return false;
    std::string name = host;
    // Port 0 means that host carries the port, as in "name:9000"; with any other port, host is
    // used unsplit.
    if (port == 0 && !splitHostPort(host, name, port))
        return false;
    sockaddr_in addr{};
    if (!resolve(name.c_str(), port, addr))
        return false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok;
    if (ms < 0) {
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        // an interrupted blocking connect goes on in the background
        if (!ok && errno == EINTR)
            ok = finishConnect(fd, -1);
    } else {
        ok = setBlocking(fd, false);
        // The limit ms covers only this wait; the name lookup above has already run outside it.
        if (ok && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            ok = (errno == EINPROGRESS || errno == EINTR) && finishConnect(fd, ms);
        // The channel gets a blocking socket again, so both branches end with the same mode.
        ok = ok && setBlocking(fd, true);
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    tuneTcpSocket(fd);
    d->attach(fd, peerText(addr));
    // On a registered channel, waiting for one more pass of the select thread means it has gone
    // over its channels since the new socket was attached.
    if (d->flags & kFlagRegistered)
        wakeSelectThread(true);
    return true;
}

IPC* TCP::accept(int ms)
{
    // The lock is held through the wait, so a second accept on this object queues behind the
    // first.
    std::lock_guard<std::mutex> lock(d->readMutex);
    int fd = d->socket;
    if (fd < 0 || !d->listening)
        return nullptr;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int conn = acceptConnection(fd, ms, reinterpret_cast<sockaddr*>(&addr), &len);
    if (conn < 0)
        return nullptr;
    tuneTcpSocket(conn);
    // The new object belongs to the caller.
    TCP* channel = new TCP;
    channel->d->attach(conn, peerText(addr));
    return channel;
}

} // namespace qoripc
