#pragma once

#include "service/callback_data.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qoripc {
class IPC;
class JSObject;
} // namespace qoripc

namespace qorgui {

class UIProperties;

// One reply text from a transport for the request of that message id: applied to the transaction
// that sent it (on the calling thread), dropped when none did.
void recvMessage(int32_t messageId, const std::string& text);

// After a failed read of a reply frame on a transport's link: when the link refused the frame for
// its length field (a payload above the limit, or a field below 4), logs that (an error, with the
// size and the limit, or the field) and returns true; the transport then drops the link at once as
// broken, which ends every request waiting on it with -14, the one the frame answers among them
// (the link is gone first, so that the next request makes a new one). False when no frame was
// refused.
bool refuseReplyFrame(qoripc::IPC& link);

// The task-queue job of a page that was not found: shows the message in the region, pauses 5 s,
// then ends the transaction with the reply's result unless it has moved on to another message id.
void showErrorThenComplete(int display, int region, const std::string& message, int32_t txnId,
                           int32_t messageId, const std::shared_ptr<qoripc::JSObject>& reply);

} // namespace qorgui
