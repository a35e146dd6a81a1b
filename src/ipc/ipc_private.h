#pragma once

#include "ipc/ipc.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace qoripc {

// Bits of IpcPrivate::flags.
constexpr uint32_t kFlagRegistered = 1;   // a data callback is registered
constexpr uint32_t kFlagNotConnected = 2; // no connected socket
constexpr uint32_t kFlagArmed = 4;        // the select thread may report the channel

// How the channel's data callback reads, learnt from its reads on the select thread: the thread
// calls a frame reader's callback once a whole frame is buffered, a raw reader's at any byte.
enum class ReaderKind : int { kUnknown = 0, kFrames = 1, kRaw = 2 };

// What the select thread learnt from reading a channel ahead.
struct Readiness {
    bool ready = false;     // call the callback now
    int64_t checkInMs = -1; // not ready: look again after this long (-1: when input arrives)
};

// Socket state of one channel. Readers hold readMutex, writers writeMutex;
// the fields that both sides and the select thread touch are atomic.
class IPC::IpcPrivate {
public:
    using Clock = std::chrono::steady_clock;

    IpcPrivate() = default;
    IpcPrivate(const IpcPrivate&) = delete;
    IpcPrivate& operator=(const IpcPrivate&) = delete;
    virtual ~IpcPrivate();
    // Sends all bytes under the write mutex, within the send time-out.
    virtual bool write(const void* data, int len);
    // Receives up to len bytes (see IPC::read); rearm re-arms the data callback.
    virtual int read(void* buffer, int len, int firstMs, int nextMs, bool rearm);
    // Data, end of stream or an error pending within ms.
    virtual bool readable(int ms);
    // Back to the closed state (not connected, no socket, flags of eof and error clear).
    virtual void reset();

    // Sends a frame header and its payload in one go under the write mutex, within the send time-out.
    bool writeFrame(const unsigned char* header, const void* data, int len);
    // The frame reader behind IPC::read_msg.
    bool readFrame(unsigned type, int& id, IpcBuffer& buffer, int max, int ms);
    // Select thread, read mutex held: receives what has arrived without waiting and tells whether the
    // callback is due. A frame that outlives its read time-out fails the channel here.
    Readiness pump(Clock::time_point now);
    // Drops bytes read ahead (read mutex held, or the channel not in use).
    void dropAhead();
    // Sets the armed bit and wakes the select thread when the channel is registered.
    void rearm();
    // The last frame refused for its length field, once (IPC::takeRefusedFrame).
    bool takeRefused(int& id, int64_t& length);
    // Takes a freshly connected socket into the channel.
    void attach(int fd, const std::string& peerText);
    void setPeer(const std::string& text);
    std::string peerText() const;

    std::atomic<bool> eof{false};
    std::atomic<bool> error{false};
    std::atomic<int> socket{-1};
    std::atomic<bool> listening{false};
    std::atomic<uint32_t> flags{kFlagNotConnected};
    // Bytes received ahead of what readers took: pending input that no wait on the socket shows.
    // The end of the stream behind them shows as eof only once they are taken.
    std::atomic<size_t> aheadBytes{0};
    std::atomic<int> readerKind{static_cast<int>(ReaderKind::kUnknown)};
    std::mutex readMutex;
    std::mutex writeMutex;

private:
    // Waiting for input ends at this point (nullopt: no limit) or, in a callback on the select
    // thread for this channel, does not happen at all.
    struct Wait;

    size_t buffered() const { return aheadSize_ - aheadPos_; }
    const unsigned char* bufferedData() const { return ahead_.get() + aheadPos_; }
    void consume(size_t n);
    // One receive of up to want bytes into `into`, waiting up to ms (0: not at all; negative: without
    // limit, in the receive itself, with no poll). `pending`: the bytes are due already (the rest of
    // a frame), so they are taken without a wait first and polled for only when they are not there.
    // The byte count; 0 at end of stream or on error (eof and error tell which), -1 when nothing was
    // there, -2 when the wait timed out.
    int64_t receive(unsigned char* into, size_t want, int ms, bool pending = false);
    // The same into several parts, one after the other.
    int64_t receive(iovec* parts, int count, int ms, bool pending);
    // The first receive of a frame when nothing is buffered, waiting as `wait` allows for its first
    // byte: the header (up to 12 bytes) into the read-ahead, and what follows straight into the
    // caller's buffer over the `size` bytes it holds, their number in `spilled`. False when nothing
    // came.
    bool receiveFirst(IpcBuffer& buffer, size_t size, Wait& wait, size_t& spilled);
    // Moves bytes from..to - 1 of the caller's buffer to the end of the read-ahead: bytes a first
    // receive put there that the frame does not take.
    void unspill(IpcBuffer& buffer, size_t from, size_t to);
    // What a recv's result n means, as receive returns it (its errno read when n < 0).
    int64_t takeReceived(int64_t n);
    // Room for `more` bytes after those read ahead (at least 4 KB in all), what is there kept.
    void reserveAhead(size_t more);
    // The same onto the read-ahead buffer.
    int64_t receiveAhead(size_t want, int ms, bool pending = false);
    // Receives a frame's payload of n bytes, `got` of them in `buffer` (which holds `size` bytes)
    // already, straight into the buffer, waiting as `wait` allows; the bytes it holds then (the
    // buffer is cut to them). The buffer is only grown meanwhile.
    size_t receivePayload(IpcBuffer& buffer, size_t size, size_t n, size_t got, Wait& wait);
    // Buffers at least n bytes, waiting as `wait` allows; false when they did not come. `exact`:
    // receives no more than is missing (else reads a little ahead).
    bool fill(size_t n, Wait& wait, bool exact);
    // Drops pending bytes of a refused frame; true when none are left.
    bool skipRefused(Wait& wait);
    // Ends the channel: the stream is out of step (a frame or a send did not complete in time).
    void fail();
    // Sends the parts under the write mutex within the send time-out.
    bool sendParts(iovec* iov, int count);

    // bytes aheadPos_ .. aheadSize_ are received, not yet taken; the room after them is not cleared
    std::unique_ptr<unsigned char[]> ahead_;
    size_t aheadSize_ = 0;
    size_t aheadCapacity_ = 0;
    size_t aheadPos_ = 0;
    Clock::time_point frameStart_{}; // arrival of the first buffered byte
    int64_t skip_ = 0;               // payload bytes of a refused frame still to drop
    bool refused_ = false;           // a frame was refused for its length field, not told yet
    int refusedId_ = 0;
    int64_t refusedLength_ = 0;
    bool closed_ = false;    // the peer closed; eof is set once the buffer is empty
    unsigned frameType_ = 0; // what the callback's read_msg asked for last
    int64_t frameMax_ = 0;
    int frameWaitMs_ = 0;
    mutable std::mutex peerMutex_;
    std::string peer_;
};

// The select thread and the channel whose callback it runs now (null between callbacks).
bool onSelectThread();
const IPC::IpcPrivate* callbackChannel();

// Waits up to ms (negative: forever) for events on one descriptor, retrying
// interrupted waits with the time that is left. The returned events, 0 on
// timeout, -1 when the wait failed.
int waitFd(int fd, short events, int ms);

// Waits up to ms for a connection on a listening socket and accepts it (close on exec);
// the new descriptor, or -1 on timeout or failure. addr and len may be null.
int acceptConnection(int fd, int ms, sockaddr* addr, socklen_t* len);

// Applies the options of a connected TCP socket (no delay, keep-alive).
void tuneTcpSocket(int fd);

// Shuts down and closes the channel's socket under its locks (the body of IPC::close).
void closeChannel(IPC::IpcPrivate& state);

} // namespace qoripc
