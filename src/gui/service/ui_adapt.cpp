#include "gui/service/ui_adapt.h"

namespace qorgui {

namespace {

constexpr int kNotSent = -14;

} // namespace

int ViewerTransport::send(int, const qoripc::JSObject&)
{
    // no link to a terminal is ever opened yet: nothing is sent and no message id is used
    return kNotSent;
}

void ViewerTransport::setAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(lock_);
    address_ = address;
}

std::string ViewerTransport::address() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return address_;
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

} // namespace qorgui
