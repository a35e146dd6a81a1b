#include "service/transport.h"

#include "common/base/log.h"
#include "ipc/json.h"
#include "service/result_codes.h"

#include <mutex>

namespace qorgui {

namespace {

std::mutex gTransportLock;

std::shared_ptr<Transport>& installed()
{
    // never destroyed: the worker and detached threads may still send while the process exits
    static auto* const transport = new std::shared_ptr<Transport>;
    return *transport;
}

} // namespace

void setTransport(std::shared_ptr<Transport> transport)
{
    std::lock_guard<std::mutex> lock(gTransportLock);
    installed() = std::move(transport);
}

std::shared_ptr<Transport> currentTransport()
{
    std::lock_guard<std::mutex> lock(gTransportLock);
    return installed();
}

int uiDisplayCount()
{
    // an entry point of its own: the first count reads GUI_DISPLAY and logs it
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    const std::shared_ptr<Transport> transport = currentTransport();
    if (!transport)
        return 1;
    const int count = transport->displayCount();
    return count < 1 ? 1 : count;
}

int sendMessage(int display, const Request& request)
{
    const std::shared_ptr<Transport> transport = currentTransport();
    return transport ? transport->send(display, request) : kResultNotSent;
}

int uiGetTerminalInfo(int display, qoripc::JSObject& info)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    if (display < 0 || display >= uiDisplayCount())
        return kResultBadDisplay;
    const std::shared_ptr<Transport> transport = currentTransport();
    if (!transport) {
        info = qoripc::JSObject();
        return kResultNotSent;
    }
    return transport->terminalInfo(display, info);
}

} // namespace qorgui
