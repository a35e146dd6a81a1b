// The command port: a byte stream into the frame reader in pieces the input chooses (and into the
// timed reader with the times it chooses), the request parser on the payload, the reply, and the
// reader of the kernel's socket-owner answers on the same bytes.
#include "viewer/port/command_port.h"
#include "viewer/port/socket_owner.h"

#include "ipc/json.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace panelscope;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = data[0] % 16 + 1;
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    CommandPortFrameReader reader;
    size_t at = 0;
    while (at < stream.size() && reader.wanted() > 0) {
        const size_t n = std::min({chunk, reader.wanted(), stream.size() - at});
        const size_t took = reader.feed(stream.data() + at, n);
        if (took > n || (took < n && reader.state() != CommandPortFrameReader::State::Refused))
            __builtin_trap();
        at += took;
    }
    // a request never holds more than the port accepts, and nothing is read past the frame
    if (reader.payload().size() > kCommandPortMaxPayload || at > 12 + kCommandPortMaxPayload)
        __builtin_trap();
    if (reader.state() == CommandPortFrameReader::State::Complete) {
        const CommandPortRequest request = parse_command_port_request(reader.payload());
        request_region_id(request.region);
        command_port_reply(request.check_terminal, -14, qoripc::JSObject());
    }
    // the same stream into the timed reader, each piece a while after the one before (the byte
    // value in tenths of a second): the limit moves once, at the first byte, and never again
    CommandPortRequestReader timed(0);
    int64_t now = 0;
    int64_t first = -1;
    for (size_t from = 0; from < stream.size() && timed.frame().wanted() > 0;) {
        now += static_cast<unsigned char>(stream[from]) * 100;
        const size_t n = std::min({chunk, timed.frame().wanted(), stream.size() - from});
        if (first < 0 && timed.frame().state() == CommandPortFrameReader::State::Reading)
            first = now;
        from += timed.feed(stream.data() + from, n, now);
        const int64_t want = first < 0 ? kCommandPortFirstByteMs : first + kCommandPortFrameMs;
        if (timed.deadline_ms() != want || timed.started() != (first >= 0))
            __builtin_trap();
    }
    const bool reading = timed.frame().state() == CommandPortFrameReader::State::Reading;
    if (timed.expired(timed.deadline_ms()) != reading || timed.expired(timed.deadline_ms() - 1))
        __builtin_trap();
    parse_command_port_request(stream);
    sock_diag_reply(stream, {0x0100007F, 40000}, {0x0100007F, 5898}, 1);
    return 0;
}
