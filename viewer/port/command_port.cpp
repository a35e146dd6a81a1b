/*
 * Handles the frames, time limits and JSON of the command port, while the caller supplies the
 * received bytes and the current time. CommandPortRequestReader passes bytes to its
 * CommandPortFrameReader and adds the deadlines; the payload of a complete frame is then for
 * parse_command_port_request, and command_port_reply makes the answer. For a full port,
 * command_port_victim picks the connection to drop and command_port_room_ms tells when one can
 * first be picked.
 */
#include "command_port.h"

#include "common/base/string_helpers.h"
#include "ipc/json.h"
#include "viewer/files/decimal_int.h"

#include <algorithm>

namespace panelscope {

namespace {

uint32_t bigEndian(const unsigned char* p)
{
    // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int. The result does not depend on the host's byte order.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::optional<std::string> text(const qoripc::JSObject& request, const char* name, bool keepEmpty)
{
    if (!request.exists(name))
        return std::nullopt;
    std::string value = request(name).getString();
    if (value.empty() && !keepEmpty)
        return std::nullopt;
    return value;
}

} // namespace

unsigned short command_port_number()
{
    std::string value;
    if (qorhtml::getEnv("QOR_COMMAND_PORT", value)) {
        // A value that yields no int, or one out of range such as 0 or 70000, falls through to the
        // default port.
        const std::optional<int> port = exact_int(value);
        if (port && *port > 0 && *port < 65536)
            return static_cast<unsigned short>(*port);
    }
    return kCommandPort;
}

size_t CommandPortFrameReader::wanted() const
{
    if (state_ != State::Reading)
        return 0;
    // The payload length is unknown until the header is whole, so only the rest of the header is
    // asked for: 7 bytes after the first 5.
    if (headerFill_ < sizeof header_)
        return sizeof header_ - headerFill_;
    return length_ - payload_.size();
}

size_t CommandPortFrameReader::feed(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t used = 0;
    while (used < size && state_ == State::Reading) {
        if (headerFill_ < sizeof header_) {
            // byte by byte, so that a wrong byte ends the frame where it stands
            header_[headerFill_++] = bytes[used++];
            checkHeader();
            continue;
        }
        // Takes no more than the frame lacks; bytes beyond its end stay with the caller, who sees
        // that from the returned count.
        const size_t n = std::min(size - used, length_ - payload_.size());
        payload_.append(reinterpret_cast<const char*>(bytes + used), n);
        used += n;
        if (payload_.size() == length_)
            state_ = State::Complete;
    }
    return used;
}

void CommandPortFrameReader::checkHeader()
{
    // the tag is checked byte by byte as it comes: junk closes the connection unread
    static const unsigned char kTag[4] = {'P', 'N', 'S', 'C'};
    for (size_t i = 0; i < std::min<size_t>(headerFill_, 4); ++i) {
        if (header_[i] != kTag[i]) {
            state_ = State::Refused;
            return;
        }
    }
    if (headerFill_ < sizeof header_)
        return;
    const uint32_t lengthField = bigEndian(header_ + 4);
    // The field counts 4 more than the payload, so 4 means an empty payload and 4100 the largest
    // allowed. Values below 4 are tested first because the unsigned subtraction would wrap.
    if (lengthField < 4 || lengthField - 4 > kCommandPortMaxPayload) {
        state_ = State::Refused;
        return;
    }
    length_ = lengthField - 4;
    id_ = static_cast<int32_t>(bigEndian(header_ + 8));
    payload_.reserve(length_);
    // An empty payload has to complete the frame here, as no further byte need come to make feed
    // do it.
    if (length_ == 0)
        state_ = State::Complete;
}

size_t CommandPortRequestReader::feed(const void* data, size_t size, int64_t now_ms)
{
    // Tested before the bytes are fed, because feeding can end the Reading state. Accepted at
    // 1000, the deadline is 6000; a first byte at 3000 moves it to 13000, and later bytes leave it
    // there.
    if (size > 0 && !started_ && frame_.state() == CommandPortFrameReader::State::Reading) {
        started_ = true;
        deadline_ = now_ms + kCommandPortFrameMs;
    }
    const size_t used = frame_.feed(data, size);
    // Bytes that a complete or refused frame does not take leave the count and the time alone.
    if (used > 0) {
        received_ += used;
        lastByte_ = now_ms;
    }
    return used;
}

bool CommandPortRequestReader::expired(int64_t now_ms) const
{
    // A complete request waiting its turn does not expire. The deadline itself already counts as
    // too late.
    return frame_.state() == CommandPortFrameReader::State::Reading && now_ms >= deadline_;
}

std::optional<size_t> command_port_victim(const std::vector<const CommandPortRequestReader*>& held,
                                          int64_t now_ms)
{
    std::optional<size_t> victim;
    for (size_t i = 0; i < held.size(); ++i) {
        const CommandPortRequestReader& candidate = *held[i];
        // a whole request is never dropped; a new connection has had no time to write
        if (candidate.frame().state() == CommandPortFrameReader::State::Complete ||
            now_ms - candidate.accepted_ms() < kCommandPortGraceMs)
            continue;
        if (!victim) {
            victim = i;
            continue;
        }
        const CommandPortRequestReader& chosen = *held[*victim];
        // Both comparisons are strict, so with equal times the earlier entry in `held` stays
        // chosen.
        if (candidate.accepted_ms() < chosen.accepted_ms() ||
            (candidate.accepted_ms() == chosen.accepted_ms() &&
             candidate.last_byte_ms() < chosen.last_byte_ms()))
            victim = i;
    }
    return victim;
}

std::optional<int64_t> command_port_room_ms(const std::vector<const CommandPortRequestReader*>& held)
{
    std::optional<int64_t> first;
    for (const CommandPortRequestReader* request : held) {
        if (request->frame().state() == CommandPortFrameReader::State::Complete)
            continue;
        // Uses the same grace as command_port_victim, which can pick the request from exactly this
        // time on: accepted at 5000, it may go at 6000.
        const int64_t at = request->accepted_ms() + kCommandPortGraceMs;
        if (!first || at < *first)
            first = at;
    }
    return first;
}

CommandPortRequest parse_command_port_request(const std::string& payload)
{
    qoripc::JSObject parsed;
    parsed.parse(payload.c_str());
    const qoripc::JSObject& request = parsed;
    CommandPortRequest out;
    out.device = text(request, "device", false);
    out.config = text(request, "config", false);
    out.region = text(request, "region", false);
    out.url = text(request, "url", false);
    // Kept when empty, so that a screenshot asked for without a name differs from none asked for.
    out.screenshot = text(request, "screenshot", true);
    out.terminal = text(request, "terminal", true);
    out.check_terminal = request.exists("check_terminal") && request("check_terminal").getBool();
    return out;
}

int request_region_id(const std::optional<std::string>& region)
{
    return region ? qorhtml::atoiSaturated(region->c_str()) : 0;
}

std::string command_port_reply(bool check_terminal, int info_result, qoripc::JSObject info)
{
    if (!check_terminal)
        return std::string();
    // Replaces the model in `info`, so reply_model at the other end gives the text "none" and not
    // nothing.
    if (info_result != 0)
        info("model") = "none";
    return info.dump();
}

} // namespace panelscope
