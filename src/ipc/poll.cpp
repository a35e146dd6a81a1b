#include "ipc/poll.h"

#include <poll.h>
#include <vector>

namespace qoripc {

int poll(PollRecord* records, unsigned count, int ms)
{
    if (count == 0 || !records)
        return -1;
    std::vector<pollfd> set;
    set.reserve(count);
    bool valid = false;
    bool readOrWrite = false;
    for (unsigned i = 0; i < count; ++i) {
        PollRecord& r = records[i];
        r.revents = 0;
        short events = POLLPRI; // the exceptional condition is always watched
        if (r.events & kPollRead)
            events |= POLLIN;
        if (r.events & kPollWrite)
            events |= POLLOUT;
        // a negative descriptor never enters a select set (poll(2) ignores it): its interest does not count
        if (r.fd >= 0) {
            readOrWrite = readOrWrite || (r.events & (kPollRead | kPollWrite));
            valid = true;
        }
        set.push_back(pollfd{r.fd, events, 0});
    }
    if (!valid || !readOrWrite)
        return -1;
    int rc = ::poll(set.data(), set.size(), ms < 0 ? -1 : ms);
    if (rc <= 0)
        return rc < 0 ? -1 : 0;
    int ready = 0;
    for (unsigned i = 0; i < count; ++i) {
        short got = set[i].revents;
        if (got & POLLNVAL)
            return -1; // a closed descriptor fails the wait as select does
        short out = 0;
        // select reports a hang-up or an error as readable, and an error as writable
        if ((records[i].events & kPollRead) && (got & (POLLIN | POLLHUP | POLLERR)))
            out |= kPollRead;
        if ((records[i].events & kPollWrite) && (got & (POLLOUT | POLLERR)))
            out |= kPollWrite;
        if (got & POLLPRI)
            out |= kPollExcept;
        records[i].revents = out;
        if (out)
            ++ready;
    }
    return ready;
}

} // namespace qoripc
