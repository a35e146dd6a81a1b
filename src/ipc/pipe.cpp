/*
 * Stream channels over Unix domain sockets, for either end of a connection. Both connect and
 * listen first close what the channel had, then build the address and publish the new descriptor
 * only once every system call has succeeded. A listening channel also remembers the path it bound,
 * and close removes that file; accept hands each incoming connection to a new channel that the
 * caller owns.
 */
#include "ipc/ipc.h"

#include "ipc/ipc_private.h"
#include "ipc/select_thread.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qoripc {

class Pipe::PipePrivate : public IPC::IpcPrivate {
public:
    ~PipePrivate() override = default;

    std::string boundPath; // the endpoint this channel created by listen
};

namespace {

constexpr int kBacklog = 128;

// The socket address of a path; false when the path is empty or does not fit
// (a truncated path would name another endpoint).
bool makeAddress(const char* path, sockaddr_un& addr)
{
    if (!path || !*path)
        return false;
    size_t len = std::strlen(path);
    // The terminating zero must fit too: with the 108 bytes of Linux, 107 characters pass and 108
    // are refused.
    if (len >= sizeof addr.sun_path)
        return false;
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path, len + 1);
    return true;
}

} // namespace

Pipe::Pipe() : IPC(new PipePrivate) {}

Pipe::~Pipe()
{
    // Unregistering waits for a callback running on the select thread, which would otherwise use a
    // channel being destroyed.
    if (d->flags & kFlagRegistered)
        setDataCallback(nullptr, nullptr);
    Pipe::close();
}

void Pipe::close()
{
    auto* state = static_cast<PipePrivate*>(d);
    // shut down first: a thread blocked in accept holds the read mutex until then
    IPC::close();
    std::string bound;
    {
        std::lock_guard<std::mutex> lock(state->readMutex);
        // Taking the path out under the mutex lets just one of several closes unlink it.
        bound.swap(state->boundPath);
    }
    if (!bound.empty())
        ::unlink(bound.c_str());
}

bool Pipe::connect(const char* path)
{
    close();
    sockaddr_un addr;
    if (!makeAddress(path, addr))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (!ok && errno == EINTR) {
        int err = 0;
        socklen_t len = sizeof err;
        ok = waitFd(fd, POLLOUT, -1) > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
             err == 0;
    }
    if (!ok) {
        ::close(fd);
        return false;
    }
    d->attach(fd, path);
    // The registration outlives a reconnect, but the select thread must rebuild its set to watch
    // the new descriptor.
    if (d->flags & kFlagRegistered)
        wakeSelectThread(true);
    return true;
}

bool Pipe::listen(const char* path)
{
    close();
    sockaddr_un addr;
    if (!makeAddress(path, addr))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Bind fails when the path exists; that file is not ours, so this branch leaves it in place.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    if (::listen(fd, kBacklog) != 0) {
        ::close(fd);
        ::unlink(path);
        return false;
    }
    auto* state = static_cast<PipePrivate*>(d);
    std::lock_guard<std::mutex> reading(d->readMutex);
    std::lock_guard<std::mutex> writing(d->writeMutex);
    d->socket = fd;
    d->listening = true;
    state->boundPath = path;
    return true;
}

IPC* Pipe::accept(int ms)
{
    std::lock_guard<std::mutex> lock(d->readMutex);
    int fd = d->socket;
    if (fd < 0 || !d->listening)
        return nullptr;
    int conn = acceptConnection(fd, ms, nullptr, nullptr);
    if (conn < 0)
        return nullptr;
    Pipe* channel = new Pipe;
    // The path goes to attach only; the new channel's boundPath stays empty, so closing it keeps
    // the listener's endpoint.
    channel->d->attach(conn, static_cast<PipePrivate*>(d)->boundPath);
    return channel;
}

} // namespace qoripc
