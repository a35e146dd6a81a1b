#include "service/ui_remote.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "ipc/ipc.h"
#include "ipc/json.h"
#include "service/dialog_requests.h"
#include "service/id_counter.h"
#include "service/log_redact.h"
#include "service/replies.h"
#include "service/request_builders.h"
#include "service/request_inline.h"
#include "service/result_codes.h"
#include "service/test_seams.h"
#include "service/transaction.h"
#include "service/transport.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/ui_remote.cpp";

constexpr int kConnectAttempts = 30;
constexpr int kRetryPauseMs = 1000;
constexpr int kFirstPort = 5900;
constexpr int kLastLocalPort = 5909;

// The display servers of GUI_DISPLAY. Lock order: the transaction-list lock (held by senders of
// transactions), then the table lock, the message-id lock, the send lock; the info-cache lock comes
// before all of them.
class RemoteTransport : public Transport, public std::enable_shared_from_this<RemoteTransport> {
public:
    int displayCount() override;
    int send(int display, const Request& request) override;
    int terminalInfo(int display, qoripc::JSObject& info) override;

    void forgetInfo(int display);
    void receive(int display, const std::shared_ptr<qoripc::IPC>& link);

private:
    struct Slot {
        std::shared_ptr<qoripc::IPC> link;
        bool remote = false;
        uint64_t generation = 0; // counts the links made, so that a cached "info" belongs to one
    };
    struct CachedInfo {
        qoripc::JSObject info;
        uint64_t generation = 0;
    };

    void listDisplays();
    void connect(int display);
    int takeMessageId();
    // The generation of the display's current link, or 0 when it has none.
    uint64_t linkGeneration(int display);

    std::mutex tableLock_;
    bool listed_ = false;
    std::vector<DisplayEndpoint> displays_;
    std::vector<Slot> slots_;

    IdCounter messageIds_;

    std::mutex sendLock_;

    std::mutex infoLock_;
    std::vector<CachedInfo> infoCache_;
};

// The receive thread's start record.
struct Receiver {
    std::shared_ptr<RemoteTransport> transport;
    int display;
    std::shared_ptr<qoripc::IPC> link;
};

void* receiveThread(void* argument)
{
    std::unique_ptr<Receiver> receiver(static_cast<Receiver*>(argument));
    receiver->transport->receive(receiver->display, receiver->link);
    return nullptr;
}

std::mutex gInstalledLock;
std::weak_ptr<RemoteTransport> gInstalled;

void RemoteTransport::listDisplays()
{
    if (listed_)
        return;
    std::string value;
    const bool set = qorhtml::getEnv("GUI_DISPLAY", value);
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "GUI_DISPLAY=%s\n", set ? value.c_str() : ":0");
    displays_ = parseDisplayList(set ? value.c_str() : nullptr);
    slots_.assign(displays_.size(), Slot());
    listed_ = true;
}

int RemoteTransport::displayCount()
{
    std::lock_guard<std::mutex> lock(tableLock_);
    listDisplays();
    return int(displays_.size());
}

void RemoteTransport::connect(int display)
{
    const DisplayEndpoint& endpoint = displays_[size_t(display)];
    Slot& slot = slots_[size_t(display)];
    slot.remote = false;
    std::shared_ptr<qoripc::IPC> link;
    for (int attempt = 1; attempt <= kConnectAttempts && !link; ++attempt) {
        if (endpoint.pipe) {
            auto pipe = std::make_shared<qoripc::Pipe>();
            if (pipe->connect(endpoint.name.c_str())) {
                qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "connected to %s\n",
                                endpoint.name.c_str());
                link = pipe;
            } else if (attempt < kConnectAttempts) {
                qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogNote,
                                "failed to open %s (retry in 1 sec)\n", endpoint.name.c_str());
            } else {
                qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "failed to open %s\n",
                                endpoint.name.c_str());
            }
        } else {
            // each attempt bounded: a host that never answers must not hold the table for ever
            auto tcp = std::make_shared<qoripc::TCP>();
            if (tcp->connect(endpoint.host.c_str(), static_cast<unsigned short>(endpoint.port),
                             seams::connectTimeoutMs())) {
                qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "connected to %s:%d\n",
                                endpoint.host.c_str(), endpoint.port);
                link = tcp;
                slot.remote = endpoint.remote;
            } else if (attempt < kConnectAttempts) {
                qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogNote,
                                "failed to connect to %s:%d (retry in 1 sec)\n", endpoint.host.c_str(),
                                endpoint.port);
            } else {
                qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "failed to connect to %s:%d\n",
                                endpoint.host.c_str(), endpoint.port);
            }
        }
        if (!link && attempt < kConnectAttempts)
            seams::sleepMs(kRetryPauseMs);
    }
    if (!link)
        return;
    auto receiver = std::make_unique<Receiver>(Receiver{shared_from_this(), display, link});
    if (seams::startThread(nullptr, receiveThread, receiver.get(), true) != 0) {
        // nobody would read its replies: the link is not kept
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError,
                        "cannot start the receive thread of display %d\n", display);
        link->close();
        return;
    }
    receiver.release(); // the thread owns it now
    slot.link = link;
    ++slot.generation;
}

int RemoteTransport::takeMessageId()
{
    return messageIds_.take();
}

int RemoteTransport::send(int display, const Request& request)
{
    std::shared_ptr<qoripc::IPC> link; // kept until the write has returned
    bool remote = false;
    {
        std::lock_guard<std::mutex> lock(tableLock_);
        listDisplays();
        if (display < 0 || size_t(display) >= displays_.size())
            return kResultNotSent;
        if (!slots_[size_t(display)].link)
            connect(display);
        link = slots_[size_t(display)].link;
        remote = slots_[size_t(display)].remote;
    }
    if (!link)
        return kResultNotSent;
    const int messageId = takeMessageId();
    std::string text;
    if (remote) {
        Request inlined = request;
        inlineRequestResources(inlined);
        text = inlined.dump();
    } else {
        text = request.dump();
    }
    bool written;
    {
        std::lock_guard<std::mutex> lock(sendLock_);
        written = link->write_msg(qoripc::kTypeGui, messageId, text);
    }
    if (!written) {
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "send message failed (req_id=%d): %s\n",
                        messageId, redactForLog(text).c_str());
        return kResultNotSent; // the receive thread sees the link end
    }
    // the redacted copy is built only for a log that takes it: the reply may already be on its way
    if (qorhtml::dbgLogWanted(qorhtml::kLogInfo))
        qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogInfo, "send message (req_id=%d): %s\n", messageId,
                        redactForLog(text).c_str());
    return messageId;
}

void RemoteTransport::receive(int display, const std::shared_ptr<qoripc::IPC>& link)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    std::string payload;
    int id = 0;
    while (!link->eof() && !link->error()) {
        if (link->read_msg(qoripc::kTypeGui, id, payload, kMaxReplyBytes, -1))
            recvMessage(id, payload);
        else if (refuseReplyFrame(*link))
            break; // out of step with the display server, as for any framing fault
    }
    // The link is forgotten under the same hold of the list lock that collects the pending ids:
    // every request written to it is among them, and every later one goes out on a new link.
    const std::vector<int32_t> pending = pendingMessageIds(display, [&] {
        std::lock_guard<std::mutex> lock(tableLock_);
        Slot& slot = slots_[size_t(display)];
        if (slot.link == link)
            slot.link.reset();
    });
    for (const int32_t messageId : pending)
        recvMessage(messageId, "-14");
    forgetInfo(display);
    link->close();
}

uint64_t RemoteTransport::linkGeneration(int display)
{
    std::lock_guard<std::mutex> lock(tableLock_);
    const Slot& slot = slots_[size_t(display)];
    return slot.link ? slot.generation : 0;
}

int RemoteTransport::terminalInfo(int display, qoripc::JSObject& info)
{
    // held across the request: one "info" per display and link, however many ask at once
    std::lock_guard<std::mutex> lock(infoLock_);
    if (infoCache_.size() <= size_t(display))
        infoCache_.resize(size_t(display) + 1);
    CachedInfo& cached = infoCache_[size_t(display)];
    if (cached.info.getKind() != qoripc::JSObject::kNull && cached.generation == linkGeneration(display)) {
        info = cached.info;
        return 0;
    }
    const int result = requestAction(display, info, "info");
    // only an answer is kept: a failed request, or one that ended with its link, asks again next time
    if (result >= 0) {
        cached.info = info;
        cached.generation = linkGeneration(display);
    } else {
        cached.info = qoripc::JSObject();
    }
    return result;
}

void RemoteTransport::forgetInfo(int display)
{
    std::lock_guard<std::mutex> lock(infoLock_);
    if (size_t(display) < infoCache_.size())
        infoCache_[size_t(display)].info = qoripc::JSObject();
}

} // namespace

std::vector<DisplayEndpoint> parseDisplayList(const char* value)
{
    std::vector<std::string> words;
    if (value)
        qorhtml::splitWords(words, value);
    if (words.empty())
        words.push_back(":0");
    std::vector<DisplayEndpoint> displays;
    for (const std::string& word : words) {
        DisplayEndpoint endpoint;
        endpoint.name = word;
        const size_t colon = word.find(':');
        if (colon == std::string::npos) {
            endpoint.pipe = true;
        } else {
            endpoint.host = colon == 0 ? std::string("127.0.0.1") : word.substr(0, colon);
            const int64_t number = qorhtml::atoiSaturated(word.c_str() + colon + 1);
            endpoint.port = int(((kFirstPort + number) % 65536 + 65536) % 65536);
            endpoint.remote = (endpoint.host != "127.0.0.1" && endpoint.host != "localhost") ||
                              endpoint.port > kLastLocalPort;
        }
        displays.push_back(std::move(endpoint));
    }
    return displays;
}

void useRemoteTransport()
{
    auto transport = std::make_shared<RemoteTransport>();
    {
        std::lock_guard<std::mutex> lock(gInstalledLock);
        gInstalled = transport;
    }
    setTransport(transport);
}

void forgetTerminalInfo(int display)
{
    std::shared_ptr<RemoteTransport> transport;
    {
        std::lock_guard<std::mutex> lock(gInstalledLock);
        transport = gInstalled.lock();
    }
    if (transport)
        transport->forgetInfo(display);
}

} // namespace qorgui
