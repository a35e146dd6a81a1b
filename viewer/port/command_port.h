#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qoripc {
class JSObject;
}

namespace panelscope {

// The single-instance command port: one JSON request and at most one reply per connection on
// 127.0.0.1:5898, each in one frame: a 12-byte big-endian header (type "PNSC", payload length + 4,
// id) and the payload.

constexpr uint32_t kCommandPortType = 0x504E5343; // "PNSC"
constexpr unsigned short kCommandPort = 5898;
constexpr size_t kCommandPortMaxPayload = 4096;

// The port both ends use: QOR_COMMAND_PORT when it holds a port number, else 5898.
unsigned short command_port_number();

// Reads one request frame from bytes as they arrive, without resynchronisation: the first four
// bytes must be "PNSC" and the payload at most 4096 bytes, else the frame is refused before any
// payload is read.
class CommandPortFrameReader {
public:
    enum class State { Reading, Complete, Refused };

    // Takes up to `size` bytes; returns how many it used (never more than wanted()).
    size_t feed(const void* data, size_t size);
    // How many bytes the frame still needs (0 once complete or refused).
    size_t wanted() const;
    State state() const { return state_; }
    // The request id and payload of a complete frame.
    int32_t id() const { return id_; }
    const std::string& payload() const { return payload_; }

private:
    void checkHeader();

    State state_ = State::Reading;
    unsigned char header_[12] = {};
    size_t headerFill_ = 0;
    size_t length_ = 0; // payload bytes, known once the header is in
    int32_t id_ = 0;
    std::string payload_;
};

// How long a connection may take over its request: the first byte within 5 s of its acceptance,
// then the whole frame within 10 s of that first byte, however the bytes come.
constexpr int64_t kCommandPortFirstByteMs = 5000;
constexpr int64_t kCommandPortFrameMs = 10000;

// A connection's request while it arrives, with the time by which it must be whole: the frame
// reader fed with the time each piece came (milliseconds of any monotonic clock).
class CommandPortRequestReader {
public:
    explicit CommandPortRequestReader(int64_t accepted_ms)
        : accepted_(accepted_ms), deadline_(accepted_ms + kCommandPortFirstByteMs), lastByte_(accepted_ms)
    {
    }

    // Takes what the frame wants of `size` bytes that came at `now_ms`; returns how many it used.
    size_t feed(const void* data, size_t size, int64_t now_ms);
    // The time the connection is cut at unless its frame is whole: moves once, at the first byte.
    int64_t deadline_ms() const { return deadline_; }
    bool expired(int64_t now_ms) const;
    // Whether a byte has come.
    bool started() const { return started_; }
    int64_t accepted_ms() const { return accepted_; }
    // The bytes taken so far, and when the last of them came (the acceptance while none has).
    size_t received() const { return received_; }
    int64_t last_byte_ms() const { return lastByte_; }
    const CommandPortFrameReader& frame() const { return frame_; }

private:
    CommandPortFrameReader frame_;
    int64_t accepted_;
    int64_t deadline_;
    int64_t lastByte_;
    size_t received_ = 0;
    bool started_ = false;
};

// Connections the port holds at once, arriving or whole and waiting their turn.
constexpr size_t kCommandPortMaxConnections = 64;

// How long a connection is held before it may make room for another: time for a client that has
// just connected to write its request (a second start asks who listens first).
constexpr int64_t kCommandPortGraceMs = 1000;

// The connection that makes room at `now_ms` when the port holds as many as it may: of the requests
// still arriving that are past their grace, the one held longest (of those accepted together, the
// one silent for longest). A whole request is never chosen, nor one within its grace: nothing when
// every one is whole or new.
std::optional<size_t> command_port_victim(const std::vector<const CommandPortRequestReader*>& held,
                                          int64_t now_ms);

// When a connection held may first make room: the end of the earliest grace among the requests
// still arriving; nothing when every one is whole (room then comes only when one is served).
std::optional<int64_t> command_port_room_ms(const std::vector<const CommandPortRequestReader*>& held);

// A request as the server reads it: every member through getString (so a region given as a number
// arrives as its text), check_terminal through getBool. Empty texts count as missing.
struct CommandPortRequest {
    std::optional<std::string> device;
    std::optional<std::string> config;
    std::optional<std::string> region;
    std::optional<std::string> url;
    std::optional<std::string> screenshot; // present even when empty, as written
    std::optional<std::string> terminal;   // printed by the server
    bool check_terminal = false;
};

// Reads a request payload as far as the JSON parser gets; anything that is no object asks nothing.
CommandPortRequest parse_command_port_request(const std::string& payload);

// The region id that open_request shows a dialog in: atoi of the text (out of range clamped), 0
// when there is none.
int request_region_id(const std::optional<std::string>& region);

// The reply payload: with check_terminal the terminal information (its "model" set to "none" when
// `info_result` is not 0), else empty.
std::string command_port_reply(bool check_terminal, int info_result, qoripc::JSObject info);

} // namespace panelscope
