#include "ipc/json.h"
#include "prt/client/lp_remote.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// What the printer client reads from outside: the first line as a printer name (the value of LPD),
// the rest as the payload of a reply from the printer server.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t end = input.find('\n');
    const std::string name = input.substr(0, end);
    const qorprt::PrinterAddress address = qorprt::parsePrinterAddress(name);
    if (address.tcp != (name.find(':') != std::string::npos) || address.host.size() > 255 ||
        (address.tcp && address.host.empty()) || (!address.tcp && address.path != name))
        std::abort();

    const std::string payload = end == std::string::npos ? std::string() : input.substr(end + 1);
    qoripc::JSObject reply;
    const int result = qorprt::decodeReply(payload, reply);
    // the result is the reply's own number, its numeric "result", or -24
    const qoripc::JSObject& read = reply; // reading must not add members
    const int kind = read.getKind();
    const int resultKind = read("result").getKind();
    const bool number = kind == qoripc::JSObject::kInt || kind == qoripc::JSObject::kNumber;
    const bool member = resultKind == qoripc::JSObject::kInt || resultKind == qoripc::JSObject::kNumber;
    const int want = number ? read.getInt() : member ? read("result").getInt() : qorprt::kPrtBadReply;
    if (result != want)
        std::abort();
    return 0;
}
