#pragma once

#include "ipc/json.h"
#include "service/callback_data.h"
#include "service/recording_transport.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qortest {

// What one callback saw.
struct CallbackEvent {
    qorgui::UICBType type;
    int32_t txnId;
    int32_t result;
    std::map<std::string, std::string> values;
    std::vector<qorgui::UIErrorEntry> errors;
    std::string url;
    qorgui::UIStatistics statistics;
    std::thread::id thread;
};

// Collects callback events; wait() blocks until n have arrived (false at the deadline).
class CallbackLog {
public:
    static void callback(void* user, qorgui::UICBType type, qorgui::UICBData& data);
    bool wait(size_t n);
    std::vector<CallbackEvent> events();
    // The event types in order, as "STATISTICS,ERROR_LIST,RESULT".
    std::string types();

private:
    std::mutex mutex_;
    std::condition_variable cond_;
    std::vector<CallbackEvent> events_;
};

// The dialog suites' ground: the fixture tree tests/data/gui as working directory (the terminal's
// model K480 has a resource directory of its own, www/default is the default directory), a
// recording transport, pauses that return at once (recorded), and three template handlers: "exit"
// ends the page with its argument as exit text, "fail" fails with its argument as error line,
// "warn" reports it as an error line and goes on.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The parsed requests sent since the set-up (the properties' "info" request is not among them).
    std::vector<qoripc::JSObject> sent() const;
    // The i-th request since the set-up, waiting for it.
    RecordingTransport::Request request(size_t i) const;
    // Waits for i-th request and answers it with text on this thread.
    void answer(size_t i, const std::string& text) const;
    // The pauses taken since the set-up, in ms.
    static std::vector<int> pauses();

    // The working directory: a subclass may name another tree in its constructor.
    std::string root_ = sourcePath("tests/data/gui");
    std::string resource_; // www/K480, absolute
    std::string default_;  // www/default, absolute
    std::shared_ptr<RecordingTransport> transport_;
    size_t base_ = 0; // requests recorded before the test's own
};

} // namespace qortest
