#pragma once

namespace qoripc {

// Event bits of a PollRecord.
constexpr short kPollRead = 1;
constexpr short kPollWrite = 4;
constexpr short kPollExcept = 8; // returned only

// One descriptor to wait on: requested events in, returned events out.
struct PollRecord {
    int fd;
    short events;
    short revents;
};

// Waits up to ms (negative: no limit) for the requested events: the number of
// records with events, 0 on timeout, -1 on failure or when nothing asks for
// reading or writing.
int poll(PollRecord* records, unsigned count, int ms);

} // namespace qoripc
