#pragma once

#include "ipc/json.h"
#include "service/id_counter.h"
#include "service/transport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qoripc {
class IPC;
}

namespace qorgui {

// A terminal's reply to a mirrored dialog with the message id of the request it answers, on its way
// to the viewer's main thread: owned by the queued job, which frees it.
struct RegionReply {
    int messageId = -1;
    qoripc::JSObject reply;
};

// What the viewer tells the transport about its regions; both run on the main thread, for a reply
// that the receive thread posted there (the receive thread never touches the viewer). findRegion:
// the id of the region whose last mirrored dialog went out with that message id, or nothing when no
// region waits for it (or it must not get the reply). handleResult: that region id and the reply.
struct TerminalRegions {
    std::function<std::optional<int>(int messageId)> findRegion;
    std::function<void(int region, const qoripc::JSObject& reply)> handleResult;
};

// The viewer's transport: every request of the service goes to the one terminal whose address the
// user entered, on one TCP link to its port 5900 with a receive thread of its own. Until an address
// is set, or while no link can be made, every send fails with -14 before a message id is taken.
// Lock order: the transaction-list lock, then the transport mutex (held while a link is opened and a
// frame written), the message-id and state locks.
class ViewerTransport : public Transport, public std::enable_shared_from_this<ViewerTransport> {
public:
    int displayCount() override { return 1; }
    int send(int display, const Request& request) override;

    // Drops the link, if any, and keeps `address` for the next request.
    void setAddress(const std::string& address);
    std::string address() const;
    // Installs the viewer's side of the mirrored dialogs.
    void setRegions(TerminalRegions regions);
    // Makes the next message id `next` (a negative value counts as 0) and forgets the last direct
    // request, whose id may come again: tests give each case ids of its own.
    void setNextMessageId(int32_t next);

    // The receive loop of one link (the receive thread's body).
    void receive(const std::shared_ptr<qoripc::IPC>& link);
    // Hands a region reply to the viewer (main thread): handleResult with the region findRegion names.
    void deliver(const RegionReply& reply);

private:
    std::shared_ptr<qoripc::IPC> openLink();
    int takeMessageId();
    void handleDialogReply(int messageId, const std::string& payload);

    std::mutex transportMutex_; // opening the link, taking the id and writing the frame: one sender at a time

    mutable std::mutex stateLock_;
    std::string address_;
    std::shared_ptr<qoripc::IPC> link_;
    TerminalRegions regions_;

    IdCounter messageIds_;

    std::atomic<int> lastDirectId_{-1}; // the last request that was not a "form" (-1: none yet)
};

// The transport the viewer installs with setTransport (one per process).
std::shared_ptr<ViewerTransport> viewerTransport();

// Drops the link, if any, and keeps `address` for the next request; "" disconnects.
void setTerminalAddress(const std::string& address);

// The main thread's job for one region reply: hands it to the viewer, then frees it.
void deliverNotification(void* regionReply);

// How a region reply is queued for the main thread: Fl::awake by default; 0, or -1 when the queue
// is full. Tests replace it; returns the poster used before.
using NotificationPoster = int (*)(void (*job)(void*), void* data);
NotificationPoster setNotificationPoster(NotificationPoster poster);

} // namespace qorgui
