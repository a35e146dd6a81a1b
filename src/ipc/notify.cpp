#include "ipc/notify.h"

#include "common/base/log.h"
#include "common/base/timespec.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "ipc/notify_private.h"
#include "ipc/rwlock.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace qoripc {

namespace {

// Largest message the receiver accepts from the server.
constexpr int kMaxMessage = 0x80000;
// Source name of the client's log lines.
constexpr const char* kLogSource = "src/ipc/notify";
// Set by tests to act as if no thread could be started.
std::atomic<bool> failThreadStarts{false};

// One entry of the registration, observer or unicast-error list. Every job holds its
// lock shared until the callback returns; removal takes it exclusively.
struct Entry {
    RWLock lock;
    std::string to;
    std::string notification;
    NotifyCallback full = nullptr;
    NotifyObserverCallback brief = nullptr;
    void* user = nullptr;
    int32_t priority = 0;
};
using EntryPtr = std::shared_ptr<Entry>;

// The parameter of one message, shared by all its deliveries: a large parameter is held once,
// however many callbacks it goes to.
using SharedParameter = std::shared_ptr<const JSObject>;

// One delivery: copies of the message's texts, its shared parameter and the entry's lock held shared.
struct NotifyJob {
    explicit NotifyJob(EntryPtr e) : entry(std::move(e)), guard(entry->lock) { guard.lock(0); }

    EntryPtr entry; // declared before the guard: released after it
    RWLock::Guard guard;
    NotifyCallback full = nullptr;
    NotifyObserverCallback brief = nullptr;
    void* user = nullptr;
    std::string from;
    std::string to;
    std::string notification;
    SharedParameter parameter; // null for observers
    int flags = 0;
};
using JobPtr = std::unique_ptr<NotifyJob>;

// Process-wide client state. Lock order: clientMutex, then connMutex, an entry's lock or the
// pool's mutex; nobody holds a lock while connecting or waiting for an entry's lock exclusively.
struct ClientState {
    std::mutex clientMutex; // the three lists and the default sender
    std::string defaultSender;
    std::vector<EntryPtr> registrations;
    std::vector<EntryPtr> observers;
    std::vector<EntryPtr> unicastErrors;

    std::mutex connMutex; // the connection and the connect attempt in progress
    std::condition_variable connCond;
    std::shared_ptr<TCP> connection;
    bool connecting = false;
    uint64_t attempts = 0;
};

// Never destroyed: detached receiver and callback threads may outlive static destruction.
ClientState& state()
{
    static ClientState* s = new ClientState;
    return *s;
}

// Threads that run callback jobs: at most kMaxCallbackThreads at once, each ending when
// the queue is empty.
struct CallbackPool {
    std::mutex mutex;
    std::condition_variable room;
    std::deque<JobPtr> queue;
    int threads = 0;
};

CallbackPool& pool()
{
    static CallbackPool* p = new CallbackPool;
    return *p;
}

// The entry whose callback this thread runs, so that it can remove itself without waiting on itself.
thread_local const Entry* runningEntry = nullptr;

void runNotifyCallback(JobPtr job)
{
    static const JSObject* const none = new JSObject;
    runningEntry = job->entry.get();
    if (job->full)
        job->full(job->user, job->from, job->to, job->notification, job->parameter ? *job->parameter : *none,
                  job->flags);
    else if (job->brief)
        job->brief(job->user, job->from, job->to, job->notification, job->flags);
    runningEntry = nullptr;
    // the job goes: copies first, then the entry's lock
}

void* callbackWorker(void*)
{
    CallbackPool& p = pool();
    for (;;) {
        JobPtr job;
        {
            std::lock_guard<std::mutex> lock(p.mutex);
            if (p.queue.empty()) {
                --p.threads;
                return nullptr;
            }
            job = std::move(p.queue.front());
            p.queue.pop_front();
        }
        p.room.notify_all();
        runNotifyCallback(std::move(job));
    }
}

// Queues a job and starts a thread for it while fewer than the limit run. A job that
// no thread will ever run is released (its lock freed) and false returned.
bool spawnNotifyCallback(JobPtr job)
{
    CallbackPool& p = pool();
    std::deque<JobPtr> orphans;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.queue.push_back(std::move(job));
        if (p.threads < kMaxCallbackThreads) {
            ++p.threads;
            if (failThreadStarts || create_detached_thread(nullptr, callbackWorker, nullptr) != 0) {
                --p.threads;
                // with a thread running the job still runs; without one nobody would take it
                if (p.threads == 0)
                    orphans.swap(p.queue);
            }
        }
    }
    return orphans.empty();
}

// A callback thread about to wait for other callbacks leaves the count of running threads
// while it waits, so that the jobs it waits for still find a thread.
void stepAsideFromPool()
{
    CallbackPool& p = pool();
    std::deque<JobPtr> orphans;
    std::lock_guard<std::mutex> lock(p.mutex);
    --p.threads;
    if (p.queue.empty() || p.threads >= kMaxCallbackThreads)
        return;
    ++p.threads;
    if (failThreadStarts || create_detached_thread(nullptr, callbackWorker, nullptr) != 0) {
        --p.threads;
        if (p.threads == 0)
            orphans.swap(p.queue);
    }
}

void stepBackIntoPool()
{
    CallbackPool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    ++p.threads;
}

// Waits until the queue has room, so that a flood from the server is held in its socket.
void waitForCallbackRoom()
{
    CallbackPool& p = pool();
    std::unique_lock<std::mutex> lock(p.mutex);
    p.room.wait(lock, [&] { return p.queue.size() < kMaxPendingJobs; });
}

JobPtr makeJob(const EntryPtr& entry, const std::string& from, const std::string& to,
               const std::string& notification, int flags)
{
    JobPtr job(new NotifyJob(entry));
    job->full = entry->full;
    job->brief = entry->brief;
    job->user = entry->user;
    job->from = from;
    job->to = to;
    job->notification = notification;
    job->flags = flags;
    return job;
}

// Calls every unicast-error callback with the message. Caller holds the client mutex.
void startUnicastErrorJobs(const std::vector<EntryPtr>& list, const std::string& from, const std::string& to,
                           const std::string& notification, const SharedParameter& parameter, int flags)
{
    for (const EntryPtr& entry : list) {
        JobPtr job = makeJob(entry, from, to, notification, flags);
        job->parameter = parameter;
        spawnNotifyCallback(std::move(job));
    }
}

// A unicast this process could not send reaches its own unicast-error callbacks.
void reportUnicastError(const std::string& from, const std::string& to, const std::string& notification,
                        const JSObject& parameter, int flags)
{
    if (to == "*")
        return;
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.clientMutex);
    if (st.unicastErrors.empty())
        return;
    startUnicastErrorJobs(st.unicastErrors, from, to, notification,
                          std::make_shared<const JSObject>(parameter), flags);
}

std::string registerText(const std::string& to, const std::string& notification, int priority)
{
    JSObject msg;
    msg("type") = "register";
    msg("to") = to;
    msg("notification") = notification;
    msg("priority") = priority;
    return msg.dump();
}

std::string typeOnlyText(const char* type)
{
    JSObject msg;
    msg("type") = type;
    return msg.dump();
}

// Sends a received message back to the server. Caller holds the client mutex.
void sendBack(const JSObject& msg)
{
    std::string status;
    notifySend(msg.dump(), status);
}

// The parameter of a received message, taken out of it once for all its deliveries.
SharedParameter takeParameter(JSObject& msg)
{
    auto parameter = std::make_shared<JSObject>();
    auto member = msg.members.find("parameter");
    if (msg.getKind() == JSObject::kObject && member != msg.members.end())
        parameter->swap(member->second);
    return parameter;
}

void dispatchNotify(JSObject& msg)
{
    const JSObject& in = msg; // reads must not add members
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.clientMutex);
    if (st.registrations.empty()) {
        sendBack(msg);
        return;
    }
    const std::string to = in("to").getString();
    const std::string from = in("from").getString();
    const std::string notification = in("notification").getString();
    const int flags = in("flags").getInt();
    if (to == "*") {
        SharedParameter parameter;
        for (const EntryPtr& entry : st.registrations) {
            if (entry->notification != notification)
                continue;
            if (!parameter)
                parameter = takeParameter(msg);
            JobPtr job = makeJob(entry, from, to, notification, flags);
            job->parameter = parameter;
            spawnNotifyCallback(std::move(job));
        }
        return;
    }
    EntryPtr best;
    for (const EntryPtr& entry : st.registrations) {
        if (entry->notification != notification || (to != "1" && entry->to != to))
            continue;
        // among equal priorities the later registration wins
        if (!best || entry->priority >= best->priority)
            best = entry;
    }
    if (!best) {
        sendBack(msg);
        return;
    }
    JobPtr job = makeJob(best, from, to, notification, flags);
    job->parameter = takeParameter(msg);
    spawnNotifyCallback(std::move(job));
}

void dispatch(JSObject& msg)
{
    const JSObject& in = msg; // reads must not add members
    const JSObject& typeValue = in("type");
    if (typeValue.getKind() != JSObject::kString)
        return;
    const std::string type = typeValue.text;
    if (type == "notify") {
        waitForCallbackRoom();
        dispatchNotify(msg);
    } else if (type == "unicast_error") {
        waitForCallbackRoom();
        ClientState& st = state();
        std::lock_guard<std::mutex> lock(st.clientMutex);
        if (!st.unicastErrors.empty())
            startUnicastErrorJobs(st.unicastErrors, in("from").getString(), in("to").getString(),
                                  in("notification").getString(), takeParameter(msg), in("flags").getInt());
    } else if (type == "notify_observer") {
        waitForCallbackRoom();
        ClientState& st = state();
        std::lock_guard<std::mutex> lock(st.clientMutex);
        for (const EntryPtr& entry : st.observers)
            spawnNotifyCallback(makeJob(entry, in("from").getString(), in("to").getString(),
                                        in("notification").getString(), in("flags").getInt()));
    }
}

// The receiver thread's body; owns a reference to its connection.
void* notifyReceiver(void* arg)
{
    std::shared_ptr<TCP> channel = std::move(*static_cast<std::shared_ptr<TCP>*>(arg));
    delete static_cast<std::shared_ptr<TCP>*>(arg);
    // notifications serve the screen: this thread logs on the GUI channel
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    std::string text;
    for (;;) {
        int id = 0;
        if (channel->read_msg(kTypeNotify, id, text, kMaxMessage, -1)) {
            notifyDispatch(text);
            continue;
        }
        if (channel->eof() || channel->error())
            break;
        int refusedId = 0;
        long long length = 0;
        if (channel->takeRefusedFrame(refusedId, length) && length < 0) {
            // a length field below 4 counts not even the id: where the next frame starts is
            // unknown, so the connection ends as on a failed read, and the next send makes a new
            // one and registers again
            qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                            "notification frame with length field %lld refused: a length field is at least "
                            "4; the connection is dropped\n",
                            length + 4);
            break;
        }
        // A frame over the limit: its payload is skipped as it arrives, so the frame is dropped and
        // the connection stays, and later notifications still come.
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogWarning,
                        "dropped a notification frame over %d bytes\n", kMaxMessage);
    }
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.connMutex);
    if (st.connection == channel)
        st.connection.reset();
    return nullptr;
}

// Connects without holding a lock, then registers and starts the receiver.
bool connectAndRegister()
{
    ClientState& st = state();
    const char* env = std::getenv("NOTIFY_SERVER");
    const std::string host = env && *env ? env : "127.0.0.1";
    auto channel = std::make_shared<TCP>();
    const bool withPort = host.find(':') != std::string::npos;
    if (!channel->connect(host.c_str(), withPort ? 0 : kNotifyPort, kNotifyConnectMs))
        return false;

    bool ok = true;
    {
        // the registrations are copied and sent under the client mutex, so that a registration
        // added meanwhile is sent exactly once: here or by its own register call
        std::lock_guard<std::mutex> clientLock(st.clientMutex);
        struct Registration {
            std::string to;
            std::string notification;
            int priority;
        };
        std::vector<Registration> copies;
        copies.reserve(st.registrations.size());
        for (const EntryPtr& entry : st.registrations)
            copies.push_back({entry->to, entry->notification, entry->priority});
        const bool observe = !st.observers.empty();

        std::lock_guard<std::mutex> connLock(st.connMutex);
        for (const Registration& r : copies) {
            if (!channel->write_msg(kTypeNotify, 0, registerText(r.to, r.notification, r.priority))) {
                ok = false;
                break;
            }
        }
        if (ok && observe)
            ok = channel->write_msg(kTypeNotify, 0, typeOnlyText("register_observer"));
        if (ok)
            st.connection = channel;
    }
    if (!ok)
        return false;
    auto* arg = new std::shared_ptr<TCP>(channel);
    if (create_detached_thread(nullptr, notifyReceiver, arg) != 0) {
        delete arg;
        std::lock_guard<std::mutex> lock(st.connMutex);
        if (st.connection == channel)
            st.connection.reset();
        return false;
    }
    return true;
}

// Takes the entries that match out of the list. Caller holds the client mutex.
template <typename Match> std::vector<EntryPtr> takeOut(std::vector<EntryPtr>& list, Match match)
{
    std::vector<EntryPtr> removed;
    auto keep =
        std::stable_partition(list.begin(), list.end(), [&](const EntryPtr& e) { return !match(*e); });
    removed.assign(std::make_move_iterator(keep), std::make_move_iterator(list.end()));
    list.erase(keep, list.end());
    return removed;
}

// Waits until no callback of the removed entries runs any more (the entries themselves
// go with their last job). A callback removing its own entry does not wait on itself.
bool finishRemoval(const std::vector<EntryPtr>& removed)
{
    const bool onCallbackThread = runningEntry != nullptr;
    if (onCallbackThread && !removed.empty())
        stepAsideFromPool();
    for (const EntryPtr& entry : removed) {
        if (entry.get() == runningEntry)
            continue;
        RWLock::Guard guard(entry->lock);
        guard.lock(1);
    }
    if (onCallbackThread && !removed.empty())
        stepBackIntoPool();
    return !removed.empty();
}

// Removes the registrations of one receiver name and notification that match; the server
// drops the pair once no registration of this process needs it.
template <typename Match>
bool removeRegistrations(const std::string& to, const std::string& notification, Match match)
{
    ClientState& st = state();
    std::vector<EntryPtr> removed;
    {
        std::lock_guard<std::mutex> lock(st.clientMutex);
        removed = takeOut(st.registrations, [&](const Entry& e) {
            return e.to == to && e.notification == notification && match(e);
        });
        const bool remaining =
            std::any_of(st.registrations.begin(), st.registrations.end(),
                        [&](const EntryPtr& e) { return e->to == to && e->notification == notification; });
        if (!removed.empty() && !remaining) {
            JSObject msg;
            msg("type") = "unregister";
            msg("to") = to;
            msg("notification") = notification;
            std::string status;
            notifySend(msg.dump(), status);
        }
    }
    return finishRemoval(removed);
}

} // namespace

int ipcNotify(const std::string& to, const std::string& notification, const JSObject& parameter, int flags,
              const std::string& from)
{
    ClientState& st = state();
    std::string sender = from;
    if (sender.empty()) {
        std::lock_guard<std::mutex> lock(st.clientMutex);
        sender = st.defaultSender;
    }
    if (sender.empty()) {
        reportUnicastError(sender, to, notification, parameter, flags);
        return -2;
    }
    if (!notifyConnect()) {
        reportUnicastError(sender, to, notification, parameter, flags);
        return -1;
    }
    JSObject msg;
    msg("type") = "notify";
    msg("from") = sender;
    msg("to") = to;
    msg("notification") = notification;
    msg("parameter") = parameter;
    msg("flags") = flags;
    std::string status;
    if (notifySend(msg.dump(), status))
        return 0;
    reportUnicastError(sender, to, notification, parameter, flags);
    return -1;
}

bool notifyConnect()
{
    ClientState& st = state();
    {
        std::unique_lock<std::mutex> lock(st.connMutex);
        if (st.connection)
            return true;
        if (st.connecting) {
            // another thread is connecting: share its result (its attempt is time-limited)
            const uint64_t seen = st.attempts;
            st.connCond.wait(lock, [&] { return st.attempts != seen; });
            return st.connection != nullptr;
        }
        st.connecting = true;
    }
    const bool ok = connectAndRegister();
    {
        std::lock_guard<std::mutex> lock(st.connMutex);
        st.connecting = false;
        ++st.attempts;
    }
    st.connCond.notify_all();
    return ok;
}

void notifyFailThreadStarts(bool fail)
{
    failThreadStarts = fail;
}

int notifyCallbackThreads()
{
    CallbackPool& p = pool();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.threads;
}

void notifyDispatch(const std::string& text)
{
    JSObject msg;
    msg.parse(text.c_str()); // a malformed text counts as far as it parsed
    dispatch(msg);
}

bool notifyConnected()
{
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.connMutex);
    return st.connection != nullptr;
}

bool notifySend(const std::string& text, std::string& status)
{
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.connMutex);
    if (!st.connection) {
        status = "NO IPC";
        return false;
    }
    if (st.connection->write_msg(kTypeNotify, 0, text)) {
        status.clear();
        return true;
    }
    status = st.connection->eof() ? "EOF" : "ERROR";
    return false;
}

bool notifySendRegister(const std::string& to, const std::string& notification, int priority)
{
    std::string status;
    return notifySend(registerText(to, notification, priority), status);
}

bool ipcRegisterNotificationCB(const std::string& to, const std::string& notification,
                               NotifyCallback callback, void* user, int32_t priority)
{
    if (!callback) {
        std::fputs("Using ipcRegisterNotificationCB() for unregistering is deprecated\n", stderr);
        return removeRegistrations(to, notification, [&](const Entry& e) { return e.user == user; });
    }
    auto entry = std::make_shared<Entry>();
    entry->to = to;
    entry->notification = notification;
    entry->full = callback;
    entry->user = user;
    entry->priority = priority;
    ClientState& st = state();
    std::string status;
    {
        std::lock_guard<std::mutex> lock(st.clientMutex);
        st.registrations.push_back(entry);
        if (notifySend(registerText(to, notification, priority), status))
            return true;
    }
    // not connected: connecting sends every registration, this one included
    if (status == "NO IPC")
        notifyConnect();
    return true;
}

bool ipcUnregisterNotificationCB(const std::string& to, const std::string& notification,
                                 NotifyCallback callback, void* user)
{
    return removeRegistrations(to, notification,
                               [&](const Entry& e) { return e.full == callback && e.user == user; });
}

bool ipcRegisterObserver(NotifyObserverCallback callback, void* user)
{
    if (!callback) {
        std::fputs("Using ipcRegisterObserver() for unregistering is deprecated\n", stderr);
        return ipcUnregisterObserver(nullptr, user);
    }
    auto entry = std::make_shared<Entry>();
    entry->brief = callback;
    entry->user = user;
    ClientState& st = state();
    std::string status;
    {
        std::lock_guard<std::mutex> lock(st.clientMutex);
        st.observers.push_back(entry);
        if (st.observers.size() > 1 || notifySend(typeOnlyText("register_observer"), status))
            return true;
    }
    if (status == "NO IPC")
        notifyConnect();
    return true;
}

bool ipcUnregisterObserver(NotifyObserverCallback callback, void* user)
{
    ClientState& st = state();
    std::vector<EntryPtr> removed;
    {
        std::lock_guard<std::mutex> lock(st.clientMutex);
        // a null callback (the deprecated form) removes every observer of that user
        removed = takeOut(st.observers, [&](const Entry& e) {
            return (!callback || e.brief == callback) && e.user == user;
        });
        if (!removed.empty() && st.observers.empty()) {
            std::string status;
            notifySend(typeOnlyText("unregister_observer"), status);
        }
    }
    return finishRemoval(removed);
}

bool ipcRegisterUnicastError(NotifyCallback callback, void* user)
{
    if (!callback) {
        std::fputs("Using ipcRegisterUnicastError() for unregistering is deprecated\n", stderr);
        return ipcUnregisterUnicastError(nullptr, user);
    }
    auto entry = std::make_shared<Entry>();
    entry->full = callback;
    entry->user = user;
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.clientMutex);
    st.unicastErrors.push_back(entry);
    return true;
}

bool ipcUnregisterUnicastError(NotifyCallback callback, void* user)
{
    ClientState& st = state();
    std::vector<EntryPtr> removed;
    {
        std::lock_guard<std::mutex> lock(st.clientMutex);
        removed = takeOut(st.unicastErrors, [&](const Entry& e) {
            return (!callback || e.full == callback) && e.user == user;
        });
    }
    return finishRemoval(removed);
}

void ipcSetNotifySender(const std::string& name)
{
    ClientState& st = state();
    std::lock_guard<std::mutex> lock(st.clientMutex);
    st.defaultSender = name;
}

} // namespace qoripc
