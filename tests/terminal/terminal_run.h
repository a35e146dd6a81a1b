#pragma once

#include "common/net/child_server.h"
#include "support/test_support.h"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace qortest {

// One run of a program of the terminal build as a process of its own (under qemu-arm in the armhf
// tree), with only the given environment and its standard output and error in a file. It runs in
// `workingDir`, or in a temporary folder of its own when that is empty; `preload`, when not empty,
// is loaded into the program (never into the emulator). Stopped by its process id when the object
// goes away.
class TerminalRun {
public:
    struct Program {
        std::string path;
        std::vector<std::string> args;
        std::string preload;
        std::string workingDir;
    };
    TerminalRun(const Program& program, const std::map<std::string, std::string>& environment);
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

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

} // namespace qortest
