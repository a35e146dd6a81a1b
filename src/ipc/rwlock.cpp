/*
 * Shared and exclusive locking over one counter, changed only under the mutex, with waiters
 * sleeping on the condition variable.
 */
#include "ipc/rwlock.h"

namespace qoripc {

void RWLock::Guard::lock(int mode)
{
    // A guard already holding the lock ignores this call, so shared never becomes exclusive
    // without unlock.
    if ((mode != 0 && mode != 1) || held_ >= 0)
        return;
    std::unique_lock<std::mutex> guard(lock_.mutex);
    if (mode == 0) {
        lock_.cond.wait(guard, [&] { return lock_.count >= 0; });
        ++lock_.count;
    } else {
        lock_.cond.wait(guard, [&] { return lock_.count == 0; });
        lock_.count = -1;
    }
    held_ = mode;
}

void RWLock::Guard::unlock()
{
    if (held_ < 0)
        return;
    std::lock_guard<std::mutex> guard(lock_.mutex);
    if (lock_.count > 0)
        --lock_.count;
    else if (lock_.count < 0)
        lock_.count = 0;
    if (lock_.count == 0)
        lock_.cond.notify_all();
    held_ = -1;
}

} // namespace qoripc
