/*
 * Runs HttpClient against real servers on loopback and checks results, bodies, headers and the use
 * of connections. The fixture tests talk to an nginx and then read its access log, where the
 * connection field tells whether two requests shared a connection. Later tests play the server
 * themselves in a thread over a raw socket, to produce silence, dropped connections and trickling
 * answers. There the client must be gone, or have dropped its connection, before the thread is
 * joined, or the join may wait without end. The last test checks resolveURL alone, with no
 * network.
 */
#include "common/net/http_client.h"
#include "common/net/http_proto.h"
#include "nginx_server.h"
#include "support/loopback_socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qorhtml::HttpClient;
using qortest::NginxServer;

namespace {

using Headers = std::map<std::string, std::string>;

// One parsed line of the nginx access log.
struct LogLine {
    // Only compared for equality: two rows with the same text here came over the same connection.
    std::string connection;
    int port = 0;
    std::string request;
    // "-" when the request carried no such header, as for appId below.
    std::string authorization;
    std::string appId;
};

// Turns each row into one LogLine: three plain fields first, then three quoted ones. A row without
// exactly three quoted strings still yields an entry, with the quoted fields left empty, so the
// size of the result is the number of rows.
std::vector<LogLine> parseLog(const std::string& text)
{
    std::vector<LogLine> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row)) {
        LogLine l;
        std::istringstream fields(row);
        std::string number;
        // The second field is read only to get past it to the port.
        fields >> l.connection >> number >> l.port;
        std::vector<std::string> quoted;
        // q stands on an opening quote. The inner find gives its closing quote, and the search for
        // the next opening one starts just after that, so the blanks between two quoted strings
        // are not taken for a string.
        for (size_t q = row.find('"'); q != std::string::npos; q = row.find('"', row.find('"', q + 1) + 1)) {
            const size_t end = row.find('"', q + 1);
            quoted.push_back(row.substr(q + 1, end - q - 1));
        }
        if (quoted.size() == 3) {
            l.request = quoted[0];
            l.authorization = quoted[1];
            l.appId = quoted[2];
        }
        lines.push_back(l);
    }
    return lines;
}

class HttpClientNginx : public ::testing::Test {
protected:
    // A machine where nginx cannot be started skips these tests, with the reason, instead of
    // failing them.
    void SetUp() override
    {
        // these requests go straight to the server, never through a proxy of the machine
        ::unsetenv("http_proxy");
        std::string why;
        if (!nginx.start(why))
            GTEST_SKIP() << why;
    }
    // Log lines once the server has written n of them.
    std::vector<LogLine> logLines(size_t n)
    {
        // Holds the last parse even when the wait runs out, so callers must assert the size before
        // they index. Rows beyond n are returned too, which lets an exact size check catch a
        // request too many.
        std::vector<LogLine> lines;
        qortest::waitFor([&] {
            lines = parseLog(nginx.accessLog());
            return lines.size() >= n;
        });
        return lines;
    }

    // One server per test: gtest builds a new fixture object for each, so no log rows carry over
    // from another test.
    NginxServer nginx;
};

TEST_F(HttpClientNginx, KeepAliveReuse)
{
    HttpClient client;
    // With a proxy set, the connections in the log would not be the client's own.
    ASSERT_TRUE(client.getProxy().empty());
    std::string body, type;
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt"), {}), HttpClient::kOk);
    EXPECT_EQ(body, "hello counted\n");
    EXPECT_EQ(type, "text/plain");
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt"), {}), HttpClient::kOk);
    // An answer without a body must leave the connection usable as well; row 2 of the log shows it
    // on the connection of rows 0 and 1.
    EXPECT_EQ(client.get(body, type, nginx.url("/empty"), {}), HttpClient::kOk);
    // another port: a new connection
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt", true), {}), HttpClient::kOk);
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt", true), {}), HttpClient::kOk);
    // The rows come in the order of the requests because the client sends one only after the
    // answer to the one before.
    const std::vector<LogLine> lines = logLines(5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].connection, lines[1].connection);
    EXPECT_EQ(lines[1].connection, lines[2].connection);
    EXPECT_NE(lines[2].connection, lines[3].connection);
    EXPECT_EQ(lines[3].connection, lines[4].connection);
    EXPECT_EQ(lines[3].port, nginx.port(true));
}

TEST_F(HttpClientNginx, CountedAndChunkedBodies)
{
    // The lines zz0 to zz19999 make 148890 bytes: 60000 for the letters and line ends, 88890 for
    // the digits.
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "zz" + std::to_string(i) + "\n";
    // What the client should get for chunked.txt, where the server swaps "zz" for "yy" on the way
    // out. Both are two bytes long, so the offsets stay right while replacing and the search can
    // go on at + 2.
    std::string filtered = big;
    for (size_t at = filtered.find("zz"); at != std::string::npos; at = filtered.find("zz", at + 2))
        filtered.replace(at, 2, "yy");
    nginx.addFile("chunked.txt", big);
    nginx.addFile("big.txt", big);

    HttpClient client;
    std::string body, type;
    ASSERT_EQ(client.get(body, type, nginx.url("/chunked.txt"), {}), HttpClient::kOk);
    EXPECT_EQ(client.getProto()->getHeaders().at("transfer-encoding"), "chunked");
    EXPECT_EQ(body, filtered);
    ASSERT_EQ(client.get(body, type, nginx.url("/big.txt"), {}), HttpClient::kOk);
    // The same text under another name goes out unchanged and counted, so the announced length is
    // the exact size.
    EXPECT_EQ(client.getProto()->getHeaders().at("content-length"), std::to_string(big.size()));
    EXPECT_EQ(body, big);
    ASSERT_EQ(client.get(body, type, nginx.url("/chunked.txt"), {}), HttpClient::kOk);
    EXPECT_EQ(body, filtered);
    const std::vector<LogLine> lines = logLines(3);
    ASSERT_EQ(lines.size(), 3u);
    // The third request can only work on the first connection if both earlier bodies, chunked and
    // counted, were read exactly to their end; a byte left over would be taken for the start of
    // the next answer.
    EXPECT_EQ(lines[0].connection, lines[2].connection);
}

TEST_F(HttpClientNginx, BodyLimit)
{
    // The limit is inclusive: kMaxBody bytes pass, one more is kTooLarge and also costs the
    // connection.
    nginx.addFile("limit.bin", std::string(HttpClient::kMaxBody, 'a'));
    nginx.addFile("over.bin", std::string(HttpClient::kMaxBody + 1, 'a'));
    HttpClient client;
    std::string body, type;
    EXPECT_EQ(client.get(body, type, nginx.url("/limit.bin"), {}), HttpClient::kOk);
    EXPECT_EQ(body.size(), static_cast<size_t>(HttpClient::kMaxBody));
    EXPECT_EQ(client.get(body, type, nginx.url("/over.bin"), {}), HttpClient::kTooLarge);
    EXPECT_FALSE(client.isConnected());
}

TEST_F(HttpClientNginx, RedirectChain)
{
    HttpClient client;
    std::string body, type;
    // absolute, then relative with "..", then root-relative
    ASSERT_EQ(client.get(body, type, nginx.url("/r/abs"), {}), HttpClient::kOk);
    EXPECT_EQ(body, "hello counted\n");
    // After a followed redirect the location is the URL of the last request, not the one passed
    // in.
    EXPECT_EQ(client.getLocation(), nginx.url("/counted.txt"));
    const std::vector<LogLine> lines = logLines(4);
    ASSERT_EQ(lines.size(), 4u);
    // The third line shows the relative step: the directory of /r/a/b is /r/a/, so ".." leads to
    // /r/ and from there to /r/c/d. The query is part of the new target.
    const char* want[] = {"GET /r/abs HTTP/1.1", "GET /r/a/b HTTP/1.1", "GET /r/c/d?q=1 HTTP/1.1",
                          "GET /counted.txt HTTP/1.1"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].request, want[i]) << "hop " << i;
        // All four hops name the same host and port, so they must share one connection.
        EXPECT_EQ(lines[i].connection, lines[0].connection) << "hop " << i;
    }
}

// A URL that redirects to itself ends with the last 301 handed to the caller as kStatus, not with
// an error of its own.
TEST_F(HttpClientNginx, RedirectLoopStops)
{
    HttpClient client;
    std::string body, type;
    EXPECT_EQ(client.get(body, type, nginx.url("/loop"), {}), HttpClient::kStatus);
    EXPECT_EQ(client.getStatus(), 301);
    EXPECT_EQ(client.getLocation(), nginx.url("/loop"));
    // The first request plus kMaxRedirects followed ones. By now get() has returned, so no further
    // request can be under way.
    const std::vector<LogLine> lines = logLines(HttpClient::kMaxRedirects + 1);
    EXPECT_EQ(lines.size(), static_cast<size_t>(HttpClient::kMaxRedirects + 1));
    // the connection is still good for the next request
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt"), {}), HttpClient::kOk);
}

// Credentials and the caller's headers go to the host named, not to the host a redirect names.
TEST_F(HttpClientNginx, CredentialsStayWithTheOrigin)
{
    HttpClient client;
    client.user = "u";
    client.password = "p";
    std::string body, type;
    const Headers extra = {{"X-QOR-APP-ID", "42"}};
    ASSERT_EQ(client.get(body, type, nginx.url("/r/abs"), extra), HttpClient::kOk);
    ASSERT_EQ(client.get(body, type, nginx.url("/r/other"), extra), HttpClient::kOk);
    EXPECT_EQ(body, "hello counted\n");
    // Rows 0 to 3 are the four hops of /r/abs, row 4 is /r/other, and row 5 is the request it
    // redirects to, on the other origin.
    const std::vector<LogLine> lines = logLines(6);
    ASSERT_EQ(lines.size(), 6u);
    // Redirects within the origin must repeat the credentials and the extra header, so hops 1 to 3
    // are checked like the first requests.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].authorization, "Basic dTpw") << "line " << i;
        EXPECT_EQ(lines[i].appId, "42") << "line " << i;
    }
    EXPECT_EQ(lines[5].request, "GET /counted.txt HTTP/1.1");
    // nginx logs "-" for an empty value: neither header was sent to the new origin.
    EXPECT_EQ(lines[5].authorization, "-");
    EXPECT_EQ(lines[5].appId, "-");
}

TEST_F(HttpClientNginx, StatusOutsideSuccess)
{
    HttpClient client;
    // Filled beforehand, so that text left over from before the call would show.
    std::string body = "x", type = "x";
    EXPECT_EQ(client.get(body, type, nginx.url("/missing"), {}), HttpClient::kStatus);
    EXPECT_EQ(client.getStatus(), 404);
    // GET hands over the server's error page, whereas the POST below leaves body and type empty
    // for the same status.
    EXPECT_NE(body.find("404 Not Found"), std::string::npos);
    EXPECT_EQ(type, "text/html");
    EXPECT_EQ(client.post(body, type, nginx.url("/missing"), "data", "text/plain", {}), HttpClient::kStatus);
    EXPECT_EQ(client.getStatus(), 404);
    EXPECT_TRUE(body.empty());
    EXPECT_TRUE(type.empty());
    // its headers stay readable, though the connection cannot carry another request
    ASSERT_NE(client.getProto(), nullptr);
    EXPECT_EQ(client.getProto()->getHeaders().at("content-type"), "text/html");
    EXPECT_FALSE(client.getProto()->isReusable());
    // a 204 is a success with nothing in it
    body = "x";
    EXPECT_EQ(client.get(body, type, nginx.url("/empty"), {}), HttpClient::kOk);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(client.getStatus(), 200);
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt"), {}), HttpClient::kOk);
}

TEST_F(HttpClientNginx, ReconnectAfterIdleClose)
{
    HttpClient client;
    std::string body, type;
    ASSERT_EQ(client.get(body, type, nginx.url("/idle"), {}), HttpClient::kOk);
    EXPECT_EQ(body, "idle");
    // the server ends the idle connection after a second
    ASSERT_TRUE(qortest::waitFor([&] { return client.getProto()->isClosed(); }));
    ASSERT_EQ(client.get(body, type, nginx.url("/counted.txt"), {}), HttpClient::kOk);
    const std::vector<LogLine> lines = logLines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].connection, lines[1].connection);
}

TEST_F(HttpClientNginx, URLForms)
{
    HttpClient client;
    std::string body, type;
    // An https URL is refused before any connection is made, even though the host and port are
    // those of a running server.
    EXPECT_EQ(client.get(body, type, "https://127.0.0.1:" + std::to_string(nginx.port()) + "/", {}),
              HttpClient::kBadURL);
    EXPECT_FALSE(client.isConnected());
    // Without a scheme the URL is taken as http.
    EXPECT_EQ(client.get(body, type, "127.0.0.1:" + std::to_string(nginx.port()) + "/counted.txt", {}),
              HttpClient::kOk);
    EXPECT_EQ(body, "hello counted\n");
    // 99999 does not fit a 16-bit port, so the URL is bad rather than the port wrapped.
    EXPECT_EQ(client.get(body, type, "http://127.0.0.1:99999/", {}), HttpClient::kBadURL);
    // A blank in the path, or a line break in a header value as below, would change the shape of
    // the request head; it is refused with kNotSent instead.
    EXPECT_EQ(client.get(body, type, nginx.url("/a b"), {}), HttpClient::kNotSent);
    EXPECT_EQ(client.get(body, type, nginx.url("/counted.txt"), {{"X-A", "1\r\nX-B: 2"}}),
              HttpClient::kNotSent);
}

TEST(HttpClient, NoConnection)
{
    ::unsetenv("http_proxy");
    HttpClient client;
    std::string body, type;
    // Nothing listens on a port just found free, so the connection is refused at once.
    const int port = qortest::freeLoopbackPort();
    EXPECT_EQ(client.get(body, type, "http://127.0.0.1:" + std::to_string(port) + "/", {}),
              HttpClient::kNoConnection);
    // The top-level name "invalid" is reserved and never resolves, which makes this the name
    // lookup failure.
    EXPECT_EQ(client.get(body, type, "http://no-such-host.invalid/", {}), HttpClient::kNoConnection);
    EXPECT_FALSE(client.isConnected());
}

// Reads one request head from a raw socket; empty when the peer closed first.
std::string readHead(int fd)
{
    std::string head;
    char c;
    // Reads a byte at a time so that nothing after the blank line is taken from the socket. The
    // size cap ends a head that never finishes; that too returns an empty string.
    while (head.size() < 65536 && ::recv(fd, &c, 1, 0) == 1) {
        head += c;
        if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0)
            return head;
    }
    return std::string();
}

// A server that takes the connection and never answers: the read gives up at the time limit.
TEST(HttpClient, SilentServerTimesOut)
{
    ::unsetenv("http_proxy");
    const qortest::LoopbackSocket loopback(4);
    ASSERT_GE(loopback.port(), 0);
    HttpClient client;
    client.setTimeout(200);
    std::string body, type;
    // The kernel completes the handshake for a listening socket although nobody calls accept here.
    // Connecting therefore succeeds and the failure is kBadResponse, not kNoConnection.
    EXPECT_EQ(client.get(body, type, loopback.url("/"), {}), HttpClient::kBadResponse);
    EXPECT_FALSE(client.isConnected());
}

// A server that drops a kept connection on the second request without answering: a GET is
// sent once more on a new connection, a POST is not.
TEST(HttpClient, KeptConnectionClosedUnderARequest)
{
    ::unsetenv("http_proxy");
    const qortest::LoopbackSocket loopback(4);
    ASSERT_GE(loopback.port(), 0);
    const int listener = loopback.fd();
    // Takes three connections in turn. Each gets one answer, then its second request is read and
    // the connection closed without a reply.
    std::thread server([listener] {
        const char* answers[] = {"a", "b", "c"};
        for (const char* answer : answers) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            // No "Connection: close" in the head, so the client has reason to keep the connection
            // for its next request.
            const std::string reply = std::string("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n") + answer;
            // MSG_NOSIGNAL, because a write to a connection the client already closed would
            // otherwise end the whole test program with SIGPIPE.
            if (!readHead(fd).empty())
                ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            // Returns on the second request or on the client's close, whichever comes first.
            readHead(fd);
            ::close(fd);
        }
    });
    const std::string url = loopback.url("/");
    {
        // The client lives in its own block: on the last connection the server thread waits for a
        // second request, and only the client's close lets it go on to the join.
        HttpClient client;
        std::string body, type;
        EXPECT_EQ(client.get(body, type, url, {}), HttpClient::kOk);
        EXPECT_EQ(body, "a");
        // Sent first on connection 1, which drops it, then again on connection 2, hence "b" and
        // not a failure.
        EXPECT_EQ(client.get(body, type, url, {}), HttpClient::kOk);
        EXPECT_EQ(body, "b");
        // Dropped by connection 2 and not repeated, since a POST may already have taken effect.
        // Had it been sent again, it would have used up "c".
        EXPECT_EQ(client.post(body, type, url, "", "", {}), HttpClient::kBadResponse);
        EXPECT_EQ(client.get(body, type, url, {}), HttpClient::kOk);
        EXPECT_EQ(body, "c");
    }
    ::shutdown(listener, SHUT_RDWR);
    // The shutdown above makes a pending accept fail, so the thread ends even when fewer than
    // three connections were made.
    server.join();
}

// A server that sends its answer a byte at a time, each well within the wait limit: the limit on
// the whole request ends it, where the body alone would take hours.
TEST(HttpClient, TotalLimitEndsATricklingAnswer)
{
    ::unsetenv("http_proxy");
    const qortest::LoopbackSocket loopback(4);
    ASSERT_GE(loopback.port(), 0);
    const int listener = loopback.fd();
    // Set by the test once the client is done, in case the server's sends still succeed.
    std::atomic<bool> stop{false};
    std::thread server([listener, &stop] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        // 1000000 bytes at one per 20 ms would take 20000 seconds, over five hours.
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n";
        if (!readHead(fd).empty() && ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) > 0)
            while (!stop && ::send(fd, "x", 1, MSG_NOSIGNAL) == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(fd);
    });
    HttpClient client;
    // The bytes come far more often than this limit allows for, so it alone would not end the
    // answer; the total limit below has to.
    client.setTimeout(500);
    client.setTotalTimeout(600);
    std::string body, type;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.get(body, type, loopback.url("/"), {}), HttpClient::kBadResponse);
    // Kept wide so that a slow machine does not fail it, yet far below the time the full body
    // needs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_FALSE(client.isConnected());
    stop = true;
    server.join();
}

// The first request line of a head, or empty when the peer closed first.
std::string readRequestLine(int fd)
{
    const std::string head = readHead(fd);
    // For an empty head find gives npos, and the substr of an empty string is empty again.
    return head.substr(0, head.find("\r\n"));
}

// Like a proxy that closes after every answer without a "Connection: close": each
// connection answers one request of a 301 chain, then drops the next request unanswered.
// Every hop meets a kept connection closed under it and is sent again on a new one.
TEST(HttpClient, RedirectChainOverConnectionsClosedAfterEachAnswer)
{
    ::unsetenv("http_proxy");
    const qortest::LoopbackSocket loopback(4);
    ASSERT_GE(loopback.port(), 0);
    const int listener = loopback.fd();
    const std::string base = loopback.url("");
    // request lines seen on each connection, in order
    std::vector<std::vector<std::string>> seen;
    std::thread server([listener, base, &seen] {
        // One answer per target, with the three forms of Location: absolute, relative to the path
        // and relative to the root. The number of entries is also the number of connections
        // served.
        const std::map<std::string, std::string> answers = {
            {"/a", "HTTP/1.1 301 Moved Permanently\r\nLocation: " + base +
                       "/b\r\nContent-Type: text/html\r\nContent-Length: 5\r\n\r\nmoved"},
            {"/b", "HTTP/1.1 301 Moved Permanently\r\nLocation: c?q=1\r\nContent-Length: 5\r\n\r\nmoved"},
            {"/c?q=1", "HTTP/1.1 301 Moved Permanently\r\nLocation: /d\r\nContent-Length: 0\r\n\r\n"},
            {"/d", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone"},
        };
        for (size_t k = 0; k < answers.size(); ++k) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                return;
            seen.emplace_back();
            std::string line = readRequestLine(fd);
            seen.back().push_back(line);
            const size_t space = line.find(' ');
            // Cuts the target out between the first and the last blank: in "GET /c?q=1 HTTP/1.1"
            // they are at 3 and 10, so 6 characters from 4 on. An empty line gives an empty
            // target, which is not in the map.
            const auto found = answers.find(line.substr(space + 1, line.rfind(' ') - space - 1));
            if (!line.empty() && found != answers.end())
                ::send(fd, found->second.data(), found->second.size(), MSG_NOSIGNAL);
            // the next request on this connection, or the client's close
            line = readRequestLine(fd);
            // Recorded but left unanswered: this is the request that must show up again as the
            // first one on the next connection.
            if (!line.empty())
                seen.back().push_back(line);
            ::close(fd);
        }
    });
    {
        HttpClient client;
        std::string body, type;
        EXPECT_EQ(client.get(body, type, base + "/a", {}), HttpClient::kOk);
        EXPECT_EQ(body, "done");
        EXPECT_EQ(client.getLocation(), base + "/d");
    }
    // a client that gave up early leaves the server waiting for a connection
    ::shutdown(listener, SHUT_RDWR);
    server.join();
    // Each hop after /a appears twice, last on the connection that drops it and first on the next.
    // The final connection sees one request, because the client closes after "done".
    const std::vector<std::vector<std::string>> want = {
        {"GET /a HTTP/1.1", "GET /b HTTP/1.1"},
        {"GET /b HTTP/1.1", "GET /c?q=1 HTTP/1.1"},
        {"GET /c?q=1 HTTP/1.1", "GET /d HTTP/1.1"},
        {"GET /d HTTP/1.1"},
    };
    EXPECT_EQ(seen, want);
}

// Joins a Location value with the URL it came from. The cases also pin that a fragment is dropped,
// that ".." above the root is ignored, and that a base without a path counts as "/".
TEST(HttpClient, ResolveURL)
{
    struct Case {
        const char* base;
        const char* reference;
        const char* want;
    };
    // the examples of RFC 3986, section 5.4, and the forms servers send
    const Case cases[] = {
        {"http://a/b/c/d;p?q", "g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "./g", "http://a/b/c/g"},
        {"http://a/b/c/d;p?q", "g/", "http://a/b/c/g/"},
        {"http://a/b/c/d;p?q", "/g", "http://a/g"},
        {"http://a/b/c/d;p?q", "//g", "http://g"},
        {"http://a/b/c/d;p?q", "?y", "http://a/b/c/d;p?y"},
        {"http://a/b/c/d;p?q", "g?y", "http://a/b/c/g?y"},
        {"http://a/b/c/d;p?q", "#s", "http://a/b/c/d;p?q"},
        {"http://a/b/c/d;p?q", "", "http://a/b/c/d;p?q"},
        {"http://a/b/c/d;p?q", ".", "http://a/b/c/"},
        {"http://a/b/c/d;p?q", "..", "http://a/b/"},
        {"http://a/b/c/d;p?q", "../g", "http://a/b/g"},
        {"http://a/b/c/d;p?q", "../..", "http://a/"},
        {"http://a/b/c/d;p?q", "../../../g", "http://a/g"},
        {"http://a/b/c/d;p?q", "/./g", "http://a/g"},
        {"http://a/b/c/d;p?q", "g.", "http://a/b/c/g."},
        {"http://a/b/c/d;p?q", "./../g", "http://a/b/g"},
        {"http://a/b/c/d;p?q", "g;x=1/../y", "http://a/b/c/y"},
        {"http://a/b/c/d;p?q", "http://x:81/y/../z", "http://x:81/z"},
        {"http://a:8080", "p", "http://a:8080/p"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorhtml::resolveURL(cases[i].base, cases[i].reference), cases[i].want) << "case " << i;
}

} // namespace
