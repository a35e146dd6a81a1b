/*
 * Takes requests in place of a real display link: send() and terminalInfo() both go through
 * record(), which hands out the message ids and keeps each request's text. One mutex guards the
 * request list, the next id, the failure switch and the canned reply. requests() returns a copy,
 * so a test can walk it while other threads go on sending.
 */
#include "gui/service/recording_transport.h"

#include <climits>

namespace qortest {

namespace {

constexpr int kNotSent = -14;

} // namespace

RecordingTransport::RecordingTransport(int displays) : displays_(displays), info_(defaultInfo()) {}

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

int RecordingTransport::record(int display, const qoripc::JSObject& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Tested before an id is taken, so a refused request leaves no gap in the numbering.
    if (failing_)
        return kNotSent;
    const int id = nextMessageId_;
    // Wraps by hand, because adding 1 to INT_MAX would overflow a signed int.
    nextMessageId_ = id == INT_MAX ? 0 : id + 1;
    requests_.push_back({display, id, request.dump()});
    return id;
}

int RecordingTransport::send(int display, const qoripc::JSObject& request)
{
    return record(display, request);
}

int RecordingTransport::terminalInfo(int display, qoripc::JSObject& info)
{
    qoripc::JSObject request;
    request("action") = "info";
    // record() locks the mutex itself and std::mutex is not recursive, so the lock below may only
    // be taken after this call returns.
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

} // namespace qortest
