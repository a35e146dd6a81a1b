#pragma once

#include "gui/service/transport.h"
#include "ipc/json.h"

#include <mutex>
#include <string>
#include <vector>

namespace qortest {

// A transport that sends nothing: it records every request with the message id it gave it, and
// answers "info" from a canned reply. Thread-safe.
class RecordingTransport : public qorgui::Transport {
public:
    struct Request {
        int display;
        int messageId;
        std::string text; // the request as JSObject::dump writes it
    };

    explicit RecordingTransport(int displays = 1);

    int displayCount() override;
    // Records the request; the next message id (0 first, 0 again after 2147483647), or -14.
    int send(int display, const qoripc::JSObject& request) override;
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

    // The "info" reply of the test display server (tests/peers/fake_guisvc.py).
    static qoripc::JSObject defaultInfo();

private:
    int record(int display, const qoripc::JSObject& request);

    mutable std::mutex mutex_;
    int displays_;
    int nextMessageId_ = 0;
    bool failing_ = false;
    qoripc::JSObject info_;
    std::vector<Request> requests_;
};

} // namespace qortest
