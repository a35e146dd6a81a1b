/*
 * Both methods hold the lock for their whole step, so threads get different ids until the counter
 * wraps or is reset.
 */
#include "service/id_counter.h"

#include <climits>

namespace qorgui {

int32_t IdCounter::take()
{
    std::lock_guard<std::mutex> lock(lock_);
    const int32_t id = next_;
    next_ = id == INT_MAX ? 0 : id + 1;
    return id;
}

void IdCounter::reset(int32_t next)
{
    std::lock_guard<std::mutex> lock(lock_);
    next_ = next < 0 ? 0 : next;
}

} // namespace qorgui
