/*
 * Gives threads blocking access to the outcome of a transaction, found by its id. The blocking
 * waits all end in UITransaction::wait, which sleeps on the transaction's condition variable until
 * done is set, moves the outcome out and removes the transaction, so an outcome can be taken once.
 * waitResult adds the copy of error details into the calling thread's context; the polled,
 * synchronous and cancelling variants differ in the time limit they pass and in what they do after
 * a timeout.
 */
#include "service/waits.h"

#include "common/base/log.h"
#include "ipc/json.h"
#include "service/request_builders.h"
#include "service/result_codes.h"
#include "service/test_seams.h"
#include "service/thread_context.h"
#include "service/transaction.h"
#include "service/transport.h"

#include <atomic>
#include <chrono>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/waits";

constexpr int kPollStepMs = 200;
constexpr int kUnlimited = -1;

// the bound of the synchronous calls: none until a program sets one
std::atomic<int> gSyncWaitLimit{kUnlimited};

} // namespace

int UITransaction::wait(qoripc::JSObject& replyOut, Values& valuesOut, int ms)
{
    if (callback)
        return kResultNoTransaction;
    int32_t taken;
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (ms < 0) {
            cond.wait(lock, [this] { return done.load(); });
        } else if (ms > 0) {
            // A fixed deadline keeps early wake-ups from extending the wait: with ms = 500 the
            // total stays 500 however often the predicate is rechecked.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            if (!cond.wait_until(lock, deadline, [this] { return done.load(); }))
                return kResultTimedOut;
        } else if (!done.load()) {
            return kResultTimedOut;
        }
        // A transaction can finish without a reply; the caller then gets a default object.
        if (!reply)
            reply = std::make_shared<qoripc::JSObject>();
        reply->swap(replyOut);
        values.swap(valuesOut);
        taken = result;
    }
    remove(id);
    return taken;
}

int waitResult(int32_t txnId, qoripc::JSObject& reply, std::map<std::string, std::string>& values, int ms)
{
    reply = qoripc::JSObject();
    values.clear();
    // This reference keeps the transaction alive after wait() has removed it from the list, which
    // the reads below depend on.
    const std::shared_ptr<UITransaction> transaction = UITransaction::find(txnId);
    if (!transaction)
        return kResultNoTransaction;
    const int r = transaction->wait(reply, values, ms);
    ThreadContext* context = threadContext();
    std::lock_guard<std::mutex> lock(transaction->mutex);
    // Copied for a timeout or a refused wait too; only an unknown id leaves the context as it was.
    context->statistics = transaction->statistics;
    context->errors = transaction->errorList;
    context->script_error = transaction->scriptError;
    return r;
}

int waitValues(int32_t txnId, std::map<std::string, std::string>& values, int ms)
{
    qoripc::JSObject reply;
    return waitResult(txnId, reply, values, ms);
}

int uiInvokeWait(int32_t txnId, std::map<std::string, std::string>& values, int ms)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    return waitValues(txnId, values, ms);
}

int waitSynchronous(int32_t txnId, qoripc::JSObject& reply, std::map<std::string, std::string>& values)
{
    const int limit = gSyncWaitLimit.load();
    // 0 would mean "only test" to waitResult: a bound of 0 still waits a millisecond
    return waitResult(txnId, reply, values, limit < 0 ? kUnlimited : (limit == 0 ? 1 : limit));
}

int setSyncWaitLimit(int ms)
{
    // Negative limits are stored as -1: after setSyncWaitLimit(0), a call with -5 returns 0 and
    // stores -1.
    return gSyncWaitLimit.exchange(ms < 0 ? -1 : ms);
}

int waitPolled(int32_t txnId, std::map<std::string, std::string>& values, const std::function<bool()>& goOn)
{
    for (;;) {
        const int r = waitValues(txnId, values, kPollStepMs);
        if (r != kResultTimedOut)
            return r;
        // Asked only between steps, so a stop can take effect up to 200 ms late.
        if (!goOn())
            return uiInvokeCancel(txnId, values);
    }
}

int uiInvokeCancel(int32_t txnId, std::map<std::string, std::string>& values)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    const std::shared_ptr<UITransaction> transaction = UITransaction::find(txnId);
    if (!transaction) {
        values.clear();
        return 0;
    }
    // wait() refuses transactions with a callback, so for them its code is replaced by 0 below.
    const bool hasCallback = transaction->callback != nullptr;
    if (transaction->done.load()) {
        const int r = uiInvokeWait(txnId, values, 0);
        return hasCallback ? 0 : r;
    }
    qoripc::JSObject request;
    {
        std::lock_guard<std::mutex> lock(transaction->mutex);
        // The request is built under the lock, which is released before sending.
        request = cancelRequest(transaction->region, transaction->properties.get());
    }
    const int messageId = sendMessage(transaction->display, request);
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "send break (req_id=%d)\n", messageId);
    // The transaction stays listed here, so it can still be waited for or cancelled again.
    if (messageId < 0)
        return messageId;
    const int r = uiInvokeWait(txnId, values, seams::cancelWaitMs());
    return hasCallback ? 0 : r;
}

} // namespace qorgui
