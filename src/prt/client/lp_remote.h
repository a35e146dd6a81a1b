#pragma once

#include <memory>
#include <string>

namespace qoripc {
class IPC;
class JSObject;
} // namespace qoripc

// The client side of the remote printer protocol: one JSON request and one JSON reply per link,
// in frames of type 0x164C5044, to the printer server named by LPD; one job or query at a time.
namespace qorprt {

// Ports of the printer servers: 5950 + the printer number.
constexpr int kPrinterBasePort = 5950;
// Connection attempts before a link is given up, with a pause of kRetryPauseMs after each failure.
constexpr int kConnectAttempts = 30;
constexpr int kRetryPauseMs = 1000;
// The longest reply payload read.
constexpr int kMaxReplyBytes = 0x200000;

// Result codes of the printer client.
constexpr int kPrtBusy = -1;
constexpr int kPrtTemplateFailed = -9;
constexpr int kPrtInvalidArgument = -21;
constexpr int kPrtNoLink = -22;
constexpr int kPrtNotFound = -23;
constexpr int kPrtBadReply = -24;
constexpr int kPrtTimeout = -41;

// Where a printer name (the value of LPD) leads.
struct PrinterAddress {
    bool tcp = false;        // "host:N": a TCP link; else a local endpoint at `path`
    std::string host;        // "127.0.0.1" for an empty host
    unsigned short port = 0; // 5950 + N, modulo 65536
    bool remote = false;     // the host is neither "127.0.0.1" nor "localhost"
    std::string path;        // the endpoint's path
};

// Reads a printer name: "host:N" (at most 255 characters are looked at; N a decimal number, 0 when
// it is none) or the path of a local endpoint (no ':').
PrinterAddress parsePrinterAddress(const std::string& name);

// A link to the printer server named by LPD (":0" when unset), read once; null after
// kConnectAttempts failed attempts. Sets the remote mark of the job in progress.
std::unique_ptr<qoripc::IPC> connectPrinter();

// Marks a job as in progress; false (nothing changed) when a job or query is in progress already.
bool beginPrintJob();
// Ends a job whose request never went out.
void abandonPrintJob();

struct QueryResult {
    int result; // 0, or a negative code
    int value;  // the printer's answer when result is 0
};
// Asks the printer one thing ("state", "head_temperature", "head_voltage", "width") on a link of
// its own; the device is sent when not empty. -1 while a job or query is in progress.
QueryResult queryPrinter(const std::string& action, const std::string& device);

// Sends the request of the job in progress (see beginPrintJob) on a new link, made self-contained
// first when the link leads to another host; 0 when it went out, else -22 and the job has ended.
int sendPrintJob(const qoripc::JSObject& request);

// Waits up to timeoutMs (negative: no limit) for the reply of the job in progress and returns its
// result, with the reply in `reply`. -41 when none came in time: the job stays in progress. With
// keep, the reply is stored and the job stays in progress until a wait without keep collects it.
// 0 when no job is in progress, or its request has not gone out.
int receiveReply(qoripc::JSObject& reply, int timeoutMs, bool keep);

// The result a reply carries: a number, else its numeric member "result", else -24.
int replyResult(const qoripc::JSObject& reply);
// Parses a reply payload into `reply` (null when it is no JSON) and gives its result.
int decodeReply(const std::string& payload, qoripc::JSObject& reply);

// Forgets the printer name read from LPD and drops a job in progress with its link, as a process
// starts. For tests, which give each case a process's state: nothing may print meanwhile.
void forgetPrinter();

} // namespace qorprt
