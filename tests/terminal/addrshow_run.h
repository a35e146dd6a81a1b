#pragma once

#include "common/net/child_server.h"
#include "peers/fake_peer.h"
#include "support/test_support.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qortest {

// One run of the terminal program as a process of its own (under qemu-arm in the armhf tree), in
// a temporary working folder, with only the given environment, the interface list of the
// getifaddrs shim (preloaded into the program, never into the emulator) and the GUI log on its
// standard error. Stopped by its process id when the object goes away.
class AddrShowRun {
public:
    explicit AddrShowRun(const std::map<std::string, std::string>& environment);
    AddrShowRun(const AddrShowRun&) = delete;
    AddrShowRun& operator=(const AddrShowRun&) = delete;

    bool started() const { return started_; }
    // Waits for the program to end; false when it still runs after the deadline.
    bool waitForExit(int deadlineMs = 60000);
    bool running() { return process_.running(); }
    // Its exit status once it ended (see ChildServer::exitStatus).
    int exitStatus() const { return process_.exitStatus(); }
    // From the start to the moment the end was seen (or to now while it runs).
    std::chrono::milliseconds elapsed() const;
    // Its standard output and error so far.
    std::string log() const { return readFile(dir_.path() + "/log.txt"); }
    // Ends it now (SIGTERM, then SIGKILL).
    void stop() { process_.stop(); }

private:
    TempDir dir_;
    ChildServer process_;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point end_;
};

// The "action" of every request a peer recorded, in order.
std::vector<std::string> recordedActions(const FakePeer& peer);
// The "text" of every "form" a display server recorded, with its "reg_id" and whether it came
// with "cssdata" (made self-contained for a remote display).
struct RecordedForm {
    std::string text;
    int regId = -1;
    bool cssdata = false;
};
std::vector<RecordedForm> recordedForms(const FakePeer& display);

} // namespace qortest
