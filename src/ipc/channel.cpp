// The framed channel declared in ipc.h: the private state of a channel (socket, read-ahead,
// frame reader) and the operations of the base class IPC over it.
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

constexpr int kHeaderSize = 12;
// A frame must be whole within this long (or the caller's longer timeout) of its first byte.
constexpr int kFrameWaitMs = 10000;
// A send must be done within this long; on the select thread, which serves every channel, sooner.
constexpr int kSendTimeoutMs = 10000;
constexpr int kCallbackSendMs = 250;
// Input of a channel whose callback has not read yet, and that does not start like a frame of a
// known protocol, goes to the callback after this long even when more may follow.
constexpr int kUnknownGraceMs = 100;
// Bytes received in one go; a buffer grows by at most this much per receive.
constexpr size_t kChunk = 64 * 1024;
// The most a callback that has not read yet is read ahead for, frame or not.
constexpr int64_t kUnknownLimit = 1 << 20;
// Receives per channel and pass of the select thread, so that a flooding peer cannot hold it.
constexpr int kPumpRounds = 16;

// Serialises close() across all channels.
std::mutex& closeMutex()
{
    static std::mutex mutex;
    return mutex;
}

void putBE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

uint32_t getBE32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool knownType(uint32_t type)
{
    return type == kTypeGui || type == kTypePrinter || type == kTypeNotify || type == kTypeCommand;
}

int64_t msUntil(std::chrono::steady_clock::time_point when, std::chrono::steady_clock::time_point now)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(when - now).count();
}

// What the library's own buffers tell besides: how many bytes their container holds, so that a
// payload is received over them rather than into a container cleared and zero-filled first.
class HeldBytes {
public:
    virtual size_t held() const = 0;

protected:
    ~HeldBytes() = default;
};

template <class Container> class BufferAdaptor final : public IPC::IpcBuffer, public HeldBytes {
public:
    explicit BufferAdaptor(Container& c) : c_(c) {}
    void clear() override { c_.clear(); }
    // bytes kept from before are overwritten by the payload, or cut off after a short one
    void resize(size_t n) override { c_.resize(n); }
    unsigned char* data() override { return c_.empty() ? nullptr : reinterpret_cast<unsigned char*>(&c_[0]); }
    size_t held() const override { return c_.size(); }

private:
    Container& c_;
};

} // namespace

int waitFd(int fd, short events, int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    int left = ms;
    for (;;) {
        pollfd p{fd, events, 0};
        int rc = ::poll(&p, 1, left < 0 ? -1 : left);
        if (rc > 0)
            return p.revents;
        if (rc == 0)
            return 0;
        if (errno != EINTR)
            return -1;
        if (ms >= 0) {
            auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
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
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

void closeChannel(IPC::IpcPrivate& s)
{
    std::lock_guard<std::mutex> closing(closeMutex());
    int fd = s.socket.load();
    if (fd < 0)
        return;
    // wakes a reader blocked in a wait so that it releases the read mutex
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard<std::mutex> reading(s.readMutex);
    std::lock_guard<std::mutex> writing(s.writeMutex);
    ::close(fd);
    s.reset();
}

// ---- IpcPrivate ----

IPC::IpcPrivate::~IpcPrivate()
{
    int fd = socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

void IPC::IpcPrivate::reset()
{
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
    dropAhead();
    setPeer(peerText);
    // a (re)connected channel is watched again by the select thread
    flags.fetch_or(kFlagArmed);
    flags.fetch_and(~kFlagNotConnected);
}

void IPC::IpcPrivate::dropAhead()
{
    ahead_.reset();
    aheadSize_ = aheadCapacity_ = 0;
    aheadPos_ = 0;
    aheadBytes = 0;
    skip_ = 0;
    refused_ = false;
    closed_ = false;
    readerKind = static_cast<int>(ReaderKind::kUnknown);
}

void IPC::IpcPrivate::setPeer(const std::string& text)
{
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
    if (!data || len < 0) {
        error = true;
        return false;
    }
    iovec part{const_cast<void*>(data), static_cast<size_t>(len)};
    return sendParts(&part, 1);
}

bool IPC::IpcPrivate::writeFrame(const unsigned char* header, const void* data, int len)
{
    // header and payload leave in one send so that no frame waits on a delayed ack
    iovec parts[2] = {{const_cast<unsigned char*>(header), kHeaderSize},
                      {const_cast<void*>(data), static_cast<size_t>(len)}};
    return sendParts(parts, len > 0 ? 2 : 1);
}

bool IPC::IpcPrivate::sendParts(iovec* iov, int count)
{
    std::lock_guard<std::mutex> lock(writeMutex);
    int fd = socket;
    if (fd < 0 || listening) {
        error = true;
        return false;
    }
    // a peer that stops reading must not hold the sender for ever, nor the select thread for long
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(onSelectThread() ? kCallbackSendMs : kSendTimeoutMs);
    while (count > 0) {
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(count);
        // MSG_NOSIGNAL: a peer that has gone gives a false result, not SIGPIPE
        ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                error = true;
                return false;
            }
            int64_t left = msUntil(deadline, Clock::now());
            int ev = left > 0 ? waitFd(fd, POLLOUT, static_cast<int>(left)) : 0;
            if (ev < 0 || (ev & (POLLERR | POLLNVAL))) {
                error = true;
                return false;
            }
            if (ev == 0) {
                // part of a frame may have left: the stream cannot be used any more
                fail();
                return false;
            }
            continue;
        }
        size_t sent = static_cast<size_t>(n);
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

void IPC::IpcPrivate::fail()
{
    error = true;
    int fd = socket;
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void IPC::IpcPrivate::consume(size_t n)
{
    aheadPos_ += n;
    if (aheadPos_ >= aheadSize_) {
        aheadSize_ = 0;
        aheadPos_ = 0;
        if (closed_)
            eof = true;
    }
    aheadBytes = buffered();
}

int64_t IPC::IpcPrivate::takeReceived(int64_t n)
{
    if (n > 0)
        return n;
    if (n == 0) {
        closed_ = true;
        if (buffered() == 0)
            eof = true;
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return -1;
    error = true;
    return 0;
}

int64_t IPC::IpcPrivate::receive(unsigned char* into, size_t want, int ms, bool pending)
{
    iovec part{into, want};
    return receive(&part, 1, ms, pending);
}

int64_t IPC::IpcPrivate::receive(iovec* parts, int count, int ms, bool pending)
{
    int fd = socket;
    if (closed_)
        return 0; // nothing more will come
    auto recvOnce = [&](int flags) {
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = static_cast<size_t>(count);
        ssize_t n;
        do {
            n = ::recvmsg(fd, &message, flags);
        } while (n < 0 && errno == EINTR);
        return takeReceived(n);
    };
    // bytes that should be there already are taken without a wait first; only when they are not
    // does a wait with a deadline poll
    if (ms == 0 || pending) {
        const int64_t n = recvOnce(MSG_DONTWAIT);
        if (n != -1 || ms == 0)
            return n;
    }
    if (ms < 0) {
        // no deadline: the receive itself waits (a close shuts the socket down, which ends it)
        const int64_t n = recvOnce(0);
        if (n != -1)
            return n;
        // a socket that does not block: wait for it below
    }
    int ev = waitFd(fd, POLLIN, ms);
    if (ev < 0) {
        error = true;
        return 0;
    }
    if (ev == 0)
        return -2; // timed out
    if (!(ev & POLLIN)) {
        if (ev & POLLHUP)
            eof = true;
        if (ev & (POLLERR | POLLNVAL))
            error = true;
        return eof || error ? 0 : -1;
    }
    return recvOnce(MSG_DONTWAIT);
}

void IPC::IpcPrivate::reserveAhead(size_t more)
{
    if (aheadSize_ + more <= aheadCapacity_)
        return;
    const size_t capacity = std::max({aheadSize_ + more, 2 * aheadCapacity_, size_t(4096)});
    std::unique_ptr<unsigned char[]> bigger(new unsigned char[capacity]);
    if (aheadSize_ > 0)
        std::memcpy(bigger.get(), ahead_.get(), aheadSize_);
    ahead_ = std::move(bigger);
    aheadCapacity_ = capacity;
}

void IPC::IpcPrivate::unspill(IpcBuffer& buffer, size_t from, size_t to)
{
    if (to <= from)
        return;
    const size_t n = to - from;
    reserveAhead(n);
    std::memcpy(ahead_.get() + aheadSize_, buffer.data() + from, n);
    aheadSize_ += n;
    aheadBytes = buffered();
}

int64_t IPC::IpcPrivate::receiveAhead(size_t want, int ms, bool pending)
{
    if (closed_)
        return 0; // nothing more will come
    // taken bytes are dropped from the front once they are the larger part; the room for the new
    // ones is not cleared, the receive fills what it keeps
    if (aheadPos_ > 0 && aheadPos_ >= buffered()) {
        std::memmove(ahead_.get(), ahead_.get() + aheadPos_, buffered());
        aheadSize_ -= aheadPos_;
        aheadPos_ = 0;
    }
    reserveAhead(want);
    const bool wasEmpty = buffered() == 0;
    const int64_t n = receive(ahead_.get() + aheadSize_, want, ms, pending);
    if (n > 0) {
        aheadSize_ += static_cast<size_t>(n);
        if (wasEmpty)
            frameStart_ = Clock::now();
        aheadBytes = buffered();
    }
    return n;
}

struct IPC::IpcPrivate::Wait {
    bool never;   // in this channel's own callback: take what has arrived, never wait
    int firstMs;  // for the first byte of a frame; negative: no limit
    int frameMs;  // for the whole frame, from its first byte
    bool started; // a frame has begun (its first byte is or was buffered)
    bool timedOut = false;

    // How long the next receive of a frame that has begun may wait; false when its time is up.
    bool frameWait(Clock::time_point frameStart, int& ms)
    {
        ms = 0;
        if (never)
            return true;
        const int64_t left = msUntil(frameStart + std::chrono::milliseconds(frameMs), Clock::now());
        if (left <= 0) {
            timedOut = true;
            return false;
        }
        ms = static_cast<int>(left);
        return true;
    }
};

bool IPC::IpcPrivate::receiveFirst(IpcBuffer& buffer, size_t size, Wait& wait, size_t& spilled)
{
    spilled = 0;
    if (closed_)
        return false;
    aheadSize_ = aheadPos_ = 0;
    reserveAhead(kHeaderSize);
    iovec parts[2] = {{ahead_.get(), size_t(kHeaderSize)}, {buffer.data(), size}};
    const int64_t n = receive(parts, 2, wait.firstMs, false);
    if (n <= 0)
        return false; // end of stream, failure, or no frame within the caller's time
    const size_t header = std::min(static_cast<size_t>(n), size_t(kHeaderSize));
    aheadSize_ = header;
    aheadBytes = buffered();
    frameStart_ = Clock::now();
    wait.started = true;
    spilled = static_cast<size_t>(n) - header;
    return true;
}

size_t IPC::IpcPrivate::receivePayload(IpcBuffer& buffer, size_t size, size_t n, size_t got, Wait& wait)
{
    while (got < n) {
        if (closed_ || eof || error)
            break;
        int ms = 0;
        if (!wait.frameWait(frameStart_, ms))
            break;
        // the buffer grows with the payload, at most doubling what has arrived (or one chunk): a header
        // cannot make it allocate what was never sent. It is never cut meanwhile, so that what it held
        // is overwritten rather than cleared and grown again.
        const size_t room = std::min(n, got + std::max(got, kChunk));
        if (room > size) {
            buffer.resize(room);
            size = room;
        }
        const int64_t k = receive(buffer.data() + got, room - got, ms, true);
        if (k > 0) {
            got += static_cast<size_t>(k);
            continue;
        }
        if (k == -2)
            wait.timedOut = true;
        if (k == 0 || k == -2 || ms == 0)
            break;
    }
    if (got != size)
        buffer.resize(got);
    return got;
}

bool IPC::IpcPrivate::fill(size_t n, Wait& wait, bool exact)
{
    while (buffered() < n) {
        if (closed_ || eof || error)
            return false;
        int ms = 0;
        const bool first = !wait.never && !wait.started && buffered() == 0;
        if (first)
            ms = wait.firstMs;
        else if (!wait.frameWait(frameStart_, ms))
            return false;
        // exact: only what is missing, so that a payload after it goes straight to its buffer; else
        // a little more than needed, so that a small frame and the next header come in one receive
        const size_t want = exact ? n - buffered() : std::min(std::max(n - buffered(), size_t(4096)), kChunk);
        int64_t got = receiveAhead(want, ms, !first);
        if (got > 0) {
            wait.started = true;
            continue;
        }
        if (got == 0)
            return false; // end of stream or error
        if (got == -2 && wait.started)
            wait.timedOut = true;
        if (got == -2 || ms == 0)
            return false;
    }
    return true;
}

bool IPC::IpcPrivate::skipRefused(Wait& wait)
{
    while (skip_ > 0) {
        size_t drop = static_cast<size_t>(std::min<int64_t>(skip_, static_cast<int64_t>(buffered())));
        consume(drop);
        skip_ -= static_cast<int64_t>(drop);
        if (skip_ > 0 && !fill(1, wait, false))
            return false;
    }
    return true;
}

bool IPC::IpcPrivate::readFrame(unsigned type, int& id, IpcBuffer& buffer, int max, int ms)
{
    const bool inCallback = callbackChannel() == this;
    bool ok = false;
    // the container is cleared only when the call gives it nothing: a payload overwrites what it held
    const auto* held = dynamic_cast<const HeldBytes*>(&buffer);
    size_t size = held ? held->held() : 0;
    if (!held)
        buffer.clear();
    bool given = false;
    {
        std::lock_guard<std::mutex> lock(readMutex);
        int fd = socket;
        if (fd < 0 || listening) {
            error = true;
        } else {
            if (inCallback) {
                readerKind = static_cast<int>(ReaderKind::kFrames);
                frameType_ = type;
                frameMax_ = max;
                frameWaitMs_ = std::max(ms, kFrameWaitMs);
            }
            Wait wait{inCallback, ms, std::max(ms, kFrameWaitMs), buffered() > 0 || skip_ > 0};
            const bool skipping = skip_ > 0;
            ok = skipRefused(wait);
            if (ok && skipping && buffered() > 0)
                frameStart_ = Clock::now(); // the next frame begins where the refused one ended
            // Outside a callback the payload goes straight into the caller's buffer: a new frame's
            // first receive takes the header into the read-ahead and what follows over the bytes the
            // buffer holds (a frame that came whole costs one receive), and otherwise only the
            // header is received before the payload.
            size_t spilled = 0; // bytes after the header that the first receive put into the buffer
            if (ok && !inCallback && buffered() == 0 && skip_ == 0 && size > 0)
                ok = receiveFirst(buffer, size, wait, spilled);
            ok = ok && fill(kHeaderSize, wait, !inCallback);
            if (ok && spilled > 0 && getBE32(bufferedData()) != type) {
                // not this frame's payload: the bytes are the stream's, read ahead
                unspill(buffer, 0, spilled);
                spilled = 0;
            }
            // foreign bytes before a frame are skipped one at a time
            while (ok && getBE32(bufferedData()) != type) {
                consume(1);
                ok = fill(kHeaderSize, wait, false);
            }
            if (!ok && closed_) {
                // the stream ended inside a header or a refused payload: what is left can never
                // become a frame, and the end shows once it is gone
                skip_ = 0;
                consume(buffered());
            }
            if (ok) {
                int64_t n = int64_t(int32_t(getBE32(bufferedData() + 4))) - 4;
                int frameId = static_cast<int>(getBE32(bufferedData() + 8));
                // what the frame does not take of the bytes after its header is the stream's
                const size_t taken =
                    n < 0 || n > max ? 0 : static_cast<size_t>(std::min<int64_t>(n, spilled));
                unspill(buffer, taken, spilled);
                spilled = taken;
                if (n < 0) {
                    // a length field below 4 counts not even the id: what the peer meant to follow
                    // is unknown, so the frame is told as refused too, for its reader to end the link
                    refused_ = true;
                    refusedId_ = frameId;
                    refusedLength_ = n;
                    consume(kHeaderSize);
                    ok = false;
                } else if (n > max) {
                    // the refused payload is consumed so that its bytes are never taken for a frame
                    refused_ = true;
                    refusedId_ = frameId;
                    refusedLength_ = n;
                    consume(kHeaderSize);
                    skip_ = n;
                    skipRefused(wait);
                    ok = false;
                } else if (!inCallback) {
                    // the payload: what the first receive put in place, or what is read ahead after
                    // the header, then the rest received straight into the buffer
                    id = frameId;
                    given = true;
                    const size_t want = static_cast<size_t>(n);
                    size_t got = spilled;
                    if (spilled == 0) {
                        got = std::min(buffered() - kHeaderSize, want);
                        if (got > size) {
                            buffer.resize(got);
                            size = got;
                        }
                        if (got > 0)
                            std::memcpy(buffer.data(), bufferedData() + kHeaderSize, got);
                    }
                    consume(kHeaderSize + (spilled == 0 ? got : 0));
                    if (got < want) {
                        // a short payload: the caller gets what arrived
                        got = receivePayload(buffer, size, want, got, wait);
                    } else if (size != want) {
                        buffer.resize(want);
                    }
                    ok = got == want;
                    if (buffered() > 0)
                        frameStart_ = Clock::now(); // the next frame came with this one
                } else if (fill(kHeaderSize + static_cast<size_t>(n), wait, false)) {
                    id = frameId;
                    given = true;
                    if (size != static_cast<size_t>(n))
                        buffer.resize(static_cast<size_t>(n));
                    if (n > 0)
                        std::memcpy(buffer.data(), bufferedData() + kHeaderSize, static_cast<size_t>(n));
                    consume(kHeaderSize + static_cast<size_t>(n));
                    if (buffered() > 0)
                        frameStart_ = Clock::now();
                } else if (inCallback && !closed_ && !eof && !error) {
                    // not whole yet: it stays buffered, and the callback comes again when it is
                    ok = false;
                } else {
                    // a short payload: the caller gets what arrived
                    id = frameId;
                    given = true;
                    size_t got = buffered() - kHeaderSize;
                    buffer.resize(got);
                    if (got > 0)
                        std::memcpy(buffer.data(), bufferedData() + kHeaderSize, got);
                    consume(buffered());
                    ok = false;
                }
            }
            if (wait.timedOut)
                fail();
        }
    }
    if (!given && held)
        buffer.clear();
    // a complete frame re-arms the channel, and so must a call that ends early, or the bytes it
    // left behind (possibly read ahead) would never be reported
    rearm();
    return ok;
}

Readiness IPC::IpcPrivate::pump(Clock::time_point now)
{
    Readiness out;
    if (socket < 0 || listening || closed_ || eof || error) {
        out.ready = closed_ || eof || error;
        return out;
    }
    const auto kind = static_cast<ReaderKind>(readerKind.load());
    // bytes still to come before the callback is due; 0: due now
    auto wanted = [&]() -> int64_t {
        size_t have = buffered();
        if (skip_ > 0 || have == 0)
            return static_cast<int64_t>(kChunk);
        if (kind == ReaderKind::kRaw)
            return 0;
        if (kind == ReaderKind::kUnknown && have >= size_t(kUnknownLimit))
            return 0;
        if (have < 4)
            return kHeaderSize - static_cast<int64_t>(have);
        uint32_t tag = getBE32(bufferedData());
        bool frames = kind == ReaderKind::kFrames;
        if (frames ? tag != frameType_ : !knownType(tag))
            return frames ? 0 : static_cast<int64_t>(kChunk); // foreign bytes, or no frame at all
        if (have < size_t(kHeaderSize))
            return kHeaderSize - static_cast<int64_t>(have);
        int64_t n = int64_t(int32_t(getBE32(bufferedData() + 4))) - 4;
        if (n < 0 || n > (frames ? frameMax_ : kUnknownLimit))
            return 0; // read_msg refuses it at once
        int64_t missing = kHeaderSize + n - static_cast<int64_t>(have);
        return missing > 0 ? missing : 0;
    };
    for (int round = 0; round < kPumpRounds; ++round) {
        if (skip_ > 0) {
            size_t drop = static_cast<size_t>(std::min<int64_t>(skip_, static_cast<int64_t>(buffered())));
            consume(drop);
            skip_ -= static_cast<int64_t>(drop);
            if (skip_ == 0 && buffered() > 0)
                frameStart_ = now;
        }
        int64_t want = wanted();
        if (want == 0) {
            out.ready = true;
            return out;
        }
        int64_t got =
            receiveAhead(static_cast<size_t>(std::min<int64_t>(want, static_cast<int64_t>(kChunk))), 0);
        if (got == 0) {
            out.ready = true; // end of stream or error
            return out;
        }
        if (got < 0)
            break;
    }
    if (skip_ == 0 && buffered() == 0)
        return out;
    // not due yet: an unknown reader's input is handed over after a grace period; a frame (or a
    // refused frame's payload) that does not complete within its time-out fails the channel
    bool frameLike =
        kind == ReaderKind::kFrames || skip_ > 0 || (buffered() >= 4 && knownType(getBE32(bufferedData())));
    int64_t left =
        msUntil(frameStart_ + std::chrono::milliseconds(frameLike ? std::max(frameWaitMs_, kFrameWaitMs)
                                                                  : kUnknownGraceMs),
                now);
    if (left > 0) {
        out.checkInMs = left;
        return out;
    }
    if (frameLike)
        fail();
    out.ready = true;
    return out;
}

int IPC::IpcPrivate::read(void* buffer, int len, int firstMs, int nextMs, bool rearm)
{
    const bool inCallback = callbackChannel() == this;
    int got = 0;
    {
        std::lock_guard<std::mutex> lock(readMutex);
        int fd = socket;
        if (!buffer || len < 0 || fd < 0 || listening) {
            error = true;
        } else {
            if (inCallback)
                readerKind = static_cast<int>(ReaderKind::kRaw);
            char* p = static_cast<char*>(buffer);
            for (;;) {
                // a refused frame's payload that is still arriving is not input
                Wait wait{true, 0, 0, true};
                skipRefused(wait);
                size_t take = std::min(static_cast<size_t>(len - got), buffered());
                if (take > 0) {
                    std::memcpy(p + got, bufferedData(), take);
                    consume(take);
                    got += static_cast<int>(take);
                }
                if (got >= len || closed_ || eof || error)
                    break;
                // in its own callback a reader takes what has arrived: the select thread serves others
                int ms = inCallback ? 0 : got > 0 ? nextMs : firstMs;
                int64_t n = receiveAhead(std::min(static_cast<size_t>(len - got), kChunk), ms);
                if (n == 0 || n == -2 || (n == -1 && ms == 0))
                    break;
            }
        }
    }
    if (rearm)
        this->rearm();
    return got;
}

bool IPC::IpcPrivate::readable(int ms)
{
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(readMutex);
        int fd = socket;
        if (fd < 0 || listening) {
            error = true;
        } else if (buffered() > 0 && skip_ == 0) {
            pending = true; // already received, not yet taken
        } else {
            int ev = waitFd(fd, POLLIN, ms);
            if (ev < 0) {
                error = true;
            } else if (ev & POLLIN) {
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

bool IPC::IpcPrivate::takeRefused(int& id, int64_t& length)
{
    std::lock_guard<std::mutex> lock(readMutex);
    if (!refused_)
        return false;
    refused_ = false;
    id = refusedId_;
    length = refusedLength_;
    return true;
}

void IPC::IpcPrivate::rearm()
{
    uint32_t old = flags.fetch_or(kFlagArmed);
    if (old & kFlagRegistered)
        wakeSelectThread(false);
}

// ---- IPC ----

IPC::IPC(IpcPrivate* state) : d(state) {}

IPC::~IPC()
{
    if (d->flags & kFlagRegistered)
        IPC::setDataCallback(nullptr, nullptr);
    closeChannel(*d);
    delete d;
}

bool IPC::eof()
{
    return d->eof;
}

bool IPC::error()
{
    return d->error;
}

IPC* IPC::accept(int)
{
    return nullptr;
}

void IPC::close()
{
    closeChannel(*d);
}

bool IPC::write(const void* data, int len)
{
    return d->write(data, len);
}

int IPC::read(void* buffer, int len, int firstMs, int nextMs)
{
    return d->read(buffer, len, firstMs, nextMs, true);
}

int IPC::read(void* buffer, int len, int ms)
{
    return read(buffer, len, ms, ms);
}

bool IPC::write_msg(unsigned type, int id, const void* data, int len)
{
    if (len < 0 || (len > 0 && !data))
        return false;
    if (len > INT32_MAX - 4)
        return false; // the length field could not carry it
    unsigned char header[kHeaderSize];
    putBE32(header, type);
    putBE32(header + 4, static_cast<uint32_t>(len + 4));
    putBE32(header + 8, static_cast<uint32_t>(id));
    return d->writeFrame(header, data, len);
}

namespace {

// A container's size as a frame length; -1 (refused by write_msg) when an int cannot hold it.
int payloadLength(size_t size)
{
    return size > size_t(INT32_MAX) ? -1 : static_cast<int>(size);
}

} // namespace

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

bool IPC::read_msg(unsigned type, int& id, IpcBuffer& buffer, int max, int ms)
{
    return d->readFrame(type, id, buffer, max, ms);
}

bool IPC::hasData(int ms)
{
    return d->readable(ms);
}

std::string IPC::peer() const
{
    return d->peerText();
}

int IPC::getFD() const
{
    return d->socket;
}

bool IPC::takeRefusedFrame(int& id, long long& length)
{
    int64_t n = 0;
    if (!d->takeRefused(id, n))
        return false;
    length = n;
    return true;
}

} // namespace qoripc
