#include "script/js_xhr.h"

#include "common/base/encoding.h"
#include "common/base/string_helpers.h"
#include "common/net/http_client.h"
#include "common/net/http_proto.h"
#include "script/js_runtime.h"
#include "script/js_transfer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace js {

namespace {

std::atomic<int> httpTimeoutMs{0};

// The network time of one run, every send, redirect and wait included, while no shorter limit is
// set. The CPU-time limit does not count waiting, so without it a server that answers a byte at a
// time, or a script that sends again and again to a silent one, would hold the thread for good.
constexpr int kDefaultTotalMs = 60000;

// Stash key of the steady-clock time (ms) at which the run's network time ends, set by its first send.
constexpr const char* kNetworkEndKey = "xhrNetworkEnd";

int64_t steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int totalLimitMs()
{
    const int timeout = httpTimeoutMs.load();
    return timeout > 0 ? 2 * timeout : kDefaultTotalMs;
}

// Status a script sees for every request that did not reach a usable answer.
constexpr int kFailedStatus = 404;

using HeaderMap = std::map<std::string, std::string>;

// Everything send reads from the request object and the run, and what the request brings back.
// It lives in one host frame that makes only protected engine calls, because an engine error
// unwinds without running destructors.
struct Exchange {
    std::string method, url, user, password, body; // body: empty when send had none
    bool async = false;
    HeaderMap headers;
    int64_t networkEnd = 0; // steady-clock ms at which the run's network time ends
    std::string appId, appVersion, serialNo, sponsorId, parameters, terminalModel;
    std::string merchantId;
    bool hasMerchantId = false;
    bool answered = false; // GET or POST was attempted: responseText is replaced
    std::string responseText;
    bool hasResponseHeaders = false;
    HeaderMap responseHeaders;
    int status = kFailedStatus;
};

// How send continues once the host frame is gone.
enum class Next { kFinish, kRethrow, kInternalError };

struct Outcome {
    Next next;
    int status;
    bool async;
};

void copyTo(std::string& to, duk_context* ctx, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* text = duk_to_lstring(ctx, index, &length);
    to.assign(text, length);
}

void copyStash(std::string& to, duk_context* ctx, const char* key)
{
    const std::string* text = static_cast<const std::string*>(stashGet(ctx, key));
    if (text)
        to = *text;
}

// Stack in: the request object, the body argument. Reads the fields of open and the run's
// identification texts; errors (a user name that is not a string, a body whose conversion throws)
// are the script's.
duk_ret_t readRequest(duk_context* ctx, void* udata)
{
    Exchange* x = static_cast<Exchange*>(udata);
    // a safe call sees the caller's whole stack: the two values are its top
    const duk_idx_t self = duk_normalize_index(ctx, -2);
    const duk_idx_t body = self + 1;
    duk_get_prop_string(ctx, self, "__method__");
    copyTo(x->method, ctx, -1);
    duk_get_prop_string(ctx, self, "__url__");
    copyTo(x->url, ctx, -1);
    duk_get_prop_string(ctx, self, "__async__");
    x->async = duk_to_boolean(ctx, -1) != 0;
    duk_size_t length = 0;
    duk_get_prop_string(ctx, self, "__user__");
    const char* user = duk_require_lstring(ctx, -1, &length);
    x->user.assign(user, length);
    duk_get_prop_string(ctx, self, "__password__");
    const char* password = duk_require_lstring(ctx, -1, &length);
    x->password.assign(password, length);
    if (!duk_is_null_or_undefined(ctx, body))
        copyTo(x->body, ctx, body);
    duk_push_global_stash(ctx);
    if (!duk_get_prop_string(ctx, -1, kNetworkEndKey)) {
        duk_pop(ctx);
        duk_push_number(ctx, double(steadyNowMs() + totalLimitMs()));
        duk_dup_top(ctx);
        duk_put_prop_string(ctx, -3, kNetworkEndKey);
    }
    x->networkEnd = int64_t(duk_get_number(ctx, -1));
    copyStash(x->appId, ctx, "appId");
    copyStash(x->appVersion, ctx, "appVersion");
    copyStash(x->serialNo, ctx, "serialNo");
    copyStash(x->sponsorId, ctx, "sponsorId");
    copyStash(x->parameters, ctx, "hb_param");
    copyStash(x->terminalModel, ctx, "terminalModel");
    return 0;
}

// Decodes the run's parameters (CESU-8) as JSON and takes their member hb_merchantId as text
// ("undefined" when missing); a text that is not JSON, or a value without members (null), fails.
duk_ret_t merchantMember(duk_context* ctx, void* udata)
{
    Exchange* x = static_cast<Exchange*>(udata);
    duk_push_lstring(ctx, x->parameters.data(), x->parameters.size());
    jsonDecodeTop(ctx, nullptr);
    duk_get_prop_string(ctx, -1, "hb_merchantId");
    copyTo(x->merchantId, ctx, -1);
    return 0;
}

// Stack in: the request object. Pushes its __request_headers__ (a getter may throw).
duk_ret_t getRequestHeaders(duk_context* ctx, void*)
{
    duk_get_prop_string(ctx, -1, "__request_headers__");
    return 1;
}

// Headers the message layer keeps beside the real ones: the version of the status line, and the
// framing entries it creates empty when the answer did not carry them.
bool isHeader(const std::string& name, const std::string& value)
{
    if (name == "http-version")
        return false;
    return !value.empty() ||
           (name != "content-length" && name != "transfer-encoding" && name != "connection");
}

void addIdentification(duk_context* ctx, Exchange& x)
{
    x.headers["X-QOR-APP-ID"] = x.appId;
    x.headers["X-QOR-APP-VERSION"] = x.appVersion;
    x.headers["X-QOR-SERIAL-NUMBER"] = x.serialNo;
    x.headers["X-QOR-SPONSOR-ID"] = x.sponsorId;
    x.headers["X-QOR-MODEL-NAME"] = x.terminalModel;
    // the merchant id only when the parameters are JSON
    x.parameters = qorhtml::utf8ToCesu8(x.parameters);
    x.hasMerchantId = duk_safe_call(ctx, merchantMember, &x, 0, 1) == DUK_EXEC_SUCCESS;
    duk_pop(ctx);
    if (x.hasMerchantId)
        x.headers["X-QOR-MERCHANT-ID"] = qorhtml::cesu8ToUtf8(x.merchantId);
}

// The request itself, without the engine.
void perform(Exchange& x)
{
    if (x.method != "GET" && x.method != "POST")
        return; // no request: status stays 404, responseText and headers unchanged
    x.answered = true;
    qorhtml::HttpClient client;
    const int timeout = httpTimeoutMs.load();
    if (timeout > 0)
        client.setTimeout(timeout);
    const int64_t left = x.networkEnd - steadyNowMs();
    if (left <= 0)
        return; // the run's network time is spent: no request, a failure like the others
    client.setTotalTimeout(int(left < totalLimitMs() ? left : totalLimitMs()));
    // texts leave the engine's CESU-8 as UTF-8, so that characters outside the BMP stay valid
    client.user = qorhtml::cesu8ToUtf8(x.user);
    client.password = qorhtml::cesu8ToUtf8(x.password);
    const std::string url = qorhtml::encodeURI(qorhtml::cesu8ToUtf8(x.url));
    std::string contentType;
    int result;
    if (x.method == "GET") {
        result = client.get(x.responseText, contentType, url, x.headers);
    } else {
        std::string requestType;
        for (const auto& [name, value] : x.headers) {
            if (qorhtml::toLower(name) == "content-type") {
                requestType = value;
                break;
            }
        }
        result = client.post(x.responseText, contentType, url, x.body, requestType, x.headers);
    }
    // a 301 as the final status means the redirect limit was reached: a failure like the others
    if (result == qorhtml::HttpClient::kOk) {
        x.status = 200;
    } else if (result == qorhtml::HttpClient::kStatus && client.getStatus() != 301) {
        x.status = client.getStatus();
    } else {
        x.status = kFailedStatus;
        return;
    }
    x.hasResponseHeaders = true;
    if (const qorhtml::HttpProto* proto = client.getProto()) {
        for (const auto& [name, value] : proto->getHeaders())
            if (isHeader(name, value))
                x.responseHeaders.emplace(name, value);
    }
}

// Steps of send that touch host objects; the stack holds the body argument at 0 and the request
// object at 1, and on kRethrow the error to throw on top.
Outcome exchange(duk_context* ctx)
{
    Exchange x;
    duk_dup(ctx, 1);
    duk_dup(ctx, 0);
    if (duk_safe_call(ctx, readRequest, &x, 2, 1) != DUK_EXEC_SUCCESS)
        return {Next::kRethrow, 0, false};
    duk_pop(ctx);

    duk_dup(ctx, 1);
    if (duk_safe_call(ctx, getRequestHeaders, nullptr, 1, 1) != DUK_EXEC_SUCCESS)
        return {Next::kRethrow, 0, false};
    const duk_int_t read = duk_safe_call(ctx, objectToMap, &x.headers, 1, 1);
    duk_pop(ctx);
    if (read != DUK_EXEC_SUCCESS)
        return {Next::kInternalError, 0, false};
    addIdentification(ctx, x);

    perform(x);

    if (x.answered) {
        PropertyTransfer text{"responseText", &x.responseText};
        duk_dup(ctx, 1);
        duk_safe_call(ctx, setStringProperty, &text, 1, 1);
        duk_pop(ctx);
    }
    if (x.hasResponseHeaders) {
        MapTransfer headers{"__response_headers__", &x.responseHeaders, {}};
        duk_dup(ctx, 1);
        duk_safe_call(ctx, pushMapAsObject, &headers, 1, 1);
        duk_pop(ctx);
    }
    return {Next::kFinish, x.status, x.async};
}

duk_ret_t xhrConstruct(duk_context* ctx)
{
    duk_push_this(ctx);
    duk_push_null(ctx);
    duk_put_prop_string(ctx, -2, "responseText");
    duk_push_int(ctx, 0);
    duk_put_prop_string(ctx, -2, "status");
    duk_push_int(ctx, 0);
    duk_put_prop_string(ctx, -2, "timeout");
    duk_push_null(ctx);
    duk_put_prop_string(ctx, -2, "ontimeout");
    duk_push_int(ctx, 0);
    duk_put_prop_string(ctx, -2, "readyState");
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "__request_headers__");
    duk_push_object(ctx);
    duk_put_prop_string(ctx, -2, "__response_headers__");
    duk_push_string(ctx, "");
    duk_put_prop_string(ctx, -2, "__method__");
    duk_push_string(ctx, "");
    duk_put_prop_string(ctx, -2, "__url__");
    duk_push_false(ctx);
    duk_put_prop_string(ctx, -2, "__async__");
    duk_push_string(ctx, "");
    duk_put_prop_string(ctx, -2, "__user__");
    duk_push_string(ctx, "");
    duk_put_prop_string(ctx, -2, "__password__");
    return 0;
}

// Pushes "" for an undefined or null argument, else the argument, which must be a string.
void pushCredential(duk_context* ctx, duk_idx_t index)
{
    if (duk_is_null_or_undefined(ctx, index)) {
        duk_push_string(ctx, "");
    } else {
        duk_require_string(ctx, index);
        duk_dup(ctx, index);
    }
}

// open(method, url, async, user, password)
duk_ret_t xhrOpen(duk_context* ctx)
{
    duk_push_this(ctx);
    const duk_idx_t self = duk_get_top_index(ctx);
    duk_dup(ctx, 0);
    duk_to_string(ctx, -1);
    duk_put_prop_string(ctx, self, "__method__");
    duk_dup(ctx, 1);
    duk_to_string(ctx, -1);
    duk_put_prop_string(ctx, self, "__url__");
    duk_push_boolean(ctx, duk_is_null_or_undefined(ctx, 2) ? 0 : duk_to_boolean(ctx, 2));
    duk_put_prop_string(ctx, self, "__async__");
    pushCredential(ctx, 3);
    duk_put_prop_string(ctx, self, "__user__");
    pushCredential(ctx, 4);
    duk_put_prop_string(ctx, self, "__password__");
    return 0;
}

// setRequestHeader(name, value)
duk_ret_t xhrSetRequestHeader(duk_context* ctx)
{
    duk_push_this(ctx);
    duk_get_prop_string(ctx, -1, "__request_headers__");
    duk_dup(ctx, 0);
    duk_dup(ctx, 1);
    duk_put_prop(ctx, -3);
    return 0;
}

// getResponseHeader(name)
duk_ret_t xhrGetResponseHeader(duk_context* ctx)
{
    duk_push_this(ctx);
    duk_get_prop_string(ctx, -1, "__response_headers__");
    duk_dup(ctx, 0);
    duk_get_prop(ctx, -2);
    return 1;
}

// getAllResponseHeaders(): "name: value\n" per header, then "\n".
duk_ret_t xhrGetAllResponseHeaders(duk_context* ctx)
{
    duk_push_this(ctx);
    duk_get_prop_string(ctx, -1, "__response_headers__");
    duk_push_array(ctx);
    const duk_idx_t lines = duk_get_top_index(ctx);
    duk_uarridx_t count = 0;
    duk_enum(ctx, lines - 1, 0);
    while (duk_next(ctx, -1, 1)) {
        duk_to_string(ctx, -2);
        duk_push_string(ctx, ": ");
        duk_insert(ctx, -2);
        duk_to_string(ctx, -1);
        duk_concat(ctx, 3);
        duk_put_prop_index(ctx, lines, count++);
    }
    duk_pop(ctx);
    // an empty last line makes join end the last header's line; one more line end closes the text
    duk_push_string(ctx, "");
    duk_put_prop_index(ctx, lines, count);
    duk_push_string(ctx, "join");
    duk_push_string(ctx, "\n");
    duk_call_prop(ctx, lines, 1);
    duk_push_string(ctx, "\n");
    duk_concat(ctx, 2);
    return 1;
}

// send(body)
duk_ret_t xhrSend(duk_context* ctx)
{
    duk_set_top(ctx, 1);
    duk_push_this(ctx);
    const Outcome outcome = exchange(ctx);
    if (outcome.next == Next::kRethrow)
        duk_throw(ctx);
    if (outcome.next == Next::kInternalError)
        duk_error_raw(ctx, DUK_ERR_ERROR, nullptr, 0, "internal error: request headers cannot be read");
    duk_push_int(ctx, 4);
    duk_put_prop_string(ctx, 1, "readyState");
    duk_push_int(ctx, outcome.status);
    duk_put_prop_string(ctx, 1, "status");
    if (outcome.async && duk_has_prop_string(ctx, 1, "onreadystatechange")) {
        duk_get_prop_string(ctx, 1, "onreadystatechange");
        duk_dup(ctx, 1);
        duk_call_method(ctx, 0);
        duk_pop(ctx);
    }
    return 0;
}

void putMethod(duk_context* ctx, const char* name, duk_c_function fn, duk_idx_t nargs)
{
    duk_push_c_function(ctx, fn, nargs);
    duk_put_prop_string(ctx, -2, name);
}

} // namespace

void installXmlHttpRequest(duk_context* ctx)
{
    duk_push_global_object(ctx);
    duk_push_c_function(ctx, xhrConstruct, 0);
    duk_push_object(ctx);
    putMethod(ctx, "getAllResponseHeaders", xhrGetAllResponseHeaders, 0);
    putMethod(ctx, "getResponseHeader", xhrGetResponseHeader, 1);
    putMethod(ctx, "open", xhrOpen, 5);
    putMethod(ctx, "send", xhrSend, 1);
    putMethod(ctx, "setRequestHeader", xhrSetRequestHeader, 2);
    duk_put_prop_string(ctx, -2, "prototype");
    duk_put_prop_string(ctx, -2, "XMLHttpRequest");
    duk_pop(ctx);
}

void setHttpTimeoutMs(int milliseconds)
{
    httpTimeoutMs = milliseconds > 0 ? milliseconds : 0;
}

} // namespace js
