#include "prt/client/print_jobs.h"

#include "common/base/string_helpers.h"
#include "common/fs/path.h"
#include "common/fs/read_file.h"
#include "common/html/html_split.h"
#include "common/html/resource_inline.h"
#include "ipc/json.h"
#include "prt/client/client_log.h"
#include "prt/client/lp_remote.h"
#include "prt/client/print_hook_table.h"
#include "prt/client/printer_context.h"
#include "service/test_seams.h"
#include "template/html_substitute.h"

#include <memory>

namespace qorprt {

namespace {

using qorhtml::dbgLog;
using qorhtml::kLogError;

// The largest receipt file read: a receipt is a page of text, and a bigger file is refused as
// unreadable rather than read whole into memory.
constexpr size_t kMaxReceiptBytes = size_t(16) << 20;
constexpr const char* kFileScheme = "file://";
constexpr size_t kFileSchemeLength = 7;

struct Receipt {
    std::string head;
    std::string body;
};

// Head and body of a receipt document; the body's attributes survive on a div around it.
Receipt splitReceipt(const std::string& document)
{
    Receipt receipt;
    std::string attributes;
    if (qorhtml::split_html(document, receipt.head, receipt.body, attributes) < qorhtml::kSplitBody) {
        receipt.head.clear();
        receipt.body = document;
    }
    if (!attributes.empty())
        receipt.body = "<div " + attributes + ">" + receipt.body + "</div>";
    return receipt;
}

// Expands the template instructions of `text` with the print hook table, whose user data is
// `directory`; keeps the errors (and an exit text) as the context's template errors and releases
// the language catalog afterwards. False when the expansion failed.
bool expandReceipt(std::string& text, const PrintValues& values, const PrinterContext& context,
                   const std::string& directory)
{
    PrintValues variables = values;
    qorhtml::Catalog catalog = context.textCatalog;
    const qorhtml::ExtContext hooks = printHookTable(&directory);
    std::string errors;
    std::string exitText;
    const bool expanded = qorhtml::htmlSubstitute(text, variables, &catalog, errors, exitText, &hooks);
    errors += exitText;
    changeContext([&](PrinterContext& current) {
        current.templateErrors = errors;
        current.languageCatalog.release();
    });
    return expanded;
}

qoripc::JSObject requestFor(const char* action, const PrinterContext& context, const std::string& baseDir,
                            bool landscape)
{
    qoripc::JSObject request;
    request("action") = action;
    request("mode") = context.mode;
    request("default_font") = context.defaultFont;
    request("default_font_size") = context.defaultFontSize;
    if (!context.css.empty())
        request("css") = context.css;
    request("basedir") = baseDir;
    request("contrast") = context.contrast;
    if (landscape)
        request("landscape") = true;
    if (!context.appdir.empty())
        request("appdir") = context.appdir;
    if (!context.device.empty())
        request("device") = context.device;
    return request;
}

// Finishes a request with the receipt and sends it.
int sendReceipt(qoripc::JSObject& request, const Receipt& receipt)
{
    if (!receipt.head.empty())
        request("head") = receipt.head;
    request("text") = receipt.body;
    return sendPrintJob(request);
}

// The whole page of a receipt the printer server rendered: its HTML with pictures and style
// url()s inlined, under the print style sheet with its own url()s inlined.
std::string renderedPage(const qoripc::JSObject& reply, const std::string& baseDir,
                         const PrinterContext& context)
{
    const std::string* rendered = reply("html").getStringP();
    return qorhtml::inlinedHtmlPage(rendered ? *rendered : std::string(), baseDir, context.appdir,
                                    context.css);
}

// Reads a receipt file whole; false (logged) when it cannot be read.
bool readReceipt(const std::string& file, std::string& document)
{
    if (qorhtml::readWholeFile(file, document, kMaxReceiptBytes))
        return true;
    dbgLog(kLogSource, __LINE__, kLogError, "URL not found: %s\n", file.c_str());
    return false;
}

// The reply of a rendering job that `started` began: its result, with the reply in `reply`.
int awaitRendering(int started, qoripc::JSObject& reply)
{
    return started != 0 ? started : receiveReply(reply, -1, false);
}

struct AsyncWait {
    PrintCallback callback;
    void* userData;
};

void* asyncWaitThread(void* arg)
{
    const std::unique_ptr<AsyncWait> wait(static_cast<AsyncWait*>(arg));
    ClientLogChannel channel;
    qoripc::JSObject reply;
    receiveReply(reply, -1, true);
    wait->callback(wait->userData);
    return nullptr;
}

// The end of an asynchronous start: the callback at once when the job did not start, else after
// its reply.
int finishStart(int result, PrintCallback callback, void* userData)
{
    if (!callback)
        return result;
    if (result != 0)
        callback(userData);
    else
        startAsyncWait(callback, userData);
    return result;
}

} // namespace

std::string withoutFileScheme(const std::string& url)
{
    if (url.size() >= kFileSchemeLength &&
        qorhtml::equalsNoCase(url.substr(0, kFileSchemeLength), kFileScheme))
        return url.substr(kFileSchemeLength);
    return url;
}

PrintFile resolvePrintURL(const PrinterContext& context, const std::string& url)
{
    const std::string path = withoutFileScheme(url);
    PrintFile where;
    where.file = qorhtml::joinPath(context.resourceDir, context.urlPrefix + path);
    const std::string cwd = qorhtml::currentDir();
    size_t last = where.file.rfind('/');
    if (last == std::string::npos)
        last = where.file.rfind('\\');
    where.baseDir = last == std::string::npos ? cwd : qorhtml::joinPath(cwd, where.file.substr(0, last));
    return where;
}

int buildPrintRequest(const PrintValues& values, const char* url, const char* action, bool landscape)
{
    if (!url) {
        dbgLog(kLogSource, __LINE__, kLogError, "URL invalid\n");
        return kPrtInvalidArgument;
    }
    if (!beginPrintJob())
        return kPrtBusy;
    const PrinterContext context = currentContext();
    const PrintFile where = resolvePrintURL(context, url);
    qoripc::JSObject request = requestFor(action, context, where.baseDir, landscape);
    std::string document;
    if (!readReceipt(where.file, document)) {
        abandonPrintJob();
        return kPrtNotFound;
    }
    Receipt receipt = splitReceipt(document);
    if (!expandReceipt(receipt.body, values, context, where.baseDir)) {
        abandonPrintJob();
        dbgLog(kLogSource, __LINE__, kLogError, "script processor error, htmlSubstitute() failed\n");
        return kPrtTemplateFailed;
    }
    return sendReceipt(request, receipt);
}

int buildPrintHTMLRequest(const PrintValues& values, const std::string& html, const char* action,
                          bool landscape)
{
    if (!beginPrintJob())
        return kPrtBusy;
    const PrinterContext context = currentContext();
    qoripc::JSObject request = requestFor(action, context, context.resourceDir, landscape);
    Receipt receipt = splitReceipt(html);
    if (!expandReceipt(receipt.body, values, context, context.resourceDir)) {
        abandonPrintJob();
        return kPrtTemplateFailed;
    }
    return sendReceipt(request, receipt);
}

void startAsyncWait(PrintCallback callback, void* userData)
{
    auto* wait = new AsyncWait{callback, userData};
    // without a thread of its own the job completes before the start returns
    if (qorgui::seams::startThread(nullptr, asyncWaitThread, wait, true) != 0)
        asyncWaitThread(wait);
}

int prtPrintURLAsync(const PrintValues& values, const char* url, int landscape, PrintCallback callback,
                     void* userData)
{
    ClientLogChannel channel;
    runStartup();
    return finishStart(buildPrintRequest(values, url, "print", landscape != 0), callback, userData);
}

int prtPrintURL(const PrintValues& values, const char* url, int landscape)
{
    ClientLogChannel channel;
    const int started = prtPrintURLAsync(values, url, landscape, nullptr, nullptr);
    return started != 0 ? started : prtWaitResult(-1);
}

int prtPrintHTMLAsync(const PrintValues& values, const std::string& html, int landscape,
                      PrintCallback callback, void* userData)
{
    ClientLogChannel channel;
    runStartup();
    return finishStart(buildPrintHTMLRequest(values, html, "print", landscape != 0), callback, userData);
}

int prtPrintHTML(const PrintValues& values, const std::string& html, int landscape)
{
    ClientLogChannel channel;
    const int started = prtPrintHTMLAsync(values, html, landscape, nullptr, nullptr);
    return started != 0 ? started : prtWaitResult(-1);
}

int prtURL2HTML(const PrintValues& values, const std::string& url, std::string& html, int render)
{
    ClientLogChannel channel;
    runStartup();
    if (render) {
        qoripc::JSObject reply;
        const int result = awaitRendering(buildPrintRequest(values, url.c_str(), "print2html", false), reply);
        if (result != 0)
            return result;
        const PrinterContext context = currentContext();
        html = renderedPage(reply, resolvePrintURL(context, url).baseDir, context);
        return 0;
    }
    // no printer contact and no busy state: only the expanded body
    html.clear();
    const PrinterContext context = currentContext();
    const PrintFile where = resolvePrintURL(context, url);
    std::string document;
    if (!readReceipt(where.file, document))
        return kPrtNotFound;
    Receipt receipt = splitReceipt(document);
    const bool expanded = expandReceipt(receipt.body, values, context, where.baseDir);
    html = receipt.body;
    return expanded ? 0 : kPrtTemplateFailed;
}

int prtHTML2HTML(const PrintValues& values, const std::string& text, std::string& html, int render)
{
    ClientLogChannel channel;
    runStartup();
    if (render) {
        html.clear();
        qoripc::JSObject reply;
        const int result = awaitRendering(buildPrintHTMLRequest(values, text, "print2html", false), reply);
        if (result != 0)
            return result;
        const PrinterContext context = currentContext();
        html = renderedPage(reply, context.resourceDir, context);
        return 0;
    }
    const PrinterContext context = currentContext();
    html = text;
    return expandReceipt(html, values, context, context.resourceDir) ? 0 : kPrtTemplateFailed;
}

int prtWaitResult(int timeoutMs)
{
    ClientLogChannel channel;
    qoripc::JSObject reply;
    return receiveReply(reply, timeoutMs, false);
}

} // namespace qorprt
