#pragma once

#include "service/callback_data.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qoripc {
class JSObject;
}

namespace qorgui {

class UIProperties;

// One request to a display, from its creation until its final result was taken by a wait or handed
// to its callback. Held only through shared pointers: the process-wide list holds one, and whoever
// works on a transaction holds its own meanwhile.
//
// Lock order: a transaction's mutex, then the list lock; never the list lock while taking a
// transaction's mutex.
class UITransaction : public std::enable_shared_from_this<UITransaction> {
public:
    using Values = std::map<std::string, std::string>;

    UITransaction() = default;
    UITransaction(const UITransaction&) = delete;
    UITransaction& operator=(const UITransaction&) = delete;

    // Takes the next transaction id: 0 first, and 0 again after 2147483647.
    static int32_t nextId();
    // Makes a transaction, ages the finished ones of its region and appends it to the list.
    // Nothing is sent: messageId stays -1.
    static std::shared_ptr<UITransaction> create(int32_t display, int32_t region,
                                                 const std::shared_ptr<UIProperties>& properties,
                                                 const Values& values, const std::string& basedir,
                                                 UICB callback, void* userData);
    // The first listed transaction with that id (or latest message id), or null; a negative message
    // id finds none, since it is what a transaction holds that never sent a request.
    static std::shared_ptr<UITransaction> find(int32_t id);
    static std::shared_ptr<UITransaction> findByMessage(int32_t messageId);
    // Takes the first listed transaction with that id off the list; other holders keep it alive.
    static void remove(int32_t id);
    // Holds the list lock, so that a send and the recording of its message id happen before any
    // reply is looked up. Nothing that takes the list lock itself may be called meanwhile.
    static std::unique_lock<std::mutex> lockList();

    // Reports an event to the callback through the task queue, with copies of the transaction's
    // data. Called with `mutex` held. False when the job could not be queued (the callback then
    // never runs); true otherwise, also when there is no callback or the transaction is unlisted.
    bool notify(UICBType type);
    // Runs the callback on the worker; after UI_CB_RESULT the transaction leaves the list.
    void deliver(UICBType type, std::unique_ptr<UICBData> data);

    // Where a reply comes from: the display, or the page's own script (a "return" or "load" exit).
    enum class ReplyOrigin { kDisplay, kLocal };
    // Applies one reply: statistics, error list, then a final result, an update, nothing (-304), or
    // the next page of a -200 (on a thread of its own when its body holds "<?js"). A null reply
    // counts as one without a result.
    void processReply(const std::shared_ptr<qoripc::JSObject>& reply,
                      ReplyOrigin origin = ReplyOrigin::kDisplay);
    // Sends a next page whose body holds "<?js"; runs on its own thread.
    void continueWith(const std::string& head, const std::string& body);
    // Waits for the final result (ms < 0: without limit, 0: only tests, else at most ms): the
    // result, with the reply and values exchanged for the caller's, the transaction then off the
    // list; -13 when not done in time; -12 at once when it has a callback.
    int wait(qoripc::JSObject& reply, Values& values, int ms);
    // Ends the transaction with result: UI_CB_RESULT, then done. Called with `mutex` held, inside
    // the scope of a WakeWaiters, which wakes the waiters.
    void finish(int32_t finalResult);
    // Wakes the transaction's waiters when the scope ends; declared before the lock of `mutex`, so
    // that they wake after it was released instead of blocking on it once more.
    class WakeWaiters {
    public:
        explicit WakeWaiters(UITransaction& transaction) : transaction_(transaction) {}
        ~WakeWaiters() { transaction_.cond.notify_all(); }
        WakeWaiters(const WakeWaiters&) = delete;
        WakeWaiters& operator=(const WakeWaiters&) = delete;

    private:
        UITransaction& transaction_;
    };
    // Sends a next page that was read (called with `mutex` held): UI_CB_LOAD, or the end with the
    // code of a script error or a failed send.
    void sendPage(const std::string& head, const std::string& body);

    std::mutex mutex;             // guards the fields below while a reply is applied or a waiter looks
    std::condition_variable cond; // signalled when done becomes true (waits use steady_clock)
    int32_t id = -1;
    // The latest request's message id (-1 while none was sent: ids are never negative, so no reply
    // matches it); written under the list lock, read by any thread.
    std::atomic<int32_t> messageId{-1};
    int32_t display = 0;
    int32_t region = -1;
    int32_t age = 0; // finished, later creations of its region; guarded by the list lock
    std::string url;
    std::string basedir;
    std::shared_ptr<UIProperties> properties;
    std::shared_ptr<qoripc::JSObject> reply;
    int32_t result = 0;
    Values values;
    std::vector<UIErrorEntry> errorList;
    std::string scriptError;
    UIStatistics statistics;
    UICB callback = nullptr;
    void* userData = nullptr;
    std::atomic<bool> done{false}; // set once, never cleared; readable without `mutex`
};

// Message ids of the listed transactions of a display (negative: of every display) that have sent
// a request and are not done: what a transport fails with -14 when its link ends.
std::vector<int32_t> pendingMessageIds(int32_t display);
// The same, with `whileListed` run under the same hold of the list lock: a transport forgets a
// link there, so that every request sent on it is among the ids and none sent later is.
std::vector<int32_t> pendingMessageIds(int32_t display, const std::function<void()>& whileListed);

} // namespace qorgui
