#pragma once

#include "service/callback_data.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace qoripc {
class JSObject;
}

namespace qorgui {

class Request;
class UIProperties;

using UIValues = std::map<std::string, std::string>;

// A page's own exit text of a known kind: exactly two words, "return N" (N's leading integer, 0
// without one) or "load URL".
struct PageExit {
    bool load = false;
    int result = 0;
    std::string url;
};
std::optional<PageExit> parsePageExit(const std::string& exitText);

// Runs the script processor over a dialog's head and text and sends it as a "form" request, in a new
// transaction (txnId -1) or as the next page of txnId. A page whose script ends it ("return N",
// "load URL") is answered locally on the task-queue worker, nothing sent. The transaction id, or
// -16 (script error, or an exit text of another kind: scriptError says which), or the transport's
// code when the send failed, or -12 when txnId is no longer listed. A new transaction's request
// gets its message id into `messageId` (when given; it is left alone when nothing was sent).
int invokeAsync(int display, int region, const std::shared_ptr<UIProperties>& properties,
                const std::string& basedir, const UIValues& values, const std::string& head,
                const std::string& text, std::string& scriptError, UICB callback, void* userData,
                int32_t txnId, int* messageId = nullptr);

// Shows an HTML text as a dialog in a region of a display (without display: display 0); its
// result reaches the callback, or a wait when there is none. The transaction id, the codes of
// invokeAsync, or -21 for a display out of range. `messageId` (when given) gets the message id of
// the request that went out, the one the display's replies carry; -1 when nothing was sent.
int uiInvokeAsync(int display, int region, const UIValues& values, const std::string& text, UICB callback,
                  void* userData, int* messageId = nullptr);
int uiInvokeAsync(int region, const UIValues& values, const std::string& text, UICB callback, void* userData);

// Creates a transaction and sends its first request, the message id stored before any reply can
// be looked up (and given to `messageId` when that is not null). The transaction id, or the
// transport's code (the transaction is then gone).
int startTransaction(int display, int region, const std::shared_ptr<UIProperties>& properties,
                     const UIValues& values, const Request& request, UICB callback, void* userData,
                     int* messageId = nullptr);
// Sends the next request of a listed transaction: txnId, or the transport's code (the transaction
// stays pending), or -12 when it is no longer listed (nothing sent).
int continueTransaction(int32_t txnId, const Request& request);

// Sends {"action": action} in a transaction of its own and waits for the reply, which goes into
// reply: the reply's result, or a negative code (reply null when nothing was sent).
int requestAction(int display, qoripc::JSObject& reply, const char* action);
// Sends a prepared request and waits for its reply (into reply when given): its result, or a
// negative code.
int requestWait(int display, const Request& request, qoripc::JSObject* reply);

} // namespace qorgui
