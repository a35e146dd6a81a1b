/*
 * Carries typed messages over a stream socket: write_msg packs a 12-byte header and sends it with
 * the payload, and read_msg finds the header again, checks its length and fills the caller's
 * container. IPC methods mostly forward to IpcPrivate, which owns the descriptor, a small
 * read-ahead buffer and the eof and error flags. Readers share readMutex and writers share
 * writeMutex, so one thread can send while another waits for input. Attaching and closing take
 * both, in that order. Reads end by arming the channel again, which lets the select thread report
 * the input that follows.
 */
#include "ipc/ipc.h"

#include "ipc/ipc_private.h"
#include "ipc/select_thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace qoripc {

namespace {

// Three 4-byte big-endian fields: type at offset 0, length at 4, id at 8.
constexpr int kHeaderSize = 12;
// Every wait after the first bytes of a frame lasts at least this long.
constexpr int kFrameWaitMs = 10000;

// Serialises close() across all channels.
std::mutex& closeMutex()
{
    // Built on the first call, which the language makes thread-safe, so it does not depend on the
    // order in which globals are constructed.
    static std::mutex mutex;
    return mutex;
}

// Works byte by byte, so neither the host's byte order nor the alignment of p matters: 0x16475549
// becomes 16 47 55 49.
void putBE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t getBE32(const unsigned char* p)
{
    // Widened before the shift: as a promoted int, a first byte of 0x80 or more would be shifted
    // into the sign bit.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Lets the one frame reader fill vectors and strings in place. It keeps a reference, so the
// container must outlive the adaptor.
template <class Container>
class BufferAdaptor final : public IPC::IpcBuffer {
public:
    explicit BufferAdaptor(Container& c) : c_(c) {}
    void clear() override { c_.clear(); }
    // bytes kept from before are overwritten by the payload, or zeroed after a short one
    void resize(size_t n) override { c_.resize(n); }
    unsigned char* data() override
    {
        // An empty vector has no element 0 to take the address of, hence the null.
        return c_.empty() ? nullptr : reinterpret_cast<unsigned char*>(&c_[0]);
    }

private:
    Container& c_;
};

}  // namespace

int waitFd(int fd, short events, int ms)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the deadline unaffected by changes to the system time.
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    int left = ms;
    for (;;) {
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, left < 0 ? -1 : left);
        // poll can also report POLLHUP, POLLERR or POLLNVAL, which were not asked for, so callers
        // must test the bits and not just for non-zero.
        if (rc > 0)
            return p.revents;
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return -1;
        // Without this, repeated signals could stretch the wait without end. With ms 500 and a
        // signal after 200, the next poll gets about 300. Once the deadline has passed, one last
        // poll with 0 still looks for events.
        if (ms >= 0) {
            auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = rest > 0 ? static_cast<int>(rest) : 0;
        }
    }
}

int acceptConnection(int fd, int ms, sockaddr* addr, socklen_t* len)
{
    for (;;) {
        int ev = waitFd(fd, POLLIN, ms);
        if (ev <= 0 || !(ev & POLLIN) || (ev & (POLLHUP | POLLERR | POLLNVAL)))
            return -1;
        // The flag is set as the descriptor is created, so an exec in another thread cannot
        // inherit it in between.
        int conn = ::accept4(fd, addr, len, SOCK_CLOEXEC);
        if (conn >= 0)
            return conn;
        // the client may have given up between the wait and the accept
        if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED)
            return -1;
    }
}

void tuneTcpSocket(int fd)
{
    // The results are ignored: a connection that refuses these options still carries data.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

void closeChannel(IPC::IpcPrivate& s)
{
    // A second closer waits here, then finds socket at -1 and returns. Otherwise both could load
    // the same descriptor, and the later close could hit a number already reused.
    std::lock_guard<std::mutex> closing(closeMutex());
    int fd = s.socket.load();
    if (fd < 0)
        return;
    // wakes a reader blocked in a wait so that it releases the read mutex
    ::shutdown(fd, SHUT_RDWR);
    // With both mutexes held no read or write is using the descriptor when its number is freed.
    // The order matches attach, so the two cannot deadlock.
    std::lock_guard<std::mutex> reading(s.readMutex);
    std::lock_guard<std::mutex> writing(s.writeMutex);
    ::close(fd);
    s.reset();
}

// ---- IpcPrivate ----

IPC::IpcPrivate::~IpcPrivate()
{
    // After closeChannel this finds -1 and does nothing; it matters for a state destroyed with its
    // socket still open.
    int fd = socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void IPC::IpcPrivate::reset()
{
    // Just this bit changes, so a registered callback stays registered across a close and a later
    // attach.
    flags.fetch_or(kFlagNotConnected);
    listening = false;
    socket = -1;
    eof = false;
    error = false;
    dropAhead();
    setPeer(std::string());
}

void IPC::IpcPrivate::attach(int fd, const std::string& peerText)
{
    std::lock_guard<std::mutex> reading(readMutex);
    std::lock_guard<std::mutex> writing(writeMutex);
    socket = fd;
    eof = false;
    error = false;
    // A new socket starts with no receive limit, and this cached value must agree. If 10000 were
    // left from the previous connection, setReceiveTimeout(10000) would skip the system call and
    // the new socket would wait without limit.
    receiveTimeout_ = 0;
    dropAhead();
    setPeer(peerText);
    // a (re)connected channel is watched again by the select thread
    flags.fetch_or(kFlagArmed);
    // Cleared after the socket and its state are in place, so a thread that sees the bit gone also
    // sees the new descriptor.
    flags.fetch_and(~kFlagNotConnected);
}

void IPC::IpcPrivate::dropAhead()
{
    ahead_.reset();
    aheadLen_ = aheadPos_ = 0;
    aheadBytes = 0;
}

void IPC::IpcPrivate::setPeer(const std::string& text)
{
    // A mutex of its own, so that asking for the peer does not wait behind a reader that holds
    // readMutex during a long receive.
    std::lock_guard<std::mutex> lock(peerMutex_);
    peer_ = text;
}

std::string IPC::IpcPrivate::peerText() const
{
    std::lock_guard<std::mutex> lock(peerMutex_);
    return peer_;
}

bool IPC::IpcPrivate::write(const void* data, int len)
{
    if (len == 0)
        return true;
    // Held until the last byte is out, so that the bytes of two writers never mix. After a failure
    // part of the data may already have been sent.
    std::lock_guard<std::mutex> lock(writeMutex);
    int fd = socket;
    if (!data || len < 0 || fd < 0 || listening) {
        error = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        // MSG_NOSIGNAL: a peer that has gone gives a false result, not SIGPIPE
        ssize_t n = ::send(fd, p, static_cast<size_t>(len), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = true;
            return false;
        }
        p += n;
        len -= static_cast<int>(n);
    }
    return true;
}

bool IPC::IpcPrivate::writeFrame(const unsigned char* header, const void* data, int len)
{
    std::lock_guard<std::mutex> lock(writeMutex);
    int fd = socket;
    if (fd < 0 || listening) {
        error = true;
        return false;
    }
    // header and payload leave in one send so that no frame waits on a delayed ack
    iovec parts[2] = {{const_cast<unsigned char*>(header), kHeaderSize},
                      {const_cast<void*>(data), static_cast<size_t>(len)}};
    iovec* iov = parts;
    // An empty payload gets no part of its own, which also keeps a null data pointer out of the
    // send.
    int count = len > 0 ? 2 : 1;
    while (count > 0) {
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(count);
        ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = true;
            return false;
        }
        size_t sent = static_cast<size_t>(n);
        // Steps past the parts that went out whole, then trims the one cut short. With a 12-byte
        // header and 100 bytes of payload, sent = 50 drops the header, moves the payload pointer
        // by 38 and leaves 62 to send.
        while (count > 0 && sent >= iov->iov_len) {
            sent -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + sent;
            iov->iov_len -= sent;
        }
    }
    return true;
}

int IPC::IpcPrivate::read(void* buffer, int len, int firstMs, int nextMs, bool rearm)
{
    return receive(buffer, len, firstMs, nextMs, rearm, false);
}

// Sets the socket's own receive limit, remembering the last value to save a system call when it
// repeats. receive does not come here for a timeout of 0, which it handles with MSG_DONTWAIT.
bool IPC::IpcPrivate::setReceiveTimeout(int fd, int ms)
{
    // the kernel's 0 means no limit, as our negative does
    int wanted = ms < 0 ? 0 : ms;
    if (wanted == receiveTimeout_)
        return true;
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    timeval tv{wanted / 1000, (wanted % 1000) * 1000};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
        return false;
    receiveTimeout_ = wanted;
    return true;
}

int IPC::IpcPrivate::takeAhead(char* out, int len)
{
    int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(len), aheadLen_ - aheadPos_));
    if (n <= 0)
        return 0;
    std::memcpy(out, ahead_.get() + aheadPos_, static_cast<size_t>(n));
    aheadPos_ += static_cast<size_t>(n);
    // Rewinds once empty; receive relies on it, since it stores the next chunk from the start of
    // the buffer.
    if (aheadPos_ == aheadLen_)
        aheadPos_ = aheadLen_ = 0;
    aheadBytes = aheadLen_ - aheadPos_;
    return n;
}

// Takes read-ahead bytes first, then receives until len bytes are there or something stops it. A
// short count with neither eof nor error newly set means the time ran out.
int IPC::IpcPrivate::receive(void* buffer, int len, int firstMs, int nextMs, bool rearm, bool expectData)
{
    int got = 0;
    {
        std::lock_guard<std::mutex> lock(readMutex);
        int fd = socket;
        if (!buffer || len < 0 || fd < 0 || listening) {
            error = true;
        } else {
            char* p = static_cast<char*>(buffer);
            got = takeAhead(p, len);
            int timeout = got > 0 ? nextMs : firstMs;
            // a receive that waits with the socket's own timeout costs one call per chunk;
            // where data is likely there already, a call that does not wait comes first
            bool tryFirst = expectData && got == 0;
            while (got < len) {
                bool wait = timeout != 0 && !tryFirst;
                if (wait && !setReceiveTimeout(fd, timeout)) {
                    error = true;
                    break;
                }
                // small requests (a header, a short payload) read ahead into the channel's
                // buffer, so that a whole small frame costs one receive
                int want = len - got;
                // The loop runs only while got < len, so takeAhead has emptied the buffer and
                // overwriting it loses nothing. If a 12-byte request receives 32 bytes, 12 are
                // handed over and 20 stay for the next read.
                bool viaAhead = want < kAheadSize;
                if (viaAhead && !ahead_)
                    ahead_.reset(new char[kAheadSize]);
                ssize_t n = ::recv(fd, viaAhead ? ahead_.get() : p + got,
                                   viaAhead ? size_t(kAheadSize) : static_cast<size_t>(want), wait ? 0 : MSG_DONTWAIT);
                if (viaAhead && n > 0)
                    aheadLen_ = static_cast<size_t>(n);
                if (n > 0) {
                    got += viaAhead ? takeAhead(p + got, want) : static_cast<int>(n);
                    timeout = nextMs;
                    continue;
                }
                if (n == 0) {
                    eof = true;
                    break;
                }
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    error = true;
                    break;
                }
                // After a waiting receive, EAGAIN means the socket's limit expired. After a first
                // try without waiting it means nothing had arrived yet, so the next round waits.
                if (wait || timeout == 0)
                    break;  // timed out
                tryFirst = false;
            }
        }
    }
    // Done after readMutex is released, so a thread woken by it does not find the mutex still held
    // by this call.
    if (rearm)
        this->rearm();
    return got;
}

// Reads and drops n bytes in pieces: 10000 goes as 4096, 4096 and 1808. A short piece means
// timeout, end of stream or error, and ends it with false.
bool IPC::IpcPrivate::discard(int64_t n, int ms)
{
    char sink[4096];
    while (n > 0) {
        int want = static_cast<int>(std::min<int64_t>(n, sizeof sink));
        int got = read(sink, want, ms, ms, true);
        n -= got;
        if (got < want)
            return false;
    }
    return true;
}

bool IPC::IpcPrivate::readable(int ms)
{
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(readMutex);
        int fd = socket;
        if (fd < 0 || listening) {
            error = true;
        } else if (aheadBytes > 0) {
            pending = true;  // already received, not yet taken
        } else {
            int ev = waitFd(fd, POLLIN, ms);
            if (ev < 0) {
                error = true;
            } else if (ev & POLLIN) {
                // POLLIN is raised for the end of the stream as well as for data. Peeking at one
                // byte tells them apart and leaves the byte for the next read.
                char byte;
                ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                if (n > 0)
                    pending = true;
                else if (n == 0)
                    eof = true;
                else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    error = true;
            } else {
                if (ev & POLLHUP)
                    eof = true;
                if (ev & (POLLERR | POLLNVAL))
                    error = true;
            }
        }
    }
    if (pending)
        return true;
    if (eof || error) {
        // so that the select thread reports the end of the connection
        flags.fetch_or(kFlagArmed);
        return true;
    }
    return false;
}

void IPC::IpcPrivate::rearm()
{
    // The old value comes from the same atomic step that sets the bit. Without a registered
    // callback the bit is merely stored and nobody is woken.
    uint32_t old = flags.fetch_or(kFlagArmed);
    if (old & kFlagRegistered)
        wakeSelectThread(false);
}

// ---- IPC ----

IPC::IPC(IpcPrivate* state) : d(state) {}

IPC::~IPC()
{
    // Unregistered first, while d and its socket still exist, because both are gone a few lines
    // on.
    if (d->flags & kFlagRegistered)
        IPC::setDataCallback(nullptr, nullptr);
    closeChannel(*d);
    delete d;
}

bool IPC::eof() { return d->eof; }

bool IPC::error() { return d->error; }

// A plain channel has nothing to accept; TCP and Pipe override this.
IPC* IPC::accept(int) { return nullptr; }

void IPC::close() { closeChannel(*d); }

bool IPC::write(const void* data, int len) { return d->write(data, len); }

int IPC::read(void* buffer, int len, int firstMs, int nextMs)
{
    return d->read(buffer, len, firstMs, nextMs, true);
}

int IPC::read(void* buffer, int len, int ms) { return read(buffer, len, ms, ms); }

bool IPC::write_msg(unsigned type, int id, const void* data, int len)
{
    if (len < 0 || (len > 0 && !data))
        return false;
    // Also keeps len + 4 below from overflowing an int: the largest payload is 2147483643 bytes.
    if (len > INT32_MAX - 4)
        return false;  // the length field could not carry it
    unsigned char header[kHeaderSize];
    putBE32(header, type);
    // The length counts what follows it, the 4-byte id and the payload: 5 payload bytes give 9,
    // and 17 bytes on the wire.
    putBE32(header + 4, static_cast<uint32_t>(len + 4));
    putBE32(header + 8, static_cast<uint32_t>(id));
    return d->writeFrame(header, data, len);
}

namespace {

// A container's size as a frame length; -1 (refused by write_msg) when an int cannot hold it.
int payloadLength(size_t size) { return size > size_t(INT32_MAX) ? -1 : static_cast<int>(size); }

}  // namespace

bool IPC::write_msg(unsigned type, int id, const std::vector<unsigned char>& data)
{
    return write_msg(type, id, data.empty() ? nullptr : data.data(), payloadLength(data.size()));
}

bool IPC::write_msg(unsigned type, int id, const std::vector<char>& data)
{
    return write_msg(type, id, data.empty() ? nullptr : data.data(), payloadLength(data.size()));
}

bool IPC::write_msg(unsigned type, int id, const std::string& data)
{
    return write_msg(type, id, data.data(), payloadLength(data.size()));
}

bool IPC::read_msg(unsigned type, int& id, std::vector<unsigned char>& data, int max, int ms)
{
    BufferAdaptor<std::vector<unsigned char>> buffer(data);
    return read_msg(type, id, static_cast<IpcBuffer&>(buffer), max, ms);
}

bool IPC::read_msg(unsigned type, int& id, std::vector<char>& data, int max, int ms)
{
    BufferAdaptor<std::vector<char>> buffer(data);
    return read_msg(type, id, static_cast<IpcBuffer&>(buffer), max, ms);
}

bool IPC::read_msg(unsigned type, int& id, std::string& data, int max, int ms)
{
    BufferAdaptor<std::string> buffer(data);
    return read_msg(type, id, static_cast<IpcBuffer&>(buffer), max, ms);
}

// Reads the header, slides forward until the type matches, checks the length, then receives the
// payload. id is left untouched unless the length is accepted.
bool IPC::read_msg(unsigned type, int& id, IpcBuffer& buffer, int max, int ms)
{
    // the header reads do not re-arm the channel; a call that ends early must, or
    // the bytes it left behind (possibly read ahead) would never be reported
    auto refuse = [&] {
        buffer.clear();
        d->rearm();
        return false;
    };
    unsigned char header[kHeaderSize];
    int t = ms;
    if (d->read(header, kHeaderSize, t, kFrameWaitMs, false) < kHeaderSize)
        return refuse();
    // From here on even a negative ms, which let the first byte take forever, becomes 10 seconds.
    t = std::max(t, kFrameWaitMs);
    // foreign bytes before a frame are skipped one at a time
    while (getBE32(header) != type) {
        // Shifts the window by one byte and reads one more at its end. For 00 16 47 55 49 and type
        // 0x16475549, a single shift lines the header up.
        std::memmove(header, header + 1, kHeaderSize - 1);
        if (d->read(header + kHeaderSize - 1, 1, t, kFrameWaitMs, false) < 1)
            return refuse();
    }
    // Read as signed and widened before subtracting, so a field of 0x80000000 turns negative
    // without overflow. A field of 4 is an empty payload, and 3 gives -1 and is refused.
    int64_t n = int64_t(int32_t(getBE32(header + 4))) - 4;
    if (n < 0)
        return refuse();
    if (n > max) {
        // the refused payload is consumed so that its bytes are never taken for a frame
        buffer.clear();
        d->discard(n, t);
        return false;
    }
    id = static_cast<int>(getBE32(header + 8));
    // n is at most max here, so the sender cannot make this allocate more than the caller allowed.
    buffer.resize(static_cast<size_t>(n));
    if (n == 0) {
        // a complete frame re-arms the channel, empty or not
        d->rearm();
        return true;
    }
    int len = static_cast<int>(n);
    // The payload usually arrives right behind its header, so the last argument asks for a try
    // without waiting first.
    int got = d->receive(buffer.data(), len, t, t, true, true);
    // The container keeps the announced size: if 6 of 10 bytes come, the last 4 are zero and the
    // result is false.
    if (got < len)
        std::memset(buffer.data() + got, 0, static_cast<size_t>(len - got));
    return got == len;
}

bool IPC::hasData(int ms) { return d->readable(ms); }

std::string IPC::peer() const { return d->peerText(); }

int IPC::getFD() const { return d->socket; }

}  // namespace qoripc
