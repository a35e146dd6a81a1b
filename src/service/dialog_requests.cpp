/*
 * Takes a dialog page or a bare request through a transaction. A page first passes through the
 * script processor: its output is sent as a form request, while a page that ends itself by script
 * is answered locally. Both ways lead either to a new transaction or to one already listed,
 * depending on the transaction id handed in. Sending and recording the message id happen under the
 * transaction list's lock. The synchronous requests start a transaction without a callback and
 * then wait on its id.
 */
#include "service/dialog_requests.h"

#include "common/base/log.h"
#include "common/base/string_helpers.h"
#include "ipc/json.h"
#include "service/display_properties.h"
#include "service/hooks.h"
#include "service/page_files.h"
#include "service/properties.h"
#include "service/request_builders.h"
#include "service/result_codes.h"
#include "service/shortcut_replies.h"
#include "service/thread_context.h"
#include "service/transaction.h"
#include "service/transport.h"
#include "service/waits.h"
#include "template/html_substitute.h"

#include <vector>

namespace qorgui {

namespace {

const char* const kLogSource = "src/service/dialog_requests";

// Logs the collected script error and gives the code for it, so that both failing exits of
// invokeAsync report alike.
int scriptFailed(std::string& scriptError)
{
    qorhtml::dbgLog(kLogSource, __LINE__, qorhtml::kLogError, "invokeAsync(): script error => %s\n",
                    scriptError.c_str());
    return kResultScriptError;
}

// Sends request under the list lock and records its message id: the send's result.
int sendRecorded(UITransaction& transaction, const Request& request, int region, bool setRegion)
{
    // Held from before the send until the message id is stored: a thread that needs the list lock
    // to look up a reply cannot get in between the two.
    std::unique_lock<std::mutex> lock = UITransaction::lockList();
    // the region is read by the ageing walk under the list lock
    if (setRegion)
        transaction.region = region;
    const int messageId = sendMessage(transaction.display, request);
    transaction.messageId = messageId;
    return messageId;
}

} // namespace

std::optional<PageExit> parsePageExit(const std::string& exitText)
{
    std::vector<std::string> words;
    qorhtml::splitWords(words, exitText);
    // "return 5" passes and gives result 5; "return" alone or "load a b" has the wrong number of
    // words and gives nothing.
    if (words.size() != 2)
        return std::nullopt;
    PageExit exit;
    if (words[0] == "return") {
        exit.result = qorhtml::atoiSaturated(words[1].c_str());
    } else if (words[0] == "load") {
        exit.load = true;
        exit.url = words[1];
    } else {
        return std::nullopt;
    }
    return exit;
}

int invokeAsync(int display, int region, const std::shared_ptr<UIProperties>& properties,
                const std::string& basedir, const UIValues& values, const std::string& head,
                const std::string& text, std::string& scriptError, UICB callback, void* userData,
                int32_t txnId, int* messageId)
{
    std::string headOut = head;
    std::string textOut = text;
    const std::string base = basedir; // basedir may be the continued transaction's own field
    std::shared_ptr<UIProperties> current = properties ? properties : getProperties(display);
    // Head and text are processed with this one copy, so they share their variables. The request
    // and the transaction are built from the untouched values instead.
    UIValues variables = values;
    std::string exitText;

    bool ok = true;
    // The head goes first, and the text is processed only if the head succeeded. An empty head is
    // skipped and counts as success.
    if (!headOut.empty())
        ok = processPage(headOut, variables, current, base, display, scriptError, exitText);
    if (ok)
        ok = processPage(textOut, variables, current, base, display, scriptError, exitText);
    if (ok) {
        const Request request = formRequest(headOut, textOut, region, *current, base, values);
        if (txnId < 0)
            return startTransaction(display, region, current, values, request, callback, userData, messageId);
        return continueTransaction(txnId, request);
    }

    // A failed run without an exit text is a real script error. With an exit text the page ended
    // itself, which is no error as long as parsePageExit knows the form.
    if (exitText.empty())
        return scriptFailed(scriptError);
    const std::optional<PageExit> exit = parsePageExit(exitText);
    if (!exit) {
        scriptError += "invalid exit code";
        return scriptFailed(scriptError);
    }
    qoripc::JSObject reply;
    // "return 3" becomes a reply with result 3; "load x" becomes one with result kReplyLoad and
    // "url" set to x.
    reply("result") = exit->load ? kReplyLoad : exit->result;
    if (exit->load)
        reply("url") = exit->url;
    qoripc::JSObject request;
    request("basedir") = base;
    request("reg_id") = region;
    if (txnId < 0)
        return shortcutReply(display, region, current, values, request, reply, callback, userData);
    return shortcutReplyOn(txnId, request, reply);
}

int uiInvokeAsync(int display, int region, const UIValues& values, const std::string& text, UICB callback,
                  void* userData, int* messageId)
{
    qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelGuiClient);
    // Set before the range check, so that a caller who gets an error code also finds -1 here.
    if (messageId)
        *messageId = -1;
    if (display < 0 || display >= uiDisplayCount())
        return kResultBadDisplay;
    // Held until the call returns, because resource_path is passed on by reference.
    const std::shared_ptr<UIProperties> properties = getProperties(display);
    std::string head, body;
    splitPage(text, head, body);
    return invokeAsync(display, region, properties, properties->resource_path, values, head, body,
                       threadContext()->script_error, callback, userData, -1, messageId);
}

int uiInvokeAsync(int region, const UIValues& values, const std::string& text, UICB callback, void* userData)
{
    return uiInvokeAsync(0, region, values, text, callback, userData);
}

int startTransaction(int display, int region, const std::shared_ptr<UIProperties>& properties,
                     const UIValues& values, const Request& request, UICB callback, void* userData,
                     int* messageId)
{
    // Listed before the send, so that a reply can find it however early it arrives. The region is
    // already set here, hence the false passed to sendRecorded.
    const std::shared_ptr<UITransaction> transaction = UITransaction::create(
        display, region, properties, values, memberText(request.own("basedir")), callback, userData);
    const int sent = sendRecorded(*transaction, request, region, false);
    if (sent < 0) {
        // Nobody will answer a request that was not sent, so the transaction must not stay listed.
        UITransaction::remove(transaction->id);
        return sent;
    }
    if (messageId)
        *messageId = sent;
    return transaction->id;
}

int continueTransaction(int32_t txnId, const Request& request)
{
    const std::shared_ptr<UITransaction> transaction = UITransaction::find(txnId);
    if (!transaction)
        return kResultNoTransaction;
    const qoripc::JSObject& own = request.own;
    transaction->basedir = memberText(own("basedir"));
    // A request without "reg_id" moves the transaction to region -1; the old region is not kept.
    const int region = own.exists("reg_id") ? own("reg_id").getInt() : -1;
    const int messageId = sendRecorded(*transaction, request, region, true);
    // Success gives the transaction id and not the message id, the same kind of value that
    // startTransaction returns.
    return messageId < 0 ? messageId : txnId;
}

int requestAction(int display, qoripc::JSObject& reply, const char* action)
{
    qoripc::JSObject request;
    request("action") = action ? action : "";
    return requestWait(display, request, &reply);
}

int requestWait(int display, const Request& request, qoripc::JSObject* reply)
{
    qoripc::JSObject scratch;
    // The wait needs an object to fill, so a caller who wants no reply gets a local one that is
    // dropped.
    qoripc::JSObject& into = reply ? *reply : scratch;
    // No region, no properties and no callback: the result is left for the wait below to collect.
    const int txnId = startTransaction(display, -1, nullptr, UIValues(), request, nullptr, nullptr);
    if (txnId < 0) {
        // Clears whatever the caller's object held before, so that old members cannot be taken for
        // a reply.
        into = qoripc::JSObject();
        return txnId;
    }
    UIValues values;
    return waitSynchronous(txnId, into, values);
}

} // namespace qorgui
