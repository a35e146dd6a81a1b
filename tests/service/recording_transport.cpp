/*
 * Keeps the service's outgoing requests in memory, so that tests can inspect them and decide what
 * comes back. Both send and terminalInfo go through record, which numbers and stores the request
 * under mutex_ and then asks the responder for an answer. An answer passes through a queue with a
 * mutex of its own to answerLoop, which hands it to deliver. Where both locks are held, mutex_ is
 * taken first and the queue's second.
 */
#include "service/recording_transport.h"

#include "common/base/log.h"
#include "service/replies.h"
#include "service/service_test_support.h"

#include <climits>

namespace qortest {

namespace {

// Negative, so that callers can tell it from a message id, which counts up from 0.
constexpr int kNotSent = -14;

} // namespace

RecordingTransport::RecordingTransport(int displays) : displays_(displays), info_(defaultInfo()) {}

RecordingTransport::~RecordingTransport()
{
    {
        std::lock_guard<std::mutex> lock(answers_->mutex);
        // Stopping does not discard answers: the loop ends only once the queue is empty, so the
        // join below also waits for those deliveries.
        answers_->stopping = true;
        answers_->cond.notify_all();
    }
    if (!answerer_.joinable())
        return;
    // the service may drop its last reference on the answering thread itself
    if (answerer_.get_id() == std::this_thread::get_id())
        answerer_.detach();
    else
        answerer_.join();
}

qoripc::JSObject RecordingTransport::defaultInfo()
{
    qoripc::JSObject info;
    info.parse(R"({"result":0,"model":"K480","display":{"width":240,"height":320,"depth":16,"touch":1},)"
               R"("num_keys":15,"audio":0,"video":0,"navigator":1})");
    return info;
}

int RecordingTransport::displayCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return displays_;
}

int RecordingTransport::record(int display, const qorgui::Request& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before an id is taken, so a refused send leaves no gap: after ids 0 and 1 and a
    // failure, the next success gets 2.
    if (failing_)
        return kNotSent;
    const int id = nextMessageId_;
    nextMessageId_ = id == INT_MAX ? 0 : id + 1;
    requests_.push_back({display, id, request.dump()});
    if (responder_) {
        // Runs with mutex_ held, so a responder that calls back into a locking method such as
        // count() would deadlock.
        if (std::optional<std::string> answer = responder_(requests_.back())) {
            std::lock_guard<std::mutex> queued(answers_->mutex);
            answers_->answers.emplace_back(id, std::move(*answer));
            answers_->cond.notify_all();
        }
    }
    recorded_.notify_all();
    return id;
}

int RecordingTransport::send(int display, const qorgui::Request& request)
{
    return record(display, request);
}

int RecordingTransport::terminalInfo(int display, qoripc::JSObject& info)
{
    qoripc::JSObject request;
    request("action") = "info";
    // The request takes a message id and reaches the responder like a send does.
    if (record(display, request) < 0) {
        info = qoripc::JSObject();
        return kNotSent;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    info = info_;
    return info_("result").getInt();
}

void RecordingTransport::setInfo(const qoripc::JSObject& info)
{
    std::lock_guard<std::mutex> lock(mutex_);
    info_ = info;
}

void RecordingTransport::setNextMessageId(int next)
{
    std::lock_guard<std::mutex> lock(mutex_);
    nextMessageId_ = next;
}

void RecordingTransport::failSends(bool fail)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = fail;
}

std::vector<RecordingTransport::Request> RecordingTransport::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t RecordingTransport::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.size();
}

void RecordingTransport::clearRecords()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

bool RecordingTransport::waitForCount(size_t n) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases mutex_, which lets record add requests meanwhile. After clearRecords the
    // count starts from 0 again.
    return recorded_.wait_for(lock, kThreadDeadline, [&] { return requests_.size() >= n; });
}

RecordingTransport::Request RecordingTransport::request(size_t i) const
{
    if (!waitForCount(i + 1))
        return {-1, -1, std::string()};
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_[i];
}

void RecordingTransport::deliver(int messageId, const std::string& text)
{
    // as a transport's receive thread, on the library's channel
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    qorgui::recvMessage(messageId, text);
}

void RecordingTransport::answerWith(Responder responder)
{
    std::lock_guard<std::mutex> lock(mutex_);
    responder_ = std::move(responder);
    // One thread serves all later responders too; it gets its own shared_ptr to the queue.
    if (responder_ && !answerer_.joinable())
        answerer_ = std::thread(answerLoop, answers_);
}

void RecordingTransport::answerLoop(const std::shared_ptr<AnswerQueue>& queue)
{
    std::unique_lock<std::mutex> lock(queue->mutex);
    for (;;) {
        queue->cond.wait(lock, [&] { return queue->stopping || !queue->answers.empty(); });
        if (queue->answers.empty())
            return;
        const std::pair<int, std::string> answer = std::move(queue->answers.front());
        queue->answers.pop_front();
        // Unlocked during delivery, because the service may send again from there and record needs
        // this mutex to queue the next answer.
        lock.unlock();
        deliver(answer.first, answer.second);
        lock.lock();
    }
}

} // namespace qortest
