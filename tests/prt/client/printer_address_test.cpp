/*
 * Checks two conversions without a server: the text of LPD into a TCP host and port or a local
 * path, and the payload of a reply into the result a caller gets. Each is a table of inputs and
 * expected values, most of them at the edges of number parsing.
 */
#include "ipc/json.h"
#include "prt/client/lp_remote.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>

using qorprt::PrinterAddress;

namespace {

TEST(PrinterAddressTest, NamesLeadToTcpPortsOrLocalEndpoints)
{
    // With 300 characters ahead of it, the ':' lies beyond the 255 that are searched. The host is
    // cut to 255 characters and the number after the ':' is lost, so the port is 5950 and not
    // 5951.
    const std::string longHost(300, 'h');
    struct Case {
        std::string name;
        bool tcp;
        std::string host;
        int port;
        bool remote;
        std::string path;
    };
    // Ports keep their low 16 bits: 5950 - 5951 = -1 becomes 65535. The 20-digit number saturates
    // to a value whose low 16 bits are all ones, which counts as -1 and gives 5949.
    const Case cases[] = {
        {":0", true, "127.0.0.1", 5950, false, ""}, // what an unset LPD stands for
        {"192.168.1.30:1", true, "192.168.1.30", 5951, true, ""},
        {"localhost:3", true, "localhost", 5953, false, ""},
        {"127.0.0.1:7", true, "127.0.0.1", 5957, false, ""},
        {"127.0.0.2:0", true, "127.0.0.2", 5950, true, ""},
        {"printers.example:2", true, "printers.example", 5952, true, ""},
        {":x", true, "127.0.0.1", 5950, false, ""},                       // no number counts as 0
        {":3abc", true, "127.0.0.1", 5953, false, ""},                    // the leading number
        {":-1", true, "127.0.0.1", 5949, false, ""},                      // negative numbers count down
        {":59586", true, "127.0.0.1", 0, false, ""},                      // 5950 + 59586 = 65536 wraps to 0
        {":-5951", true, "127.0.0.1", 65535, false, ""},                  // and below 0 wraps to the top
        {":99999999999999999999", true, "127.0.0.1", 5949, false, ""},    // saturated, then wrapped
        {"h:1:2", true, "h", 5951, true, ""},                             // split at the first ':'
        {longHost + ":1", true, longHost.substr(0, 255), 5950, true, ""}, // ':' beyond 255 characters
        {"/tmp/lpd.sock", false, "", 0, false, "/tmp/lpd.sock"},
        {"printer", false, "", 0, false, "printer"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const PrinterAddress got = qorprt::parsePrinterAddress(c.name);
        EXPECT_EQ(got.tcp, c.tcp) << "case " << i;
        EXPECT_EQ(got.host, c.host) << "case " << i;
        EXPECT_EQ(got.port, c.port) << "case " << i;
        EXPECT_EQ(got.remote, c.remote) << "case " << i;
        EXPECT_EQ(got.path, c.path) << "case " << i;
    }
}

TEST(PrinterReplyTest, ResultOfAReply)
{
    struct Case {
        const char* payload;
        int want;
    };
    // A number, or a numeric "result" in an object, is cut towards zero and limited to the range
    // of int. Everything else gives -24, including a number written as a string.
    const Case cases[] = {
        {"5", 5},
        {"-3", -3},
        {"2.9", 2},
        {"1e300", INT_MAX},
        {"{\"result\":5}", 5},
        {"{\"result\":-41,\"html\":\"x\"}", -41},
        {"{\"result\":2.9}", 2},
        {"{\"status\":0}", -24},
        {"{\"result\":\"5\"}", -24},
        {"{\"result\":true}", -24},
        {"[1]", -24},
        {"\"5\"", -24},
        {"null", -24},
        {"", -24},
        {"not json", -24},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new object for each case keeps the members of one reply from reaching the next.
        qoripc::JSObject reply;
        EXPECT_EQ(qorprt::decodeReply(cases[i].payload, reply), cases[i].want) << "case " << i;
    }
}

} // namespace
