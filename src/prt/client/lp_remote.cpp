#include "prt/client/lp_remote.h"

#include "common/base/string_helpers.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "prt/client/client_log.h"
#include "service/request_builders.h"
#include "service/request_inline.h"
#include "service/test_seams.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace qorprt {

namespace {

using qorhtml::dbgLog;
using qorhtml::kLogError;
using qorhtml::kLogInfo;
using qorhtml::kLogNote;

// How much of a "host:N" printer name is looked at.
constexpr size_t kMaxNameLength = 255;

// The one job of the process. `busy` is set under `stateLock` by whoever starts a job or query,
// which then owns it. A job's link and reply are handed over under `replyLock` once its request
// went out; from then on only a holder of that lock touches them.
struct JobState {
    std::mutex nameMutex;
    std::string printerName; // LPD, read while empty

    std::mutex stateLock;
    std::atomic<bool> busy{false};
    std::atomic<bool> remote{false}; // the owner's link leads to another host

    std::mutex replyLock;
    std::unique_ptr<qoripc::IPC> link; // the sent job's link, until its reply was read
    std::atomic<bool> stored{false};   // the reply was read with keep and waits to be collected
    std::string replyBuffer;           // the payload of the last reply read
};

// Never destroyed: a completion thread may still wait when the process ends.
JobState& jobState()
{
    static JobState* state = new JobState;
    return *state;
}

std::string printerName()
{
    JobState& state = jobState();
    std::lock_guard<std::mutex> lock(state.nameMutex);
    if (state.printerName.empty())
        qorhtml::getEnv("LPD", state.printerName);
    if (state.printerName.empty())
        state.printerName = ":0";
    return state.printerName;
}

std::unique_ptr<qoripc::IPC> connectTcp(const PrinterAddress& address)
{
    auto link = std::make_unique<qoripc::TCP>();
    const char* host = address.host.c_str();
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        // each attempt is bounded: an unanswered SYN would otherwise hold the caller for minutes
        if (link->connect(host, address.port, qorgui::seams::connectTimeoutMs())) {
            dbgLog(kLogSource, __LINE__, kLogInfo, "connected to %s:%d\n", host, address.port);
            return link;
        }
        dbgLog(kLogSource, __LINE__, kLogNote, "failed to connect to %s:%d (retry in 1 sec)\n", host,
               address.port);
        qorgui::seams::sleepMs(kRetryPauseMs);
    }
    dbgLog(kLogSource, __LINE__, kLogError, "failed to connect to %s:%d\n", host, address.port);
    return nullptr;
}

std::unique_ptr<qoripc::IPC> connectPipe(const PrinterAddress& address)
{
    auto link = std::make_unique<qoripc::Pipe>();
    const char* path = address.path.c_str();
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (link->connect(path)) {
            dbgLog(kLogSource, __LINE__, kLogInfo, "connected to %s\n", path);
            return link;
        }
        dbgLog(kLogSource, __LINE__, kLogNote, "failed to open %s (retry in 1 sec)\n", path);
        qorgui::seams::sleepMs(kRetryPauseMs);
    }
    dbgLog(kLogSource, __LINE__, kLogError, "failed to open %s\n", path);
    return nullptr;
}

void endJob()
{
    jobState().busy = false;
}

} // namespace

PrinterAddress parsePrinterAddress(const std::string& name)
{
    PrinterAddress address;
    if (name.find(':') == std::string::npos) {
        address.path = name;
        return address;
    }
    const std::string text = name.substr(0, kMaxNameLength);
    const size_t colon = text.find(':');
    address.tcp = true;
    address.host = text.substr(0, colon);
    long long number = 0;
    if (colon != std::string::npos)
        number = std::strtoll(text.c_str() + colon + 1, nullptr, 10);
    // the port wraps at 65536 whatever the number (strtoll saturates far beyond it)
    const long long port = ((kPrinterBasePort + number % 65536) % 65536 + 65536) % 65536;
    address.port = static_cast<unsigned short>(port);
    if (address.host.empty())
        address.host = "127.0.0.1";
    address.remote = address.host != "127.0.0.1" && address.host != "localhost";
    return address;
}

std::unique_ptr<qoripc::IPC> connectPrinter()
{
    JobState& state = jobState();
    state.remote = false;
    const std::string name = printerName();
    dbgLog(kLogSource, __LINE__, kLogInfo, "LPD=%s\n", name.c_str());
    const PrinterAddress address = parsePrinterAddress(name);
    if (!address.tcp)
        return connectPipe(address);
    state.remote = address.remote;
    return connectTcp(address);
}

bool beginPrintJob()
{
    JobState& state = jobState();
    std::lock_guard<std::mutex> lock(state.stateLock);
    if (state.busy)
        return false;
    state.busy = true;
    return true;
}

void abandonPrintJob()
{
    endJob();
}

int replyResult(const qoripc::JSObject& reply)
{
    return qorgui::replyNumber(reply).value_or(kPrtBadReply);
}

int decodeReply(const std::string& payload, qoripc::JSObject& reply)
{
    if (reply.parse(payload.c_str()) < 0)
        reply = qoripc::JSObject();
    return replyResult(reply);
}

QueryResult queryPrinter(const std::string& action, const std::string& device)
{
    // busy is taken before the link is made, so that others get -1 at once meanwhile instead of
    // waiting for up to 30 connection attempts
    if (!beginPrintJob())
        return {kPrtBusy, 0};
    std::unique_ptr<qoripc::IPC> link = connectPrinter();
    if (!link) {
        endJob();
        dbgLog(kLogSource, __LINE__, kLogError, "no ipc, send message failed\n");
        return {kPrtNoLink, 0};
    }
    qoripc::JSObject request;
    request("action") = action;
    if (!device.empty())
        request("device") = device;
    const std::string text = request.dump();
    if (!link->write_msg(qoripc::kTypePrinter, 0, text)) {
        link.reset();
        endJob();
        dbgLog(kLogSource, __LINE__, kLogError, "send message failed: %s\n", text.c_str());
        return {kPrtNoLink, 0};
    }
    dbgLog(kLogSource, __LINE__, kLogInfo, "send message: %s\n", text.c_str());
    int id = 0;
    std::string payload;
    const bool read = link->read_msg(qoripc::kTypePrinter, id, payload, kMaxReplyBytes, -1);
    link.reset();
    endJob();
    if (!read) {
        dbgLog(kLogSource, __LINE__, kLogError, "receive message failed\n");
        return {kPrtBadReply, 0};
    }
    qoripc::JSObject reply;
    if (reply.parse(payload.c_str()) < 0)
        reply = qoripc::JSObject();
    dbgLog(kLogSource, __LINE__, kLogInfo, "received message: %s\n", payload.c_str());
    const std::optional<int> result = qorgui::replyNumber(reply);
    if (!result)
        return {kPrtBadReply, 0};
    // the state is an answer whatever its sign; for the measured values a negative one is an error
    if (action == "state" || *result >= 0)
        return {0, *result};
    return {*result, 0};
}

int sendPrintJob(const qoripc::JSObject& request)
{
    JobState& state = jobState();
    std::unique_ptr<qoripc::IPC> link = connectPrinter();
    if (!link) {
        endJob();
        dbgLog(kLogSource, __LINE__, kLogError, "no ipc, send message failed\n");
        return kPrtNoLink;
    }
    std::string text;
    if (state.remote) {
        // the server on another host cannot read our files: send them along
        qoripc::JSObject copy = request;
        qorhtml::inlineRequestResources(copy);
        copy.dump(text);
    } else {
        request.dump(text);
    }
    if (!link->write_msg(qoripc::kTypePrinter, 0, text)) {
        link.reset();
        endJob();
        dbgLog(kLogSource, __LINE__, kLogError, "send message failed: %s\n", text.c_str());
        return kPrtNoLink;
    }
    dbgLog(kLogSource, __LINE__, kLogInfo, "send message: %s\n", text.c_str());
    std::lock_guard<std::mutex> lock(state.replyLock);
    state.link = std::move(link);
    state.stored = false;
    return 0;
}

int receiveReply(qoripc::JSObject& reply, int timeoutMs, bool keep)
{
    JobState& state = jobState();
    std::lock_guard<std::mutex> lock(state.replyLock);
    reply = qoripc::JSObject();
    if (!state.busy)
        return 0;
    if (state.link && !state.stored) {
        // nothing within the limit: the job stays pending and a later wait goes on waiting for it
        if (!state.link->hasData(timeoutMs)) {
            dbgLog(kLogSource, __LINE__, kLogError, "receive message timeout\n");
            return kPrtTimeout;
        }
        int id = 0;
        // something came: the end of the link, a failure, or a frame that must now arrive whole (a
        // frame refused for its size also ends the job, or a later wait would wait for nothing)
        if (!state.link->read_msg(qoripc::kTypePrinter, id, state.replyBuffer, kMaxReplyBytes, -1)) {
            state.link.reset();
            endJob();
            dbgLog(kLogSource, __LINE__, kLogError, "receive message failed\n");
            return kPrtBadReply;
        }
    } else if (!state.link && !state.stored) {
        return 0;
    }
    state.link.reset();
    if (keep) {
        state.stored = true;
    } else {
        state.stored = false;
        endJob();
    }
    const int result = decodeReply(state.replyBuffer, reply);
    dbgLog(kLogSource, __LINE__, kLogInfo, "received message: %s\n", state.replyBuffer.c_str());
    return result;
}

void forgetPrinter()
{
    JobState& state = jobState();
    {
        std::lock_guard<std::mutex> lock(state.nameMutex);
        state.printerName.clear();
    }
    std::lock_guard<std::mutex> reply(state.replyLock);
    std::lock_guard<std::mutex> lock(state.stateLock);
    state.link.reset();
    state.stored = false;
    state.replyBuffer.clear();
    state.remote = false;
    state.busy = false;
}

} // namespace qorprt
