#pragma once

#include "gui/service/transport.h"

#include <memory>
#include <mutex>
#include <string>

namespace qorgui {

// The viewer's transport: every request of the service goes to the one terminal whose address the
// user entered. Until the link to the terminal exists, nothing is sent: every send fails with -14
// before a message id is taken.
class ViewerTransport : public Transport {
public:
    int displayCount() override { return 1; }
    int send(int display, const qoripc::JSObject& request) override;

    void setAddress(const std::string& address);
    std::string address() const;

private:
    mutable std::mutex lock_;
    std::string address_;
};

// The transport the viewer installs with setTransport (one per process).
std::shared_ptr<ViewerTransport> viewerTransport();

// Drops the link, if any, and keeps `address` for the next request; "" disconnects.
void setTerminalAddress(const std::string& address);

} // namespace qorgui
