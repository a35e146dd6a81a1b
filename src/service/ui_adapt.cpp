#include "service/ui_adapt.h"

#include "common/base/log.h"
#include "ipc/ipc.h"
#include "service/log_redact.h"
#include "service/replies.h"
#include "service/request_builders.h"
#include "service/request_inline.h"
#include "service/result_codes.h"
#include "service/test_seams.h"
#include "service/transaction.h"

#include <FL/Fl.H>

#include <vector>

namespace qorgui {

namespace {

const char* const kLogSource = "ui_adapt.cpp";

constexpr unsigned short kTerminalPort = 5900;
constexpr int kDialogBusy = -8;

int awakePoster(void (*job)(void*), void* data)
{
    return Fl::awake(job, data);
}

std::atomic<NotificationPoster> gPoster{awakePoster};

// The receive thread's start record.
struct Receiver {
    std::shared_ptr<ViewerTransport> transport;
    std::shared_ptr<qoripc::IPC> link;
};

void* receiveThread(void* argument)
{
    std::unique_ptr<Receiver> receiver(static_cast<Receiver*>(argument));
    receiver->transport->receive(receiver->link);
    return nullptr;
}

bool isForm(const qoripc::JSObject& request)
{
    return request.exists("action") && memberText(request("action")) == "form";
}

} // namespace

std::shared_ptr<qoripc::IPC> ViewerTransport::openLink()
{
    std::string address;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (link_ || address_.empty())
            return link_;
        address = address_;
    }
    // connected outside the state lock, so that a disconnect never waits for a silent host
    auto tcp = std::make_shared<qoripc::TCP>();
    if (!tcp->connect(address.c_str(), kTerminalPort, seams::connectTimeoutMs())) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "failed to connect to %s:%d\n",
                        address.c_str(), int(kTerminalPort));
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (address_ != address) {
            tcp->close(); // the user disconnected or chose another terminal meanwhile
            return nullptr;
        }
        // published before the thread starts: a link that ends at once is then forgotten by it
        link_ = tcp;
    }
    auto receiver = std::make_unique<Receiver>(Receiver{shared_from_this(), tcp});
    if (seams::startThread(nullptr, receiveThread, receiver.get(), true) != 0) {
        // nobody would read its replies: the link is closed and forgotten, nothing is sent
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "cannot start the receive thread of %s\n",
                        address.c_str());
        {
            std::lock_guard<std::mutex> lock(stateLock_);
            if (link_ == tcp)
                link_.reset();
        }
        tcp->close();
        return nullptr;
    }
    receiver.release(); // the thread owns it now
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "connected to %s:%d\n", address.c_str(),
                    int(kTerminalPort));
    return tcp;
}

int ViewerTransport::takeMessageId()
{
    return messageIds_.take();
}

int ViewerTransport::send(int, const Request& request)
{
    // one sender at a time: a cancel, sent without the list lock, neither opens a second link nor
    // writes between the id and the frame of another request
    std::lock_guard<std::mutex> sending(transportMutex_);
    const std::shared_ptr<qoripc::IPC> link = openLink();
    if (!link)
        return kResultNotSent;
    const int messageId = takeMessageId();
    const bool form = isForm(request.own);
    if (!form)
        lastDirectId_.store(messageId); // before the write: the reply may come before it returns
    Request inlined = request;
    inlineRequestResources(inlined);
    const std::string text = inlined.dump();
    if (!link->write_msg(qoripc::kTypeGui, messageId, text)) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "send message failed (req_id=%d): %s\n",
                        messageId, redactForLog(text).c_str());
        // shut down, so that the receive thread wakes, fails what waits on this link and forgets
        // it: the next send opens a new one
        link->close();
        return kResultNotSent;
    }
    // the redacted copy is built only for a log that takes it: the reply may already be on its way
    if (qorhtml::dbgLogWanted(qorhtml::kLogInfo))
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "send message (req_id=%d): %s\n", messageId,
                        redactForLog(text).c_str());
    return messageId;
}

void ViewerTransport::receive(const std::shared_ptr<qoripc::IPC>& link)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    std::string payload;
    int id = 0;
    while (!link->eof() && !link->error()) {
        if (!link->read_msg(qoripc::kTypeGui, id, payload, kMaxReplyBytes, -1)) {
            if (refuseReplyFrame(*link))
                break; // out of step with the terminal, as for any framing fault
            continue;
        }
        // only the last direct request is recognised; every other frame answers a mirrored dialog.
        // A negative id is none of them: -1 stands for "no direct request yet".
        if (id >= 0 && id == lastDirectId_.load()) {
            recvMessage(id, payload);
            continue;
        }
        // not JSON: the dialog's transaction ends with -15; the real reply goes to its region
        recvMessage(id, "return 0");
        handleDialogReply(id, payload);
    }
    // Forgotten under the same hold of the list lock that collects the pending ids: every request
    // written to this link is among them, and every later one goes out on a new link.
    const std::vector<int32_t> pending = pendingMessageIds(-1, [&] {
        std::lock_guard<std::mutex> lock(stateLock_);
        if (link_ == link)
            link_.reset();
    });
    for (const int32_t messageId : pending)
        recvMessage(messageId, "-14");
    link->close();
}

void ViewerTransport::handleDialogReply(int messageId, const std::string& payload)
{
    // the reply is only read here; which region it belongs to is asked on the main thread
    auto record = std::make_unique<RegionReply>();
    record->messageId = messageId;
    if (record->reply.parse(payload.c_str()) < 0)
        return;
    const std::optional<int> result = replyNumber(record->reply);
    if (!result || *result == kDialogBusy || *result == kResultNoNumber)
        return;
    if (gPoster.load()(deliverNotification, record.get()) != 0) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                        "reply to request %d dropped: the main thread's queue is full\n", messageId);
        return;
    }
    record.release(); // the queued job frees it
}

void ViewerTransport::setAddress(const std::string& address)
{
    std::shared_ptr<qoripc::IPC> link;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        address_ = address;
        link.swap(link_);
    }
    // the receive thread sees the end of the stream and fails what still waits on it
    if (link)
        link->close();
}

void ViewerTransport::setNextMessageId(int32_t next)
{
    std::lock_guard<std::mutex> sending(transportMutex_);
    messageIds_.reset(next);
    lastDirectId_.store(-1);
}

std::string ViewerTransport::address() const
{
    std::lock_guard<std::mutex> lock(stateLock_);
    return address_;
}

void ViewerTransport::setRegions(TerminalRegions regions)
{
    std::lock_guard<std::mutex> lock(stateLock_);
    regions_ = std::move(regions);
}

void ViewerTransport::deliver(const RegionReply& reply)
{
    TerminalRegions regions;
    {
        std::lock_guard<std::mutex> lock(stateLock_);
        regions = regions_;
    }
    const std::optional<int> region = regions.findRegion ? regions.findRegion(reply.messageId) : std::nullopt;
    if (!region) {
        // an answer to a form already answered, or under an id no form went out with
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo,
                        "reply to request %d dropped: no region's dialog waits for it\n", reply.messageId);
        return;
    }
    if (regions.handleResult)
        regions.handleResult(*region, reply.reply);
}

std::shared_ptr<ViewerTransport> viewerTransport()
{
    // never destroyed: the service's worker may still send while the process exits
    static auto* const transport = new std::shared_ptr<ViewerTransport>(std::make_shared<ViewerTransport>());
    return *transport;
}

void setTerminalAddress(const std::string& address)
{
    viewerTransport()->setAddress(address);
}

void deliverNotification(void* regionReply)
{
    std::unique_ptr<RegionReply> record(static_cast<RegionReply*>(regionReply));
    viewerTransport()->deliver(*record);
}

NotificationPoster setNotificationPoster(NotificationPoster poster)
{
    return gPoster.exchange(poster ? poster : awakePoster);
}

} // namespace qorgui
