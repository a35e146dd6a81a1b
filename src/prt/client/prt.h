#pragma once

#include <map>
#include <string>

// The print library of the terminal build: receipts given as HTML files or texts, their template
// instructions expanded here, printed or rendered by the printer server named by LPD. Every
// function may be called from any thread; one job or query runs at a time, others get -1.
// Results: 0 or a positive value on success; -1 busy, -9 template expansion failed, -21 invalid
// argument, -22 no link, -23 file not found, -24 reply missing or without a numeric result,
// -41 reply time-out; other negative values are the printer server's own.
namespace qorprt {

using PrintValues = std::map<std::string, std::string>;
// Called when an asynchronous job's reply has arrived (or at once when the job did not start);
// it collects the result with prtWaitResult.
using PrintCallback = void (*)(void* userData);

// Integer property: 0 "state", 1 "head_temperature", 2 "head_voltage", 3 "width" (asked of the
// printer), 4 contrast, 5 default font size, 6 mode. 0 with the value stored, else an error code.
int prtGetPropertyInt(unsigned id, int* value);
// String property: 0 resource directory, 1 URL prefix, 2 default font, 3 css, 4 prt.ini path,
// 5 application directory, 6 device. 0, or -21 for another id.
int prtGetPropertyString(unsigned id, std::string& value);
// Sets a string property: 0 the resource directory (against the current directory), 1 URL prefix,
// 2 default font, 3 css (against the resource directory), 4 prt.ini path (read again at once),
// 5 application directory, 6 device. 0, or -21 for a null value or another id.
int prtSetPropertyString(unsigned id, const char* value);
// on = 1: the calling thread gets its own copy of the process-wide settings (if it has none yet);
// on = 0: the copy is dropped and the thread uses the process-wide settings again.
void prtThreadProperties(int on);
// Whether the calling thread has its own settings.
bool threadPropertiesActive();

// Starts printing the HTML file `url` (below the resource directory, after the URL prefix), its
// body expanded with `values`. Without callback the start result; with one, the callback runs when
// the reply has arrived, or at once when the start failed.
int prtPrintURLAsync(const PrintValues& values, const char* url, int landscape, PrintCallback callback,
                     void* userData);
// Prints the HTML file `url` and waits for the printer's result.
int prtPrintURL(const PrintValues& values, const char* url, int landscape);
// prtPrintURLAsync for an HTML text.
int prtPrintHTMLAsync(const PrintValues& values, const std::string& html, int landscape,
                      PrintCallback callback, void* userData);
// prtPrintURL for an HTML text.
int prtPrintHTML(const PrintValues& values, const std::string& html, int landscape);
// The HTML of a receipt file: with render, the printer server's rendering as a whole page with the
// style sheet and pictures inlined (html changed only on success); without, the expanded body only,
// no printer contacted.
int prtURL2HTML(const PrintValues& values, const std::string& url, std::string& html, int render);
// prtURL2HTML for an HTML text.
int prtHTML2HTML(const PrintValues& values, const std::string& text, std::string& html, int render);
// Waits up to timeoutMs (negative: no limit) for the result of the job in progress and ends it;
// 0 when no job is in progress, -41 when the limit passed first (the job stays in progress).
int prtWaitResult(int timeoutMs);

} // namespace qorprt
