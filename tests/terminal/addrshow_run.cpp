#include "terminal/addrshow_run.h"

#include "ipc/json.h"

#include <cstdlib>

namespace qortest {

namespace {

// The sanitizer settings of the test's own run go to the program too; a preloaded plain library
// comes ahead of the address sanitizer's runtime, which it accepts only when told so.
std::string sanitizerSettings()
{
    std::string out;
    for (const char* name : {"UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name))
            out += " " + shellQuote(std::string(name) + "=" + value);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string before = asan && *asan ? std::string(asan) + ":" : std::string();
    return out + " " + shellQuote("ASAN_OPTIONS=" + before + "verify_asan_link_order=0");
}

qoripc::JSObject parsed(const std::string& text)
{
    qoripc::JSObject value;
    value.parse(text.c_str());
    return value;
}

} // namespace

AddrShowRun::AddrShowRun(const std::map<std::string, std::string>& environment)
{
    std::string command = "cd " + shellQuote(dir_.path()) + " && exec /usr/bin/env -i PATH=/usr/bin:/bin";
    command += sanitizerSettings();
    for (const auto& [name, value] : environment)
        command += " " + shellQuote(name + "=" + value);
    command += " " + programCommand(QOR_ADDRSHOW, QOR_STANDIN_FAKEIFADDRS);
    start_ = std::chrono::steady_clock::now();
    started_ = !dir_.path().empty() && process_.start({"/bin/sh", "-c", command}, dir_.path() + "/log.txt");
}

bool AddrShowRun::waitForExit(int deadlineMs)
{
    return waitFor(
        [&] {
            if (process_.running())
                return false;
            if (end_ == std::chrono::steady_clock::time_point())
                end_ = std::chrono::steady_clock::now();
            return true;
        },
        deadlineMs);
}

std::chrono::milliseconds AddrShowRun::elapsed() const
{
    const auto end =
        end_ == std::chrono::steady_clock::time_point() ? std::chrono::steady_clock::now() : end_;
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - start_);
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
        if (payload("action").getString() != "form")
            continue;
        out.push_back({payload("text").getString(), payload("reg_id").getInt(), payload.exists("cssdata")});
    }
    return out;
}

} // namespace qortest
