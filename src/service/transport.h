#pragma once

#include <cstdint>
#include <memory>

namespace qoripc {
class JSObject;
}

namespace qorgui {

class Request;

// Where the service's requests go: the viewer's link to a terminal, the terminal program's display
// servers, or a test's recorder. Installed once, before the first call of the service.
class Transport {
public:
    virtual ~Transport() = default;
    // The number of displays (at least 1).
    virtual int displayCount() = 0;
    // Sends one request; its message id (0 or more), or -14 when it cannot be sent.
    virtual int send(int display, const Request& request) = 0;
    // Asks a display what terminal it is: the whole "info" reply goes into info; the reply's result,
    // or -14 (info null) when the request cannot be sent. By default an "info" request in a
    // transaction of its own, waited for without a time limit, on every call.
    virtual int terminalInfo(int display, qoripc::JSObject& info);
};

// Installs the transport every later call of the service uses.
void setTransport(std::shared_ptr<Transport> transport);
// The installed transport, or null.
std::shared_ptr<Transport> currentTransport();

// The number of displays: the transport's, else 1.
int uiDisplayCount();
// Sends a request through the transport: its message id, or -14 (also without a transport).
int sendMessage(int display, const Request& request);
// The terminal information of a display: -21 for a display out of range (info untouched), else the
// transport's answer; without a transport -14 and info null.
int uiGetTerminalInfo(int display, qoripc::JSObject& info);

} // namespace qorgui
