#include "ipc/select_thread.h"

#include "ipc/ipc.h"
#include "ipc/ipc_private.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace qoripc {

namespace {

struct Entry {
    IPC::DataCallback callback;
    void* user;
    IPC* channel;
};

using Registry = std::map<IPC::IpcPrivate*, Entry>;

// State of the one select thread of the process. The registry exists exactly
// while the thread is wanted; every field but the wake-up line is guarded by mutex.
struct SelectState {
    std::mutex mutex;
    std::condition_variable cond;
    Registry* registry = nullptr;
    uint64_t passes = 0;      // completed passes; waiters wait for it to move
    bool running = false;     // the thread is between start-up and its end
    bool started = false;     // the thread has finished its start-up
    bool selfDetach = false;  // the last entry went from a callback: nobody joins
    pthread_t thread{};

    // The wake-up line (an eventfd): written by any thread, closed only under wakeMutex
    // so that a wake-up never reaches a descriptor number that was reused.
    std::mutex wakeMutex;
    int wakeFd = -1;
};

SelectState& state()
{
    // never destroyed: a select thread still running at exit must not meet a dead mutex
    static SelectState* s = new SelectState;
    return *s;
}

std::atomic<long> gStackSize{-1};

// True on the select thread: calls from its callbacks must not take the
// registry mutex it already holds, nor wait for a pass it is running.
thread_local bool tlsOnSelectThread = false;

void sendWake(SelectState& s)
{
    std::lock_guard<std::mutex> lock(s.wakeMutex);
    if (s.wakeFd < 0)
        return;
    uint64_t one = 1;
    while (::write(s.wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Waits (registry mutex held through lock) until the thread completes a pass or ends.
void waitPass(SelectState& s, std::unique_lock<std::mutex>& lock)
{
    uint64_t seen = s.passes;
    s.cond.wait(lock, [&] { return s.passes != seen || !s.running; });
}

void endPass(SelectState& s)
{
    ++s.passes;
    s.cond.notify_all();
}

void closeWakeLine(SelectState& s)
{
    std::lock_guard<std::mutex> lock(s.wakeMutex);
    if (s.wakeFd >= 0)
        ::close(s.wakeFd);
    s.wakeFd = -1;
}

// The watched set: the wake-up line, then every armed, connected channel in registry order.
// The result is the wait for the next pass: none when a watched channel holds bytes read
// ahead, which no wait on its socket would show.
int rebuild(SelectState& s, std::vector<pollfd>& set, std::vector<IPC::IpcPrivate*>& owners)
{
    set.assign(1, pollfd{s.wakeFd, POLLIN, 0});
    owners.assign(1, nullptr);
    int timeout = -1;
    if (!s.registry)
        return timeout;
    for (auto& [priv, entry] : *s.registry) {
        int fd = priv->socket;
        uint32_t f = priv->flags;
        if (fd >= 0 && (f & kFlagArmed) && !(f & kFlagNotConnected)) {
            set.push_back(pollfd{fd, POLLIN, 0});
            owners.push_back(priv);
            if (priv->aheadBytes > 0)
                timeout = 0;
        }
    }
    return timeout;
}

void runCallbacks(SelectState& s, const std::vector<pollfd>& set, const std::vector<IPC::IpcPrivate*>& owners)
{
    for (size_t i = 1; i < set.size(); ++i) {
        if (!s.registry)
            break;
        // an earlier callback may have removed or replaced this channel
        auto it = s.registry->find(owners[i]);
        if (it == s.registry->end())
            continue;
        IPC::IpcPrivate* priv = it->first;
        if (!set[i].revents && priv->aheadBytes == 0)
            continue;
        Entry entry = it->second;
        if (priv->socket != set[i].fd || !entry.callback || (priv->flags & kFlagNotConnected))
            continue;
        if (!priv->readable(0) || !(priv->flags & kFlagArmed))
            continue;
        if (priv->eof || priv->error)
            priv->flags.fetch_or(kFlagNotConnected);
        priv->flags.fetch_and(~kFlagArmed);
        // the entry may be gone after this call (the callback may delete its channel)
        entry.callback(entry.user, entry.channel);
    }
}

void* selectThreadMain(void*)
{
    SelectState& s = state();
    tlsOnSelectThread = true;
    std::unique_lock<std::mutex> lock(s.mutex);
    {
        std::lock_guard<std::mutex> wake(s.wakeMutex);
        s.wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    s.started = true;
    if (s.wakeFd < 0) {
        s.running = false;
        endPass(s);
        return nullptr;
    }
    endPass(s);
    std::vector<pollfd> set;
    std::vector<IPC::IpcPrivate*> owners;
    int timeout = rebuild(s, set, owners);
    for (;;) {
        lock.unlock();
        int rc = ::poll(set.data(), set.size(), timeout);
        lock.lock();
        if (rc > 0 && (set[0].revents & POLLIN)) {
            uint64_t count;
            while (::read(set[0].fd, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }
        if (rc >= 0 && s.registry)
            runCallbacks(s, set, owners);
        if (!s.registry) {
            closeWakeLine(s);
            if (s.selfDetach) {
                s.selfDetach = false;
                ::pthread_detach(::pthread_self());
            }
            s.running = false;
            endPass(s);
            return nullptr;
        }
        // also after a failed wait: the set never keeps a socket closed meanwhile
        timeout = rebuild(s, set, owners);
        endPass(s);
    }
}

// Registration of a callback; lock holds the registry mutex unless on the select thread.
bool registerCallback(SelectState& s, IPC* channel, IPC::IpcPrivate* priv, IPC::DataCallback callback, void* user,
                      std::unique_lock<std::mutex>* lock)
{
    if (!s.registry) {
        s.registry = new Registry;
        if (!lock) {
            // the last entry went in a callback of this very pass: the thread stays
            s.selfDetach = false;
        } else {
            s.started = false;
            s.running = true;
            if (startThread(&s.thread, selectThreadMain, nullptr) != 0) {
                s.running = false;
                delete s.registry;
                s.registry = nullptr;
                return false;
            }
            s.cond.wait(*lock, [&] { return s.started; });
            if (!s.running) {
                delete s.registry;
                s.registry = nullptr;
                pthread_t thread = s.thread;
                lock->unlock();
                ::pthread_join(thread, nullptr);
                return false;
            }
        }
    }
    (*s.registry)[priv] = Entry{callback, user, channel};
    priv->flags.fetch_or(kFlagRegistered | kFlagArmed);
    sendWake(s);
    if (lock)
        waitPass(s, *lock);
    return true;
}

bool unregisterCallback(SelectState& s, IPC::IpcPrivate* priv, std::unique_lock<std::mutex>* lock)
{
    if (!s.registry)
        return false;
    auto it = s.registry->find(priv);
    if (it == s.registry->end())
        return false;
    s.registry->erase(it);
    priv->flags.fetch_and(~kFlagRegistered);
    if (!s.registry->empty())
        return true;
    delete s.registry;
    s.registry = nullptr;
    if (!lock) {
        // cannot join itself: the thread ends after this pass and detaches
        s.selfDetach = true;
        return true;
    }
    pthread_t thread = s.thread;
    sendWake(s);
    // a registry that exists again belongs to a newer thread, started only after this one ended
    s.cond.wait(*lock, [&] { return !s.running || s.registry; });
    lock->unlock();
    ::pthread_join(thread, nullptr);
    return true;
}

}  // namespace

void setThreadStackSize(long bytes) { gStackSize = bytes; }

long threadStackSize() { return gStackSize; }

int startThread(pthread_t* thread, void* (*function)(void*), void* argument)
{
    pthread_attr_t attr;
    int rc = ::pthread_attr_init(&attr);
    if (rc != 0)
        return rc;
    long stack = gStackSize;
    if (stack > 0)
        rc = ::pthread_attr_setstacksize(&attr, static_cast<size_t>(stack));
    if (rc == 0)
        rc = ::pthread_create(thread, &attr, function, argument);
    ::pthread_attr_destroy(&attr);
    return rc;
}

void wakeSelectThread(bool wait)
{
    SelectState& s = state();
    if (!wait || tlsOnSelectThread) {
        sendWake(s);
        return;
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.running || s.wakeFd < 0)
        return;
    sendWake(s);
    waitPass(s, lock);
}

bool IPC::setDataCallback(DataCallback callback, void* user)
{
    SelectState& s = state();
    if (tlsOnSelectThread) {
        // called from a callback, which runs with the registry mutex held
        return callback ? registerCallback(s, this, d, callback, user, nullptr) : unregisterCallback(s, d, nullptr);
    }
    std::unique_lock<std::mutex> lock(s.mutex);
    // a thread that is still winding down must end before another one starts
    s.cond.wait(lock, [&] { return s.registry || !s.running; });
    return callback ? registerCallback(s, this, d, callback, user, &lock) : unregisterCallback(s, d, &lock);
}

}  // namespace qoripc
