/*
 * Checks the requests HttpClient and HttpProto write by sending them to a Python server that
 * parses them with h11 and echoes what it understood. H11Peer runs that server in a thread and
 * learns its port from a file the server writes. The test sends three requests, checks each echo,
 * and lets the client go before it collects the peer's summary, since the peer ends only after the
 * client has closed.
 */
#include "child_server.h"
#include "common/net/http_client.h"
#include "common/net/http_proto.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using qorhtml::HttpClient;
using qorhtml::HttpProto;

namespace {

// One run of h11_peer.py: a server that parses every request with h11.
class H11Peer {
public:
    // The thread starts in the body, not in the member list, so that result_, declared after
    // runner_, already exists when the thread writes to it.
    H11Peer() : ready_(dir_.path() + "/ready")
    {
        runner_ = std::thread([this] {
            // Blocks until the script ends, hence the thread. result_ belongs to that thread until
            // the join.
            result_ = qortest::runCommand("/usr/bin/python3 " +
                                          qortest::sourcePath("tests/common/net/h11_peer.py") + " " + ready_);
        });
    }
    ~H11Peer() { finish(); }

    // The peer's base URL; empty when it did not come up.
    std::string url()
    {
        std::string port;
        // The assignment inside the condition keeps the text just read, so port holds the file's
        // content when the wait ends.
        qortest::waitFor([&] { return !(port = qortest::readFile(ready_)).empty(); });
        return port.empty() ? std::string() : "http://127.0.0.1:" + port;
    }
    // Waits for the peer to end (the client must have closed) and returns its summary.
    std::string finish()
    {
        // Makes a second call harmless: the destructor calls this again after the test did.
        if (runner_.joinable())
            runner_.join();
        return result_.out;
    }

private:
    // Must stay ahead of ready_, whose initial value is built from this directory's path.
    qortest::TempDir dir_;
    std::string ready_;
    std::thread runner_;
    qortest::ProcessResult result_;
};

bool holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(HttpH11, RequestsPassH11)
{
    ::unsetenv("http_proxy");
    // A trial import decides whether the test can run at all.
    if (qortest::runCommand("/usr/bin/python3 -c 'import h11'").status != 0)
        GTEST_SKIP() << "python3-h11 is not installed";
    H11Peer peer;
    const std::string base = peer.url();
    ASSERT_FALSE(base.empty());
    const std::string host = base.substr(7);
    {
        HttpClient client;
        std::string body, type;
        // The fragment after # must not reach the server: the echo below shows the target as
        // /a?b=1.
        ASSERT_EQ(client.get(body, type, base + "/a?b=1#frag",
                             {{"X-QOR-APP-ID", "app"}, {"X-QOR-SERIAL-NUMBER", "123"}}),
                  HttpClient::kOk);
        EXPECT_EQ(type, "text/plain");
        EXPECT_TRUE(holds(body, "GET /a?b=1\n")) << body;
        EXPECT_TRUE(holds(body, "host: " + host + "\n")) << body;
        EXPECT_TRUE(holds(body, "content-length: 0\n")) << body;
        EXPECT_TRUE(holds(body, "x-qor-app-id: app\n")) << body;
        EXPECT_TRUE(holds(body, "x-qor-serial-number: 123\n")) << body;

        client.user = "u";
        client.password = "p:w";
        ASSERT_EQ(client.post(body, type, base + "/p", "payload", "application/json", {}), HttpClient::kOk);
        EXPECT_TRUE(holds(body, "POST /p\n")) << body;
        EXPECT_TRUE(holds(body, "content-type: application/json\n")) << body;
        EXPECT_TRUE(holds(body, "authorization: Basic dTpwOnc=\n")) << body;
        EXPECT_TRUE(holds(body, "\nbody:payload")) << body;

        // a chunked body and the absolute form, written by the message layer itself
        ASSERT_EQ(client.connect(base + "/"), HttpClient::kOk);
        HttpProto* proto = client.getProto();
        // Removes the credentials set for the POST, as this request is written on the message
        // layer directly.
        proto->clearBasicAuth();
        proto->viaProxy = true;
        ASSERT_TRUE(
            proto->writeRequest(HttpProto::kPut, base + "/c", -1, "text/plain", true, {{"X-A", "1"}}));
        ASSERT_TRUE(proto->writeBody(std::string("abc")));
        ASSERT_TRUE(proto->writeBody(std::string(5000, 'd')));
        ASSERT_TRUE(proto->finish());
        bool ok = false;
        ASSERT_EQ(proto->readResponse(ok), 200);
        const int size = proto->readBody(body);
        ASSERT_EQ(size, static_cast<int>(body.size()));
        EXPECT_TRUE(holds(body, "PUT " + base + "/c\n")) << body;
        EXPECT_TRUE(holds(body, "transfer-encoding: chunked\n")) << body;
        EXPECT_TRUE(holds(body, "\nbody:abc" + std::string(5000, 'd'))) << body;
    }
    // Called after the block has destroyed the client; with the connection open the join would not
    // return. The three requests are the GET, the POST and the PUT.
    EXPECT_EQ(peer.finish(), "requests=3 errors=0\n");
}

} // namespace
