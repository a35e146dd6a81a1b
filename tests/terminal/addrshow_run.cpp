/*
 * Starts the terminal program through TerminalRun and turns the requests a fake peer recorded into
 * actions and forms that tests can compare.
 */
#include "terminal/addrshow_run.h"

#include "ipc/json.h"

namespace qortest {

namespace {

qoripc::JSObject parsed(const std::string& text)
{
    qoripc::JSObject value;
    value.parse(text.c_str());
    return value;
}

} // namespace

AddrShowRun::AddrShowRun(const std::map<std::string, std::string>& environment)
    : TerminalRun({QOR_ADDRSHOW, {}, QOR_STANDIN_FAKEIFADDRS, std::string()}, environment)
{
}

std::vector<std::string> recordedActions(const FakePeer& peer)
{
    std::vector<std::string> out;
    for (const FakePeer::Record& record : peer.records()) {
        const qoripc::JSObject payload = parsed(record.payload);
        out.push_back(payload("action").getString());
    }
    return out;
}

std::vector<RecordedForm> recordedForms(const FakePeer& display)
{
    std::vector<RecordedForm> out;
    for (const FakePeer::Record& record : display.records()) {
        const qoripc::JSObject payload = parsed(record.payload);
        // Other requests, such as "info", are passed over, so the number of forms can be checked
        // on its own.
        if (payload("action").getString() != "form")
            continue;
        // Just the presence of cssdata is noted; its content is not kept.
        out.push_back({payload("text").getString(), payload("reg_id").getInt(), payload.exists("cssdata")});
    }
    return out;
}

} // namespace qortest
