#include "ipc/select_thread.h"

#include "ipc/ipc.h"
#include "ipc/ipc_private.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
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
    uint64_t passes = 0;     // completed passes; waiters wait for it to move
    bool running = false;    // the thread is between start-up and its end
    bool started = false;    // the thread has finished its start-up
    bool selfDetach = false; // the last entry went from a callback: nobody joins
    pthread_t thread{};
    // The channel whose callback runs now, without the mutex: unregistering it waits for the end
    // of the call; everything else goes on meanwhile.
    IPC::IpcPrivate* current = nullptr;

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

// True on the select thread: calls from its callbacks must not wait for a pass it is running.
thread_local bool tlsOnSelectThread = false;
thread_local const IPC::IpcPrivate* tlsCallbackChannel = nullptr;

void sendWake(SelectState& s)
{
    std::lock_guard<std::mutex> lock(s.wakeMutex);
    if (s.wakeFd < 0)
        return;
    uint64_t one = 1;
    while (::write(s.wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Waits (registry mutex held through lock) until the thread completes a pass or ends. A pass that is
// running a callback rebuilds its set when the callback returns, so it is not waited for.
void waitPass(SelectState& s, std::unique_lock<std::mutex>& lock)
{
    uint64_t seen = s.passes;
    s.cond.wait(lock, [&] { return s.passes != seen || !s.running || s.current; });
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

// When the thread looks at channels again without input: for grace periods and frame time-outs,
// and for channels whose reader was busy.
struct Timer {
    std::chrono::steady_clock::time_point at;
    bool set = false;

    void earliest(std::chrono::steady_clock::time_point when)
    {
        if (!set || when < at)
            at = when;
        set = true;
    }
    int timeout(std::chrono::steady_clock::time_point now) const
    {
        if (!set)
            return -1;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - now).count();
        return ms <= 0 ? 0 : static_cast<int>(std::min<int64_t>(ms + 1, 60000));
    }
};

// The watched set: the wake-up line, then every armed, connected channel in registry order
// that is not left out because another thread is reading it.
void rebuild(SelectState& s, std::vector<pollfd>& set, const std::vector<IPC::IpcPrivate*>& busy)
{
    set.assign(1, pollfd{s.wakeFd, POLLIN, 0});
    if (!s.registry)
        return;
    for (auto& [priv, entry] : *s.registry) {
        int fd = priv->socket;
        uint32_t f = priv->flags;
        if (fd >= 0 && (f & kFlagArmed) && !(f & kFlagNotConnected) &&
            std::find(busy.begin(), busy.end(), priv) == busy.end()) {
            set.push_back(pollfd{fd, POLLIN, 0});
        }
    }
}

// One pass: every armed channel reads what has arrived without waiting; a channel whose callback is
// due (a whole frame buffered, raw input, end of stream, or a failure) is called, without the
// registry mutex, so that callbacks may register, unregister and connect as other threads do.
void runCallbacks(SelectState& s, std::unique_lock<std::mutex>& lock, Timer& timer,
                  std::vector<IPC::IpcPrivate*>& busy)
{
    busy.clear();
    std::vector<IPC::IpcPrivate*> order;
    order.reserve(s.registry->size());
    for (auto& [priv, entry] : *s.registry)
        order.push_back(priv);
    for (IPC::IpcPrivate* key : order) {
        if (!s.registry)
            break;
        // an earlier callback may have removed this channel (the key is compared, never followed)
        auto it = s.registry->find(key);
        if (it == s.registry->end())
            continue;
        IPC::IpcPrivate* priv = it->first;
        Entry entry = it->second;
        uint32_t f = priv->flags;
        if (!entry.callback || priv->socket < 0 || (f & kFlagNotConnected) || !(f & kFlagArmed))
            continue;
        std::unique_lock<std::mutex> reading(priv->readMutex, std::try_to_lock);
        if (!reading.owns_lock()) {
            // a reader at work takes the input itself and re-arms the channel when it is done
            busy.push_back(priv);
            timer.earliest(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
            continue;
        }
        auto now = std::chrono::steady_clock::now();
        Readiness due = priv->pump(now);
        reading.unlock();
        if (!due.ready) {
            if (due.checkInMs >= 0)
                timer.earliest(now + std::chrono::milliseconds(due.checkInMs));
            continue;
        }
        if (priv->eof || priv->error)
            priv->flags.fetch_or(kFlagNotConnected);
        priv->flags.fetch_and(~kFlagArmed);
        s.current = priv;
        tlsCallbackChannel = priv;
        lock.unlock();
        // the channel may be gone after this call (the callback may delete it)
        entry.callback(entry.user, entry.channel);
        lock.lock();
        tlsCallbackChannel = nullptr;
        s.current = nullptr;
        s.cond.notify_all();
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
    std::vector<IPC::IpcPrivate*> busy;
    Timer timer;
    // the first pass looks at every channel: input may be waiting already
    timer.earliest(std::chrono::steady_clock::now());
    rebuild(s, set, busy);
    for (;;) {
        int timeout = timer.timeout(std::chrono::steady_clock::now());
        lock.unlock();
        int rc = ::poll(set.data(), set.size(), timeout);
        lock.lock();
        if (rc > 0 && (set[0].revents & POLLIN)) {
            uint64_t count;
            while (::read(set[0].fd, &count, sizeof count) < 0 && errno == EINTR) {
            }
        }
        timer = Timer();
        if (rc >= 0 && s.registry)
            runCallbacks(s, lock, timer, busy);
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
        rebuild(s, set, busy);
        endPass(s);
    }
}

// Registration of a callback; lock holds the registry mutex. On the select thread (in a callback)
// nothing waits for the thread.
bool registerCallback(SelectState& s, IPC* channel, IPC::IpcPrivate* priv, IPC::DataCallback callback,
                      void* user, std::unique_lock<std::mutex>& lock)
{
    const bool self = tlsOnSelectThread;
    if (!s.registry) {
        s.registry = new Registry;
        if (self) {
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
            s.cond.wait(lock, [&] { return s.started; });
            if (!s.running) {
                delete s.registry;
                s.registry = nullptr;
                pthread_t thread = s.thread;
                lock.unlock();
                ::pthread_join(thread, nullptr);
                return false;
            }
        }
    }
    (*s.registry)[priv] = Entry{callback, user, channel};
    priv->flags.fetch_or(kFlagRegistered | kFlagArmed);
    sendWake(s);
    if (!self)
        waitPass(s, lock);
    return true;
}

bool unregisterCallback(SelectState& s, IPC::IpcPrivate* priv, std::unique_lock<std::mutex>& lock)
{
    const bool self = tlsOnSelectThread;
    if (!s.registry)
        return false;
    // after the return the channel may go: its running callback must have ended
    if (!self)
        s.cond.wait(lock, [&] { return s.current != priv; });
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
    if (self) {
        // cannot join itself: the thread ends after this pass and detaches
        s.selfDetach = true;
        return true;
    }
    pthread_t thread = s.thread;
    sendWake(s);
    // a registry that exists again belongs to a newer thread, started only after this one ended
    s.cond.wait(lock, [&] { return !s.running || s.registry; });
    lock.unlock();
    ::pthread_join(thread, nullptr);
    return true;
}

} // namespace

void setThreadStackSize(long bytes)
{
    gStackSize = bytes;
}

long threadStackSize()
{
    return gStackSize;
}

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
    std::unique_lock<std::mutex> lock(s.mutex);
    // a thread that is still winding down must end before another one starts (unless this is it)
    if (!tlsOnSelectThread)
        s.cond.wait(lock, [&] { return s.registry || !s.running; });
    return callback ? registerCallback(s, this, d, callback, user, lock) : unregisterCallback(s, d, lock);
}

bool onSelectThread()
{
    return tlsOnSelectThread;
}

const IPC::IpcPrivate* callbackChannel()
{
    return tlsCallbackChannel;
}

} // namespace qoripc
