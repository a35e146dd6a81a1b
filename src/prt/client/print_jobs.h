#pragma once

#include "prt/client/prt.h"

#include <string>

namespace qoripc {
class JSObject;
}

namespace qorprt {

struct PrinterContext;

// A print URL resolved against a context: the receipt file and the directory its relative
// references are resolved against.
struct PrintFile {
    std::string file;
    std::string baseDir;
};
// The URL without one leading "file://" (any case).
std::string withoutFileScheme(const std::string& url);
// Drops a leading "file://" (any case) and joins URL prefix and URL to the resource directory.
PrintFile resolvePrintURL(const PrinterContext& context, const std::string& url);

// Starts a job for the receipt file `url`: marks the printer busy, builds the request with `action`
// ("print" or "print2html") and sends it. 0 when it went out; -21 null URL, -1 busy, -23 file not
// readable, -9 template expansion failed, -22 no link; the printer is free again after a failure.
int buildPrintRequest(const PrintValues& values, const char* url, const char* action, bool landscape);
// The same for an HTML text, with the resource directory as its base directory.
int buildPrintHTMLRequest(const PrintValues& values, const std::string& html, const char* action,
                          bool landscape);

// Waits on a detached thread (or, when none can start, on the calling thread) for the reply of the
// job just sent, keeping it for prtWaitResult, then calls callback(userData).
void startAsyncWait(PrintCallback callback, void* userData);

} // namespace qorprt
