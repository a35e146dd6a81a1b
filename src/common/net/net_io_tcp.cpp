/*
 * Moves bytes over a connected socket, with a poll before each transfer to limit the wait. fill
 * and write shorten their timeout with bounded, wait through waitSocketRetrying, and then call
 * recv or send. waitSocket maps the kSocket bits to poll's and back. fill shares buffer, length
 * and position with the base class: bytes between position and length are unread, and new input is
 * received only when none are left.
 */
#include "common/net/net_io_tcp.h"

#include <cerrno>
#include <chrono>
#include <climits>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qorhtml {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline for a wait that started with timeout; negative stays negative.
int remaining(int timeout, Clock::time_point deadline)
{
    if (timeout < 0)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// waitSocket repeated while a signal interrupts it; the time already waited counts.
int waitSocketRetrying(int socket, int wanted, int timeout, int* occurred)
{
    // With a negative timeout this deadline is meaningless, but remaining returns -1 before
    // looking at it.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout < 0 ? 0 : timeout);
    int wait = timeout;
    for (;;) {
        const int rc = waitSocket(socket, wanted, wait, occurred);
        if (rc >= 0 || errno != EINTR)
            return rc;
        // A 500 ms wait interrupted after 200 ms goes on with about 300 ms.
        wait = remaining(timeout, deadline);
    }
}

} // namespace

int waitSocket(int socket, int wanted, int timeout, int* occurred)
{
    int events = 0;
    if (occurred)
        *occurred = 0;
    if (wanted & kSocketReadable)
        events |= POLLIN;
    if (wanted & kSocketWritable)
        events |= POLLOUT;
    // poll ignores a negative descriptor and would merely sleep until the timeout, so this is
    // refused up front.
    if (events == 0 || socket < 0) {
        errno = EINVAL;
        return -1;
    }
    pollfd p{socket, static_cast<short>(events), 0};
    const int rc = ::poll(&p, 1, timeout < 0 ? -1 : timeout);
    if (rc < 0)
        return -1;
    if (rc == 0)
        return 0;
    int seen = 0;
    // a closed peer reads as readable: recv then reports the end
    if (p.revents & (POLLIN | POLLHUP))
        seen |= kSocketReadable;
    if (p.revents & POLLOUT)
        seen |= kSocketWritable;
    // poll reports these two without being asked, so a result of 1 may mean an error alone and
    // callers must look at occurred.
    if (p.revents & (POLLERR | POLLNVAL))
        seen |= kSocketError;
    if (occurred)
        *occurred = seen;
    return seen ? 1 : 0;
}

int64_t NetIOTCP::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

int NetIOTCP::bounded(int timeout) const
{
    if (deadline == 0)
        return timeout;
    const int64_t left = deadline - nowMs();
    if (left <= 0)
        return 0;
    // With 1200 ms left, a timeout of 5000 becomes 1200 and one of 300 stays. A negative timeout
    // falls through and gets the time left, so a deadline limits it too.
    if (timeout >= 0 && left >= timeout)
        return timeout;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

NetIOTCP::~NetIOTCP()
{
    if (sock >= 0)
        ::close(sock);
}

int NetIOTCP::fill(int timeout)
{
    if (sock < 0)
        return -2;
    if (position < length)
        return 1;
    // Emptied before the wait, so that every failing result leaves no stale bytes to read.
    length = 0;
    position = 0;
    int occurred = 0;
    const int rc = waitSocketRetrying(sock, kSocketReadable, bounded(timeout), &occurred);
    if (rc < 0)
        return -2;
    if (rc == 0)
        return -1;
    // pending input is still read when the peer also reported an error afterwards
    if ((occurred & kSocketError) && !(occurred & kSocketReadable))
        return -2;
    ssize_t got;
    do {
        got = ::recv(sock, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return -2;
    if (got == 0)
        return 0;
    length = static_cast<int>(got);
    return 1;
}

// Also true once the peer has closed, because the end of the stream counts as readable.
bool NetIOTCP::readable(int timeout)
{
    if (sock < 0)
        return false;
    if (position < length)
        return true;
    int occurred = 0;
    return waitSocket(sock, kSocketReadable, timeout, &occurred) == 1 && (occurred & kSocketReadable);
}

int NetIOTCP::write(const void* data, int count, int timeout)
{
    if (sock < 0)
        return -2;
    const char* rest = static_cast<const char*>(data);
    // A send may take only part of the data, so the loop waits again for the rest, each time with
    // the full timeout unless the deadline is nearer. A count of 0 succeeds without waiting.
    while (count > 0) {
        int occurred = 0;
        const int rc = waitSocketRetrying(sock, kSocketWritable, bounded(timeout), &occurred);
        if (rc < 0)
            return -2;
        if (rc == 0)
            return -1;
        if (occurred & kSocketError)
            return -2;
        ssize_t sent;
        do {
            // a closed peer gives an error result, not SIGPIPE
            sent = ::send(sock, rest, static_cast<size_t>(count), MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            // The room that poll saw can be gone by now; wait again instead of failing.
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return -2;
        }
        rest += sent;
        count -= static_cast<int>(sent);
    }
    return 1;
}

} // namespace qorhtml
