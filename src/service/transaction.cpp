#include "service/transaction.h"

#include "common/base/log.h"
#include "ipc/json.h"
#include "service/id_counter.h"
#include "service/task_queue.h"
#include "service/test_seams.h"

namespace qorgui {

namespace {

// The list and the id counter live for the whole process: the worker and detached threads may
// still look transactions up while it exits.
struct TransactionList {
    std::mutex lock;
    std::vector<std::shared_ptr<UITransaction>> items;
};

TransactionList& transactionList()
{
    static TransactionList* const list = new TransactionList;
    return *list;
}

IdCounter gTransactionIds;

// The task-queue job that hands one event to a callback.
struct DeliveryJob {
    std::shared_ptr<UITransaction> transaction;
    UICBType type;
    std::unique_ptr<UICBData> data;
};

void runDelivery(void* argument)
{
    std::unique_ptr<DeliveryJob> job(static_cast<DeliveryJob*>(argument));
    job->transaction->deliver(job->type, std::move(job->data));
}

} // namespace

int32_t UITransaction::nextId()
{
    return gTransactionIds.take();
}

std::shared_ptr<UITransaction> UITransaction::create(int32_t display, int32_t region,
                                                     const std::shared_ptr<UIProperties>& properties,
                                                     const Values& values, const std::string& basedir,
                                                     UICB callback, void* userData)
{
    auto transaction = std::make_shared<UITransaction>();
    transaction->id = nextId();
    transaction->display = display;
    transaction->region = region;
    transaction->properties = properties;
    transaction->values = values;
    transaction->basedir = basedir;
    transaction->callback = callback;
    transaction->userData = userData;

    std::vector<std::shared_ptr<UITransaction>> aged; // released after the lock
    TransactionList& list = transactionList();
    std::lock_guard<std::mutex> lock(list.lock);
    // ageing: a finished transaction nobody took goes when the eleventh of its region follows it
    for (auto it = list.items.begin(); it != list.items.end();) {
        UITransaction& other = **it;
        if (other.region == region && other.done.load() && ++other.age > 10) {
            aged.push_back(std::move(*it));
            it = list.items.erase(it);
        } else {
            ++it;
        }
    }
    list.items.push_back(transaction);
    return transaction;
}

std::shared_ptr<UITransaction> UITransaction::find(int32_t id)
{
    TransactionList& list = transactionList();
    std::lock_guard<std::mutex> lock(list.lock);
    for (const auto& transaction : list.items)
        if (transaction->id == id)
            return transaction;
    return nullptr;
}

std::shared_ptr<UITransaction> UITransaction::findByMessage(int32_t messageId)
{
    // no request goes out under a negative id: -1 is what a transaction that sent nothing holds, and
    // a reply under it (0xFFFFFFFF on the wire) answers none of them
    if (messageId < 0)
        return nullptr;
    TransactionList& list = transactionList();
    std::lock_guard<std::mutex> lock(list.lock);
    for (const auto& transaction : list.items)
        if (transaction->messageId.load() == messageId)
            return transaction;
    return nullptr;
}

void UITransaction::remove(int32_t id)
{
    std::shared_ptr<UITransaction> removed; // released after the lock, in case it was the last holder
    TransactionList& list = transactionList();
    std::lock_guard<std::mutex> lock(list.lock);
    for (auto it = list.items.begin(); it != list.items.end(); ++it) {
        if ((*it)->id == id) {
            removed = std::move(*it);
            list.items.erase(it);
            return;
        }
    }
}

std::unique_lock<std::mutex> UITransaction::lockList()
{
    return std::unique_lock<std::mutex>(transactionList().lock);
}

bool UITransaction::notify(UICBType type)
{
    if (!callback)
        return true;
    auto data = std::make_unique<UICBDataObject>(id, result, url, values, errorList, scriptError, statistics);
    std::shared_ptr<UITransaction> self = find(id);
    if (!self)
        return true;
    auto job = std::make_unique<DeliveryJob>(DeliveryJob{std::move(self), type, std::move(data)});
    if (!TaskQueue::instance().post(runDelivery, job.get()))
        return false;
    job.release(); // the job owns it now
    return true;
}

void UITransaction::deliver(UICBType type, std::unique_ptr<UICBData> data)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    callback(userData, type, *data);
    data.reset();
    if (type == UI_CB_RESULT)
        remove(id);
}

void UITransaction::finish(int32_t finalResult)
{
    result = finalResult;
    notify(UI_CB_RESULT);
    done = true;
}

std::vector<int32_t> pendingMessageIds(int32_t display)
{
    return pendingMessageIds(display, [] {});
}

std::vector<int32_t> pendingMessageIds(int32_t display, const std::function<void()>& whileListed)
{
    std::vector<int32_t> ids;
    TransactionList& list = transactionList();
    std::lock_guard<std::mutex> lock(list.lock);
    for (const auto& transaction : list.items) {
        const int32_t messageId = transaction->messageId.load();
        if ((display < 0 || transaction->display == display) && messageId >= 0 && !transaction->done.load())
            ids.push_back(messageId);
    }
    whileListed();
    return ids;
}

namespace seams {

void setNextTransactionId(int32_t next)
{
    gTransactionIds.reset(next);
}

void forgetTransactions()
{
    std::vector<std::shared_ptr<UITransaction>> items; // released after the lock
    TransactionList& list = transactionList();
    std::lock_guard<std::mutex> lock(list.lock);
    items.swap(list.items);
}

} // namespace seams

} // namespace qorgui
