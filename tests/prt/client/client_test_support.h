#pragma once

#include "ipc/json.h"
#include "prt/client/lp_remote.h"
#include "prt/client/printer_context.h"
#include "prt/client/prt.h"
#include "service/test_seams.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace qortest {

// Counts the client's pauses instead of sleeping them, while the object lives.
class PauseCounter {
public:
    PauseCounter() : saved_(qorgui::seams::setSleep(count))
    {
        calls = 0;
        totalMs = 0;
    }
    ~PauseCounter() { qorgui::seams::setSleep(saved_); }
    PauseCounter(const PauseCounter&) = delete;
    PauseCounter& operator=(const PauseCounter&) = delete;

    static inline std::atomic<int> calls{0};
    static inline std::atomic<long> totalMs{0};

private:
    static void count(int ms)
    {
        ++calls;
        totalMs += ms;
    }
    qorgui::seams::SleepFunction saved_;
};

// Makes `path` the working directory while the object lives.
class WorkingDir {
public:
    explicit WorkingDir(const std::string& path) : saved_(currentPath()) { ok_ = ::chdir(path.c_str()) == 0; }
    ~WorkingDir()
    {
        if (::chdir(saved_.c_str()) != 0)
            std::abort();
    }
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;
    bool ok() const { return ok_; }

private:
    static std::string currentPath()
    {
        char buffer[4096];
        return ::getcwd(buffer, sizeof buffer) ? buffer : "/";
    }
    std::string saved_;
    bool ok_ = false;
};

// The printer the client talks to; LPD is read at the first connection of the process.
inline void setPrinter(const std::string& lpd)
{
    ::setenv("LPD", lpd.c_str(), 1);
}

// The printer client as a process starts it: LPD, the start-up and prt.ini read again by the next
// call, no job in progress, no settings of the calling thread's own. A fixture's set-up calls it
// first.
inline void freshPrinterClient()
{
    // first: it may run the start-up itself
    qorprt::prtThreadProperties(0);
    qorprt::forgetPrinter();
    qorprt::forgetStartup();
}

// A JSON text as a value (null when it does not parse).
inline qoripc::JSObject parsedJson(const std::string& text)
{
    qoripc::JSObject value;
    value.parse(text.c_str());
    return value;
}

// A string property of the printer settings (a failure to read it fails the test).
inline std::string stringProperty(unsigned id)
{
    std::string value = "unset";
    EXPECT_EQ(qorprt::prtGetPropertyString(id, value), 0) << "string property " << id;
    return value;
}

// The receipt fixtures: a resource directory with prt.ini, print.css, a picture and receipts.
inline std::string printFixtures()
{
    return sourcePath("tests/data/prt/print");
}

} // namespace qortest
