// The replies a dialog's own script gives: applied to their transaction on the task-queue worker.
#include "service/shortcut_replies.h"

#include "common/base/log.h"
#include "ipc/json.h"
#include "service/log_redact.h"
#include "service/request_builders.h"
#include "service/result_codes.h"
#include "service/task_queue.h"
#include "service/transaction.h"

#include <mutex>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/shortcut_replies";

// A reply produced here, applied on the task-queue worker.
struct ReplyJob {
    std::shared_ptr<UITransaction> transaction;
    std::shared_ptr<qoripc::JSObject> reply;
};

void runReplyJob(void* argument)
{
    std::unique_ptr<ReplyJob> job(static_cast<ReplyJob*>(argument));
    job->transaction->processReply(job->reply, UITransaction::ReplyOrigin::kLocal);
}

// Queues a reply for a transaction on the worker; false when the queue refused it.
bool postReply(const std::shared_ptr<UITransaction>& transaction, const qoripc::JSObject& reply)
{
    auto job = std::make_unique<ReplyJob>(ReplyJob{transaction, std::make_shared<qoripc::JSObject>(reply)});
    if (!TaskQueue::instance().post(runReplyJob, job.get()))
        return false;
    job.release(); // the queue owns it now
    return true;
}

void logShortcut(const qoripc::JSObject& reply)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "recv message (req_id=shortcut): %s\n",
                    redactForLog(reply.dump()).c_str());
}

} // namespace

int shortcutReply(int display, int region, const std::shared_ptr<UIProperties>& properties,
                  const std::map<std::string, std::string>& values, const qoripc::JSObject& request,
                  const qoripc::JSObject& reply, UICB callback, void* userData)
{
    const std::shared_ptr<UITransaction> transaction = UITransaction::create(
        display, region, properties, values, memberText(request("basedir")), callback, userData);
    logShortcut(reply);
    if (!postReply(transaction, reply)) {
        const UITransaction::WakeWaiters wake(*transaction);
        std::lock_guard<std::mutex> lock(transaction->mutex);
        transaction->finish(kResultNotSent);
    }
    return transaction->id;
}

int shortcutReplyOn(int32_t txnId, const qoripc::JSObject& request, const qoripc::JSObject& reply)
{
    const std::shared_ptr<UITransaction> transaction = UITransaction::find(txnId);
    if (!transaction)
        return kResultNoTransaction;
    transaction->basedir = memberText(request("basedir"));
    {
        std::unique_lock<std::mutex> lock = UITransaction::lockList();
        // the region is read by the ageing walk under the list lock
        transaction->region = request.exists("reg_id") ? request("reg_id").getInt() : -1;
    }
    logShortcut(reply);
    // the caller holds the transaction's mutex and ends it with this code
    return postReply(transaction, reply) ? txnId : kResultNotSent;
}

} // namespace qorgui
