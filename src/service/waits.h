#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace qoripc {
class JSObject;
}

namespace qorgui {

// Waits for a transaction without callback (ms < 0: without limit, 0: only tests, else at most ms):
// its result, with its reply and values (both emptied first). -12 for no listed transaction or one
// with a callback, -13 when not done in time (it stays listed). The calling thread's context then
// holds the transaction's error list, script error text and statistics.
int waitResult(int32_t txnId, qoripc::JSObject& reply, std::map<std::string, std::string>& values, int ms);
// waitResult without the reply.
int waitValues(int32_t txnId, std::map<std::string, std::string>& values, int ms);
// The public waitValues.
int uiInvokeWait(int32_t txnId, std::map<std::string, std::string>& values, int ms);

// The wait of the synchronous calls (layout, terminal information, HTML to PNG, a shown dialog):
// waitResult within the process-wide bound of setSyncWaitLimit (none by default).
int waitSynchronous(int32_t txnId, qoripc::JSObject& reply, std::map<std::string, std::string>& values);

// Bounds every later synchronous call's wait to ms milliseconds (negative: no bound, the start
// value); past it the call returns -13. Returns the bound used before.
int setSyncWaitLimit(int ms);

// Waits for a transaction in 200 ms steps, asking goOn after every step that timed out; when it
// says stop, cancels the dialog (uiInvokeCancel) and returns what that returns.
int waitPolled(int32_t txnId, std::map<std::string, std::string>& values, const std::function<bool()>& goOn);

// Asks the display to end a pending dialog and waits up to 10 s for its end: the dialog's result
// (0 for a transaction with a callback, -13 when it did not end), the send's code when the cancel
// could not be sent, 0 with empty values for an unknown transaction. A finished one is only taken.
int uiInvokeCancel(int32_t txnId, std::map<std::string, std::string>& values);

} // namespace qorgui
