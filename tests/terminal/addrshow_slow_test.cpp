// The terminal program without a display server: each pass waits through the 30 connection
// attempts (29 pauses of a second) before it goes on; the program keeps running. About half a
// minute of real time: label slow.
#include "common/net/child_server.h"
#include "terminal/addrshow_run.h"

#include <gtest/gtest.h>

namespace {

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

TEST(AddrShowSlow, WithoutADisplayServerAPassWaitsForTheConnectionAttempts)
{
    const int port = qortest::freeLoopbackPort(); // nobody listens there
    const std::string endpoint = "127.0.0.1:" + std::to_string(port);
    qortest::AddrShowRun run({{"GUI_DISPLAY", ":" + std::to_string(port - 5900)},
                              {"GUI_LOGMASK", "127"},
                              {"FAKE_IFADDRS", "eth0=10.0.0.5"}});
    ASSERT_TRUE(run.started());
    const std::string failed = "|GUICL:error|failed to connect to " + endpoint + "\n";
    ASSERT_TRUE(qortest::waitFor([&] { return count(run.log(), failed) >= 1; }, 120000)) << run.log();
    // the first pass's first request: the attempts before its last one
    std::string log = run.log();
    log.erase(log.find(failed));
    EXPECT_EQ(count(log, "|GUICL:note|failed to connect to " + endpoint + " (retry in 1 sec)\n"), 29) << log;
    EXPECT_GE(run.elapsed(), std::chrono::seconds(29));
    EXPECT_TRUE(run.running()) << run.log(); // the pass goes on
    run.stop();
}

} // namespace
