#include "child_server.h"
#include "common/net/http_client.h"
#include "nginx_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using qorhtml::HttpClient;

namespace {

constexpr const char* kTinyproxy = "/usr/bin/tinyproxy";

// Every client of the process goes through the proxy that the first one read from http_proxy: a
// later run of the case in the same process (--gtest_repeat) starts its proxy on that port again.
int g_proxyPort = -1;

// tinyproxy on a loopback port (`port`, else a free one), logging every request line it forwards.
class Tinyproxy {
public:
    bool start(int port, std::string& why)
    {
        if (::access(kTinyproxy, X_OK) != 0) {
            why = std::string(kTinyproxy) + " is not installed (Debian package tinyproxy)";
            return false;
        }
        // it may drop to an unprivileged user before it writes its log
        ::chmod(dir_.path().c_str(), 0777);
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = port >= 0 ? port : qortest::freeLoopbackPort();
            const std::string p = dir_.path();
            qortest::writeFile(p + "/tinyproxy.conf",
                               "Port " + std::to_string(port_) +
                                   "\nListen 127.0.0.1\nTimeout 60\nLogFile \"" + p +
                                   "/tinyproxy.log\"\nLogLevel Connect\nPidFile \"" + p +
                                   "/tinyproxy.pid\"\nMaxClients 20\nAllow 127.0.0.1\n");
            if (child_.start({kTinyproxy, "-d", "-c", p + "/tinyproxy.conf"}, p + "/out.log") &&
                child_.waitListening(port_))
                return true;
            child_.stop();
        }
        why = "tinyproxy did not start: " + qortest::readFile(dir_.path() + "/out.log");
        return false;
    }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string log() const { return qortest::readFile(dir_.path() + "/tinyproxy.log"); }

private:
    qortest::TempDir dir_;
    qortest::ChildServer child_;
    int port_ = -1;
};

// Through http_proxy the request line carries the absolute form, which the proxy logs.
TEST(HttpProxy, AbsoluteFormThroughTinyproxy)
{
    qortest::NginxServer nginx;
    Tinyproxy proxy;
    std::string why;
    if (!nginx.start(why) || !proxy.start(g_proxyPort, why))
        GTEST_SKIP() << why;
    // read once, by the first client of the process
    ::setenv("http_proxy", proxy.url().c_str(), 1);
    g_proxyPort = proxy.port();
    HttpClient client;
    ASSERT_EQ(client.getProxy(), proxy.url());
    std::string body, type;
    ASSERT_EQ(client.get(body, type, nginx.url("/counted.txt"), {}), HttpClient::kOk);
    EXPECT_EQ(body, "hello counted\n");
    ASSERT_EQ(client.get(body, type, nginx.url("/r/abs"), {}), HttpClient::kOk);
    EXPECT_EQ(body, "hello counted\n");
    const char* want[] = {"/counted.txt", "/r/abs", "/r/a/b", "/r/c/d?q=1"};
    std::string log;
    for (const char* path : want) {
        const std::string line = "GET " + nginx.url(path) + " HTTP/1.1";
        EXPECT_TRUE(qortest::waitFor([&] { return (log = proxy.log()).find(line) != std::string::npos; }))
            << line << " not in\n"
            << log;
    }
}

} // namespace
