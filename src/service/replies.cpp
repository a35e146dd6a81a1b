#include "service/replies.h"

#include "common/base/encoding.h"
#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "service/dialog_entry_points.h"
#include "service/dialog_requests.h"
#include "service/format_string.h"
#include "service/log_redact.h"
#include "service/page_files.h"
#include "service/properties.h"
#include "service/request_builders.h"
#include "service/result_codes.h"
#include "service/task_queue.h"
#include "service/test_seams.h"
#include "service/transaction.h"

#include <vector>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/replies";

// The announcement of a page that was not found, then the end of its transaction.
struct ErrorDisplayJob {
    int display;
    int region;
    std::string message;
    int32_t txnId;
    int32_t messageId;
    std::shared_ptr<qoripc::JSObject> reply;
};

// The next page of a transaction, continued on a thread of its own.
struct Continuation {
    std::shared_ptr<UITransaction> transaction;
    std::string head;
    std::string body;
};

void runErrorDisplayJob(void* argument)
{
    std::unique_ptr<ErrorDisplayJob> job(static_cast<ErrorDisplayJob*>(argument));
    showErrorThenComplete(job->display, job->region, job->message, job->txnId, job->messageId, job->reply);
}

void* runContinuation(void* argument)
{
    std::unique_ptr<Continuation> continuation(static_cast<Continuation*>(argument));
    continuation->transaction->continueWith(continuation->head, continuation->body);
    return nullptr;
}

UIStatistics readStatistics(const qoripc::JSObject& statistics)
{
    const auto figure = [&](const char* stamp, const char* part) { return statistics(stamp)(part).getInt(); };
    UIStatistics s;
    s.start_s = figure("start", "s");
    s.start_ns = figure("start", "ns");
    s.css_s = figure("css", "s");
    s.css_ns = figure("css", "ns");
    s.html_s = figure("html", "s");
    s.html_ns = figure("html", "ns");
    s.draw_s = figure("draw", "s");
    s.draw_ns = figure("draw", "ns");
    return s;
}

// Splits "page?a=1&b" into the page and the values its query sets.
std::string takeQuery(const std::string& url, std::map<std::string, std::string>& values)
{
    const size_t mark = url.find('?');
    if (mark == std::string::npos)
        return url;
    std::vector<std::string> parts;
    qorhtml::split(parts, url.substr(mark + 1), '&', false);
    for (const std::string& part : parts) {
        const std::string decoded = qorhtml::percentDecode(part);
        const size_t equals = decoded.find('=');
        if (equals != std::string::npos)
            values[decoded.substr(0, equals)] = decoded.substr(equals + 1);
    }
    return url.substr(0, mark);
}

// The directory a display's "url" must stay in: the resource or default directory holding the
// page's base directory, else that directory itself.
std::string confinementRoot(const UIProperties& properties, const std::string& basedir)
{
    for (const std::string* root : {&properties.resource_path, &properties.default_path})
        if (!root->empty() && isWithinDirectory(basedir, *root))
            return *root;
    return basedir;
}

} // namespace

void recvMessage(int32_t messageId, const std::string& text)
{
    // the redacted copy is built only for a log that takes it: a caller waits for this reply
    if (qorhtml::dbgLogWanted(qorhtml::kLogInfo))
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "recv message (req_id=%d): %s\n", messageId,
                        redactForLog(text).c_str());
    const std::shared_ptr<UITransaction> transaction = UITransaction::findByMessage(messageId);
    if (!transaction)
        return;
    auto reply = std::make_shared<qoripc::JSObject>();
    if (reply->parse(text.c_str()) < 0)
        *reply = qoripc::JSObject();
    transaction->processReply(reply);
}

void UITransaction::processReply(const std::shared_ptr<qoripc::JSObject>& replyIn, ReplyOrigin origin)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    const WakeWaiters wake(*this);
    std::unique_lock<std::mutex> lock(mutex);
    reply = replyIn ? replyIn : std::make_shared<qoripc::JSObject>();
    const qoripc::JSObject& r = *reply;

    if (r.exists("statistics")) {
        statistics = readStatistics(r("statistics"));
        notify(UI_CB_STATISTICS);
    }
    if (r.exists("error_list")) {
        const qoripc::JSObject& list = r("error_list");
        if (list.getKind() == qoripc::JSObject::kArray)
            for (const qoripc::JSObject& entry : list.elements)
                errorList.push_back({entry("type").getInt(), memberText(entry("name"))});
        notify(UI_CB_ERROR_LIST);
        if (callback)
            errorList.clear(); // the callback has its copy: each reply's entries reach it once
    }

    const int code = replyResult(r);
    if (code == kReplyIgnore)
        return;
    const qoripc::JSObject& merged = r("value");
    if (merged.getKind() == qoripc::JSObject::kObject)
        for (const auto& [name, value] : merged.members)
            values[name] = value.getString();

    if (code == kReplyUpdate) {
        notify(UI_CB_UPDATE);
        return;
    }
    if (code != kReplyLoad || !properties) {
        finish(code);
        return;
    }

    // -200: the next page in the same transaction
    const std::string page = takeQuery(memberText(r("url")), values);
    url = page;
    // an empty directory is a prefix of every path: it names no tree to move between
    if (!properties->default_path.empty())
        replacePrefix(basedir, properties->default_path, properties->resource_path);
    const std::string first = qorhtml::joinPath(basedir, page);
    // a display's reply names a page below the directory the dialog came from; a page's own
    // "load" exit is the application's and may name any page
    const bool escapes =
        origin == ReplyOrigin::kDisplay &&
        (qorhtml::isAbsolutePath(page) || !isWithinDirectory(first, confinementRoot(*properties, basedir)));
    if (escapes || !permittedPath(*properties, first)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "No permission to load URL %s",
                        first.c_str());
        finish(kResultNotPermitted);
        return;
    }

    std::string head, body;
    std::string read = first;
    int rc = readHtmlFile(first, head, body);
    if (rc != 0) {
        if (!properties->resource_path.empty())
            replacePrefix(basedir, properties->resource_path, properties->default_path);
        read = qorhtml::joinPath(basedir, page);
        rc = readHtmlFile(read, head, body);
    }
    if (rc != 0) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "URL not found: %s;%s\n", first.c_str(),
                        read.c_str());
        (*reply)("result") = rc;
        auto job = std::make_unique<ErrorDisplayJob>(ErrorDisplayJob{
            display, region, formatString("%S not found", first.c_str()), id, messageId.load(), reply});
        if (TaskQueue::instance().post(runErrorDisplayJob, job.get()))
            job.release(); // the queue owns it now; the transaction stays pending until it has run
        else
            finish(kResultNotSent);
        return;
    }
    basedir = qorhtml::dirName(read);

    if (body.find("<?js") == std::string::npos) {
        sendPage(head, body);
        return;
    }
    // scripts may block (network requests of the script host): never on the receive thread
    lock.unlock();
    auto continuation = std::make_unique<Continuation>(Continuation{shared_from_this(), head, body});
    if (seams::startThread(nullptr, runContinuation, continuation.get(), true) == 0) {
        continuation.release(); // the thread owns it now
        return;
    }
    lock.lock();
    finish(kResultNotSent);
}

void UITransaction::continueWith(const std::string& head, const std::string& body)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    const WakeWaiters wake(*this);
    std::lock_guard<std::mutex> lock(mutex);
    sendPage(head, body);
}

void UITransaction::sendPage(const std::string& head, const std::string& body)
{
    const int sent = invokeAsync(display, region, properties, basedir, values, head, body, scriptError,
                                 callback, userData, id);
    if (sent < 0)
        finish(sent);
    else
        notify(UI_CB_LOAD);
}

bool refuseReplyFrame(qoripc::IPC& link)
{
    int messageId = 0;
    long long length = 0;
    if (!link.takeRefusedFrame(messageId, length))
        return false;
    if (length < 0)
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                        "reply with length field %lld refused (req_id=%d): a length field is at least 4; the "
                        "link is dropped\n",
                        length + 4, messageId);
    else
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                        "reply of %lld bytes refused (req_id=%d): replies are read up to %d bytes; the link "
                        "is dropped\n",
                        length, messageId, kMaxReplyBytes);
    return true;
}

void showErrorThenComplete(int display, int region, const std::string& message, int32_t txnId,
                           int32_t messageId, const std::shared_ptr<qoripc::JSObject>& reply)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    showNotFound(display, region, message);
    const std::shared_ptr<UITransaction> transaction = UITransaction::find(txnId);
    if (transaction && transaction->messageId.load() == messageId)
        transaction->processReply(reply, UITransaction::ReplyOrigin::kLocal);
}

} // namespace qorgui
