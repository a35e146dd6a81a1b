#pragma once

#include "ipc/ipc.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <sys/socket.h>

namespace qoripc {

// Bits of IpcPrivate::flags.
constexpr uint32_t kFlagRegistered = 1;    // a data callback is registered
constexpr uint32_t kFlagNotConnected = 2;  // no connected socket
constexpr uint32_t kFlagArmed = 4;         // the select thread may report the channel

// Socket state of one channel. Readers hold readMutex, writers writeMutex;
// the fields that both sides and the select thread touch are atomic.
class IPC::IpcPrivate {
public:
    IpcPrivate() = default;
    IpcPrivate(const IpcPrivate&) = delete;
    IpcPrivate& operator=(const IpcPrivate&) = delete;
    virtual ~IpcPrivate();
    // Sends all bytes under the write mutex.
    virtual bool write(const void* data, int len);
    // Receives up to len bytes (see IPC::read); rearm re-arms the data callback.
    virtual int read(void* buffer, int len, int firstMs, int nextMs, bool rearm);
    // Data, end of stream or an error pending within ms.
    virtual bool readable(int ms);
    // Back to the closed state (not connected, no socket, flags of eof and error clear).
    virtual void reset();

    // Sends a frame header and its payload in one go under the write mutex.
    bool writeFrame(const unsigned char* header, const void* data, int len);
    // read with a first attempt that does not wait when data is expected (a payload after its header).
    int receive(void* buffer, int len, int firstMs, int nextMs, bool rearm, bool expectData);
    // Drops bytes read ahead (read mutex held, or the channel not in use).
    void dropAhead();
    // Reads and drops n bytes (the payload of a refused frame); true when all went.
    bool discard(int64_t n, int ms);
    // Sets the armed bit and wakes the select thread when the channel is registered.
    void rearm();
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
    std::atomic<size_t> aheadBytes{0};
    std::mutex readMutex;
    std::mutex writeMutex;

private:
    // Sets SO_RCVTIMEO when it differs from the last value set (read mutex held).
    bool setReceiveTimeout(int fd, int ms);

    // Copies up to len bytes read ahead; the count.
    int takeAhead(char* out, int len);

    static constexpr int kAheadSize = 8192;
    int receiveTimeout_ = 0;  // SO_RCVTIMEO of the socket in ms, 0 = no limit
    std::unique_ptr<char[]> ahead_;  // bytes aheadPos_ to aheadLen_ are received, not yet taken
    size_t aheadLen_ = 0;
    size_t aheadPos_ = 0;
    mutable std::mutex peerMutex_;
    std::string peer_;
};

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

}  // namespace qoripc
