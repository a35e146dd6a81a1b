#pragma once

#include <cstdint>
#include <mutex>

namespace qorgui {

// Ids handed out from several threads: 0, 1, ... up to the largest int, then 0 again. The counter
// is compared before it steps, so it never overflows and an id is never negative (a negative id
// means "none" to the service's callers).
class IdCounter {
public:
    // The next id.
    int32_t take();
    // Makes the next take() return `next` (a negative value counts as 0).
    void reset(int32_t next);

private:
    std::mutex lock_;
    int32_t next_ = 0;
};

} // namespace qorgui
