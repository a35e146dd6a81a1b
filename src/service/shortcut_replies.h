#pragma once

#include "service/callback_data.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qoripc {
class JSObject;
}

namespace qorgui {

class UIProperties;

// A reply a dialog's own script produced: a new transaction, with nothing sent, to which the reply
// is applied on the task-queue worker. Its id.
int shortcutReply(int display, int region, const std::shared_ptr<UIProperties>& properties,
                  const std::map<std::string, std::string>& values, const qoripc::JSObject& request,
                  const qoripc::JSObject& reply, UICB callback, void* userData);
// The same for the next page of a listed transaction (called with its mutex held): txnId, or -12
// when it is no longer listed, or -14 when the reply cannot be queued.
int shortcutReplyOn(int32_t txnId, const qoripc::JSObject& request, const qoripc::JSObject& reply);

} // namespace qorgui
