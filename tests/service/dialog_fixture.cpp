/*
 * Gives the dialog tests a fresh service, a recording transport and pauses that are noted instead
 * of slept. Requests are counted from the end of SetUp, so index 0 in request(), answer() and
 * sent() is the first one the test itself causes. Callback events and pauses can arrive from other
 * threads, so both are kept under a mutex and handed out as copies.
 */
#include "service/dialog_fixture.h"

#include "common/fs/path.h"
#include "service/display_properties.h"
#include "service/properties.h"
#include "service/service_test_support.h"
#include "service/test_seams.h"
#include "support/test_support.h"
#include "template/script_handler.h"

#include <unistd.h>

namespace qortest {

namespace {

std::mutex gPauseLock;
std::vector<int> gPauses;

void recordPause(int ms)
{
    std::lock_guard<std::mutex> lock(gPauseLock);
    gPauses.push_back(ms);
}

bool exitHandler(void*, const std::string& args, std::map<std::string, std::string>&, std::string&,
                 std::string&, std::string& exitText, const qorhtml::ExtContext*)
{
    exitText = args;
    return true;
}

bool failHandler(void*, const std::string& args, std::map<std::string, std::string>&, std::string&,
                 std::string& err, std::string&, const qorhtml::ExtContext*)
{
    err = args;
    return false;
}

bool warnHandler(void*, const std::string& args, std::map<std::string, std::string>&, std::string&,
                 std::string& err, std::string&, const qorhtml::ExtContext*)
{
    err = args;
    return true;
}

const char* typeName(qorgui::UICBType type)
{
    // Indexed directly by the enum value, so the order must follow UICBType and a new type needs a
    // name here.
    static const char* const kNames[] = {"RESULT", "UPDATE", "LOAD", "ERROR_LIST", "STATISTICS"};
    return kNames[type];
}

} // namespace

void CallbackLog::callback(void* user, qorgui::UICBType type, qorgui::UICBData& data)
{
    auto* log = static_cast<CallbackLog*>(user);
    std::lock_guard<std::mutex> lock(log->mutex_);
    // The event takes copies of the data, so tests can inspect it after the callback has returned,
    // along with the thread it ran on.
    log->events_.push_back({type, data.txnId(), data.resultRef(), data.values(), data.errorList(), data.url(),
                            data.statistics(), std::this_thread::get_id()});
    log->cond_.notify_all();
}

bool CallbackLog::wait(size_t n)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so events that arrived before the call count too.
    return cond_.wait_for(lock, kThreadDeadline, [&] { return events_.size() >= n; });
}

std::vector<CallbackEvent> CallbackLog::events()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::string CallbackLog::types()
{
    std::string out;
    for (const CallbackEvent& event : events())
        out += (out.empty() ? "" : ",") + std::string(typeName(event.type));
    return out;
}

void DialogTest::SetUp()
{
    freshService();
    {
        std::lock_guard<std::mutex> lock(gPauseLock);
        gPauses.clear();
    }
    // The directory must change before currentDir() is read, because the expected resource paths
    // are built from it.
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    const std::string cwd = qorhtml::currentDir();
    resource_ = cwd + "/www/K480";
    default_ = cwd + "/www/default";
    transport_ = std::make_shared<RecordingTransport>();
    qorgui::setTransport(transport_);
    qorgui::seams::setSleep(recordPause);
    qorhtml::register_script_handler("exit", exitHandler, nullptr);
    qorhtml::register_script_handler("fail", failHandler, nullptr);
    qorhtml::register_script_handler("warn", warnHandler, nullptr);
    // Asking for the properties here makes their "info" request happen now, through the transport
    // just installed.
    ASSERT_EQ(qorgui::getProperties(0)->resource_path, resource_);
    // Taken last: with one request already recorded, base_ is 1 and request(0) means the
    // transport's request 1.
    base_ = transport_->count();
}

void DialogTest::TearDown()
{
    qorgui::setTransport(nullptr);
}

std::vector<qoripc::JSObject> DialogTest::sent() const
{
    std::vector<qoripc::JSObject> out;
    const std::vector<RecordingTransport::Request> all = transport_->requests();
    for (size_t i = base_; i < all.size(); ++i) {
        out.emplace_back();
        out.back().parse(all[i].text.c_str());
    }
    return out;
}

RecordingTransport::Request DialogTest::request(size_t i) const
{
    return transport_->request(base_ + i);
}

void DialogTest::answer(size_t i, const std::string& text) const
{
    const RecordingTransport::Request r = request(i);
    // A negative message id means no request came; the assertion then returns before anything is
    // delivered.
    ASSERT_GE(r.messageId, 0) << "no request " << i;
    RecordingTransport::deliver(r.messageId, text);
}

std::vector<int> DialogTest::pauses()
{
    std::lock_guard<std::mutex> lock(gPauseLock);
    return gPauses;
}

} // namespace qortest
