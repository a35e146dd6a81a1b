#pragma once

#include <string>
#include <vector>

namespace qoripc {

// Well-known frame type tags of the system's protocols.
constexpr unsigned kTypeGui = 0x16475549;     // 16 'G' 'U' 'I': remote GUI (TCP 5900 + display)
constexpr unsigned kTypePrinter = 0x164C5044; // 16 'L' 'P' 'D': remote printer (TCP 5950 + printer)
constexpr unsigned kTypeNotify = 0x004E4659;  // 00 'N' 'F' 'Y': notifications (TCP 5899)
constexpr unsigned kTypeCommand = 0x504E5343; // "PNSC": the viewer's command port (127.0.0.1:5898)

// A framed message channel over one socket. Frames are a 12-byte big-endian
// header (type, payload length + 4, id) followed by the payload.
// The order of the virtual operations is part of the shared library's interface.
class IPC {
public:
    class IpcPrivate;

    // Called on the select thread when input arrives on a channel armed for it: for a callback that
    // reads frames, once a whole frame (or the end of the stream, or a failure) is there; for one that
    // reads raw bytes, at any byte. No lock is held meanwhile: callbacks may register, unregister and
    // connect channels. In its own callback a channel's reads take what has arrived and do not wait.
    using DataCallback = void (*)(void* user, IPC* channel);

    // Receive buffer that read_msg fills: one adaptor per container type.
    class IpcBuffer {
    public:
        virtual void clear() = 0;
        virtual void resize(size_t n) = 0; // new bytes are zero
        virtual unsigned char* data() = 0; // null when empty

    protected:
        ~IpcBuffer() = default;
    };

    IPC(const IPC&) = delete;
    IPC& operator=(const IPC&) = delete;

    // Unregisters the data callback, closes the socket and frees the private state.
    virtual ~IPC();
    // The peer closed the connection and every byte it sent before has been read.
    virtual bool eof();
    // A socket error happened (or the channel was used without a connected socket).
    virtual bool error();
    // Waits up to ms (negative: forever) for a connection on a listening channel;
    // the new channel belongs to the caller. Null when not listening, on timeout or error.
    virtual IPC* accept(int ms);
    // Shuts the socket down (waking blocked readers) and resets the channel.
    virtual void close();
    // Sends all len bytes; true for len 0. A send that cannot finish within 10 s (250 ms on the
    // select thread, which serves every channel) fails the channel.
    virtual bool write(const void* data, int len);
    // Receives up to len bytes: waits firstMs for the first bytes, nextMs for each
    // further chunk (negative: forever); returns the count and re-arms the data callback.
    virtual int read(void* buffer, int len, int firstMs, int nextMs);
    // read with ms as both timeouts.
    virtual int read(void* buffer, int len, int ms);
    // Sends one frame, within the send time-out of write; false for a negative length or a null
    // pointer with a length.
    virtual bool write_msg(unsigned type, int id, const void* data, int len);
    virtual bool write_msg(unsigned type, int id, const std::vector<unsigned char>& data);
    virtual bool write_msg(unsigned type, int id, const std::vector<char>& data);
    // Receives one whole frame of the given type with at most max payload bytes, waiting up to ms
    // for its first byte. The whole frame must then arrive within max(ms, 10 s), or the channel
    // fails. After a short payload the container holds the bytes that came. In the channel's own
    // callback a frame that is not whole yet gives false with nothing taken: the callback comes
    // again when it is.
    virtual bool read_msg(unsigned type, int& id, std::vector<unsigned char>& data, int max, int ms);
    virtual bool read_msg(unsigned type, int& id, std::vector<char>& data, int max, int ms);
    // True when data, end of stream or an error is pending within ms.
    virtual bool hasData(int ms);
    // "address:port" of the other end (the path for a pipe); empty when not connected.
    virtual std::string peer() const;
    // Registers (non-null callback) or unregisters (null) the data callback.
    virtual bool setDataCallback(DataCallback callback, void* user);
    // The frame reader behind the public read_msg overloads.
    virtual bool read_msg(unsigned type, int& id, IpcBuffer& buffer, int max, int ms);
    virtual bool write_msg(unsigned type, int id, const std::string& data);
    virtual bool read_msg(unsigned type, int& id, std::string& data, int max, int ms);

    // The socket descriptor, -1 when none; for watching a listening channel from an
    // event loop (input of a connected channel may already be read ahead: ask hasData).
    int getFD() const;
    // The last frame that read_msg refused for its length field, told once: true with the frame's
    // id and the payload length its header announced, false when none was refused since the last
    // call. The length is above the reader's max, or below 0 for a length field below 4 (the field
    // is the length + 4): after such a header the stream's frames cannot be found again for sure.
    bool takeRefusedFrame(int& id, long long& length);

protected:
    explicit IPC(IpcPrivate* state);

    IpcPrivate* d;
};

// A channel over a TCP connection (IPv4).
class TCP : public IPC {
public:
    class TcpPrivate;

    TCP();
    ~TCP() override;
    IPC* accept(int ms) override;
    void close() override;

    // Binds to port on host (any address when null) and listens.
    bool listen(unsigned short port, const char* host = nullptr);
    // Connects to host:port; port 0 takes the port from "host:port". ms < 0 blocks.
    bool connect(const char* host, unsigned short port, int ms);
};

// A channel over a local stream endpoint (a Unix-domain socket at a path).
class Pipe : public IPC {
public:
    class PipePrivate;

    Pipe();
    ~Pipe() override;
    IPC* accept(int ms) override;
    void close() override;

    // Connects to the endpoint at path; a path longer than a socket address holds fails.
    bool connect(const char* path);
    // Creates the endpoint at path (which must not exist yet) and listens;
    // close removes it again.
    bool listen(const char* path);
};

} // namespace qoripc
