// The transport's default terminal question: an "info" request of the dialog requests, waited for.
#include "service/dialog_requests.h"
#include "service/transport.h"

namespace qorgui {

int Transport::terminalInfo(int display, qoripc::JSObject& info)
{
    // asked anew on every call
    return requestAction(display, info, "info");
}

} // namespace qorgui
