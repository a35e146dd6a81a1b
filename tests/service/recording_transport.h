#pragma once

#include "ipc/json.h"
#include "service/request.h"
#include "service/transport.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qortest {

// A transport that sends nothing: it records every request with the message id it gave it, and
// answers "info" from a canned reply. Replies reach the service as a display's would, through
// qorgui::recvMessage: from a test thread (deliver), or from a thread of the transport's own that
// answers every request (answerWith). Thread-safe.
class RecordingTransport : public qorgui::Transport {
public:
    struct Request {
        int display;
        int messageId;
        std::string text; // the request as JSObject::dump writes it
    };
    // The reply to a request, or nothing to leave it unanswered.
    using Responder = std::function<std::optional<std::string>(const Request&)>;

    explicit RecordingTransport(int displays = 1);
    ~RecordingTransport() override;

    int displayCount() override;
    // Records the request; the next message id (0 first, 0 again after 2147483647), or -14.
    int send(int display, const qorgui::Request& request) override;
    // Records {"action":"info"} like a send, then hands out the canned reply and its "result".
    int terminalInfo(int display, qoripc::JSObject& info) override;

    // The reply "info" gets; at first the one the test display server gives.
    void setInfo(const qoripc::JSObject& info);
    // The message id the next request gets.
    void setNextMessageId(int next);
    // While set, nothing is sent or recorded: sends give -14, "info" a null reply and -14.
    void failSends(bool fail);

    std::vector<Request> requests() const;
    size_t count() const;
    // Forgets the requests recorded so far (message ids go on).
    void clearRecords();
    // Waits until at least n requests were recorded; false at the deadline.
    bool waitForCount(size_t n) const;
    // The request recorded at index i, waiting for it; a request with message id -1 at the deadline.
    Request request(size_t i) const;

    // Hands a reply text for a message id to the service on the calling thread.
    static void deliver(int messageId, const std::string& text);
    // From now on every recorded request is answered with the responder's text on the transport's
    // answering thread, after its send has returned (null: stop answering; queued answers still go).
    void answerWith(Responder responder);

    // The "info" reply of the test display server (tests/peers/fake_guisvc.py).
    static qoripc::JSObject defaultInfo();

private:
    // Answers waiting for the answering thread; shared with it, so that it may outlive the
    // transport when the service drops its last reference on that very thread.
    struct AnswerQueue {
        std::mutex mutex;
        std::condition_variable cond;
        std::deque<std::pair<int, std::string>> answers;
        bool stopping = false;
    };

    int record(int display, const qorgui::Request& request);
    static void answerLoop(const std::shared_ptr<AnswerQueue>& queue);

    mutable std::mutex mutex_;
    mutable std::condition_variable recorded_;
    int displays_;
    int nextMessageId_ = 0;
    bool failing_ = false;
    qoripc::JSObject info_;
    std::vector<Request> requests_;

    Responder responder_;
    std::shared_ptr<AnswerQueue> answers_ = std::make_shared<AnswerQueue>();
    std::thread answerer_;
};

} // namespace qortest
