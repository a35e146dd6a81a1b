/*
 * Runs scripts that use XMLHttpRequest through js::processScript and compares what they print, and
 * what the servers saw, with the expected text. A test builds its script by hand or with request,
 * passes it to run and reads the printed text back, split into lines where a server echoes the
 * request. XhrTest prepares the proxy setting and the time limit, and the two fixtures derived
 * from it also start a server for each test and skip the test when that fails. Tests that read the
 * nginx log must wait for its lines first, because a log line may appear after the answer has
 * reached the script.
 */
#include "common/net/child_server.h"
#include "common/net/http_client.h"
#include "script/js_xhr.h"
#include "script/jsproc.h"
#include "support/loopback_socket.h"
#include "xhr_servers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Props = std::map<std::string, std::string>;

struct Result {
    bool ok = false;
    std::string out, err;
};

// props is a copy, so whatever the script writes to ARGV is dropped here; a test sees the result
// flag, the printed text and the error text.
Result run(const std::string& code, Props props = {})
{
    Result r;
    std::string exitText;
    r.ok = js::processScript(nullptr, code, props, r.out, r.err, exitText, nullptr);
    return r;
}

// A script that makes one request and prints "status|readyState|responseText".
std::string request(const std::string& method, const std::string& url, const std::string& extra = "",
                    const std::string& body = "")
{
    // method and url are pasted unescaped into single-quoted literals, so the script engine
    // decodes escapes in them and a quote would end the literal. body is pasted as an expression:
    // "'b'" sends a string, and an empty one gives a plain send(). Since x is declared with var
    // and print adds no newline, two of these scripts can be joined into one run and their outputs
    // follow each other directly.
    return "var x = new XMLHttpRequest(); x.open('" + method + "', '" + url + "');" + extra + " x.send(" +
           body + "); print(x.status, '|', x.readyState, '|', x.responseText);";
}

// Splits at newlines and keeps inner empty lines, but a final newline adds no empty line: "a\n\nb"
// gives "a", "" and "b", while "a\n" gives only "a".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

// Compares whole lines, case included. Tests expect an exact count, so a header sent twice fails
// just as a missing one does.
int countLines(const std::vector<std::string>& all, const std::string& line)
{
    int n = 0;
    for (const std::string& l : all)
        n += l == line;
    return n;
}

// A listening socket on 127.0.0.1 that nobody serves: tells whether anyone connected.
class Listener {
public:
    int port() const { return socket_.port(); }
    // A connection completed by the kernel waits in the queue until accepted.
    bool connected()
    {
        // The socket does not block, so with an empty queue this returns -1 at once instead of
        // hanging the test.
        const int peer = ::accept(socket_.fd(), nullptr, nullptr);
        if (peer < 0)
            return false;
        ::close(peer);
        return true;
    }

private:
    qortest::LoopbackSocket socket_{8, SOCK_NONBLOCK};
};

// The time limit set here outlives a single script run, so it is set before each test and put back
// to 0 after it. Tests that need a shorter limit set it in their own body, after SetUp.
class XhrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // requests go straight to the servers, never through a proxy of the machine
        ::unsetenv("http_proxy");
        js::setHttpTimeoutMs(10000);
    }
    void TearDown() override { js::setHttpTimeoutMs(0); }
};

class XhrNginxTest : public XhrTest {
protected:
    void SetUp() override
    {
        XhrTest::SetUp();
        std::string why;
        // A skip in SetUp also keeps the test body from running, so the tests may use nginx
        // without checking that it started.
        if (!nginx.start(why))
            GTEST_SKIP() << why;
    }
    // The access log once it holds n lines.
    std::vector<std::string> logLines(size_t n)
    {
        std::vector<std::string> all;
        // Each poll reads the whole log again and the last reading is returned, which may hold
        // more than n lines. The outcome of the wait is not looked at here, so callers check the
        // size themselves.
        qortest::waitFor([&] {
            all = lines(nginx.accessLog());
            return all.size() >= n;
        });
        return all;
    }
    qortest::XhrNginx nginx;
};

class XhrPeerTest : public XhrTest {
protected:
    void SetUp() override
    {
        XhrTest::SetUp();
        std::string why;
        if (!peer.start(why))
            GTEST_SKIP() << why;
    }
    qortest::XhrPeer peer;
};

TEST_F(XhrTest, NewObjectAndOpen)
{
    const Result r =
        run("var x = new XMLHttpRequest();"
            "print(x.responseText, x.status, x.timeout, x.ontimeout, x.readyState, '|',"
            " JSON.stringify(x.__request_headers__), JSON.stringify(x.__response_headers__), '|',"
            " x.__method__, x.__url__, x.__async__, x.__user__, x.__password__, '|',"
            " x.getAllResponseHeaders() === '\\n', x.getResponseHeader('a'), '|');"
            "x.open(1, 2, 'yes', 'u', null);"
            "print(x.__method__, x.__url__, x.__async__, x.__user__, x.__password__.length, x.readyState);"
            "x.open('GET', 'u', 0); print(x.__async__);"
            "x.setRequestHeader('A', 1); x.setRequestHeader('A', 2); x.setRequestHeader('b', 'c');"
            "print('|', JSON.stringify(x.__request_headers__));");
    ASSERT_TRUE(r.ok) << r.err;
    // print puts no separator between its arguments: "null00null0" is responseText, status,
    // timeout, ontimeout and readyState. The method, URL, user and password of a new object are
    // empty, which leaves only "false" from __async__. In "12trueu00" the numbers 1 and 2 serve as
    // method and URL, 'yes' counts as true, the null password has length 0 and open leaves
    // readyState at 0. The second value for 'A' replaces the first and is still a number.
    EXPECT_EQ(r.out, "null00null0|{}{}|false|trueundefined|12trueu00false|{\"A\":2,\"b\":\"c\"}");
}

TEST_F(XhrTest, EngineErrorsReachTheScript)
{
    struct Case {
        const char* code;
        const char* out;
    };
    // The errors arise at different steps: in open for a user or password of the wrong type, in
    // send for fields the script changed after open, and in script code that send calls, namely
    // toString, a getter and the callback. Errors thrown by script code must arrive with their own
    // class and message.
    const Case cases[] = {
        {"x.open('GET', 'http://127.0.0.1:9/', false, 5)", "TypeError"},
        {"x.open('GET', 'http://127.0.0.1:9/', false, 'u', {})", "TypeError"},
        {"x.open('GET', 'http://127.0.0.1:9/'); x.__user__ = 5; x.send()", "TypeError"},
        {"x.open('GET', 'http://127.0.0.1:9/'); x.__request_headers__ = null; x.send()",
         "Error internal error: request headers cannot be read"},
        {"x.open('POST', 'http://127.0.0.1:9/'); x.send({toString: function() { throw new RangeError('b') "
         "}})",
         "RangeError b"},
        {"x.open('GET', 'http://127.0.0.1:9/'); Object.defineProperty(x, '__request_headers__', {get: "
         "function() {"
         " throw new URIError('g') }}); x.send()",
         "URIError g"},
        {"x.open('GET', 'http://127.0.0.1:9/', true); x.onreadystatechange = function() { throw new "
         "SyntaxError('cb') }; x.send()",
         "SyntaxError cb"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The message is added after a blank only when there is one, as in "RangeError b". A case
        // that throws nothing prints "no error" and so fails the comparison.
        const Result r =
            run(std::string("var x = new XMLHttpRequest(); try { ") + cases[i].code +
                "; print('no error') } catch (e) { print(e.name, e.message ? ' ' + e.message : '') }");
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        // For a TypeError only the nine characters of the name are compared, so the wording of the
        // message that follows is left open.
        if (std::string(cases[i].out) == "TypeError")
            EXPECT_EQ(r.out.substr(0, 9), "TypeError") << "case " << i << ": " << r.out;
        else
            EXPECT_EQ(r.out, cases[i].out) << "case " << i;
    }
    // uncaught, the callback's error ends the program
    const Result r = run("var x = new XMLHttpRequest(); x.open('GET', 'http://127.0.0.1:9/', true);"
                         "x.onreadystatechange = function() { throw new Error('from callback') }; x.send()");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err, "JavaScript execution failed: Error: from callback");
}

TEST_F(XhrTest, HttpsAndRefusedConnectionsAreFailuresWithoutTraffic)
{
    // The first three cases point at this port, so a connection made for an unsupported scheme
    // would wait in its queue. It has to stay open until the check after the loop.
    Listener listener;
    ASSERT_GT(listener.port(), 0);
    const std::string port = std::to_string(listener.port());
    struct Case {
        std::string url;
    };
    const Case cases[] = {
        {"https://127.0.0.1:" + port + "/x"},
        {"HTTPS://127.0.0.1:" + port + "/x"},
        {"ftp://127.0.0.1:" + port + "/x"},
        {"http://127.0.0.1:" + std::to_string(qortest::freeLoopbackPort()) + "/nobody"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Result r = run(request("GET", cases[i].url) + request("POST", cases[i].url, "", "'b'"));
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        // One run makes a GET and then a POST, and each prints "404|4|" with an empty
        // responseText. The script itself still succeeds, because a failed request is a status and
        // not an exception.
        EXPECT_EQ(r.out, "404|4|404|4|") << "case " << i;
    }
    // One check covers the whole loop, since a connection from an earlier case would still be
    // queued.
    EXPECT_FALSE(listener.connected());
}

TEST_F(XhrNginxTest, StatusesAndMethods)
{
    struct Case {
        const char* method;
        const char* path;
        const char* out; // status|readyState|responseText
        bool sent;
    };
    const Case cases[] = {
        {"GET", "/hello.txt", "200|4|hello\n", true},
        {"GET", "/created", "200|4|made", true},
        {"GET", "/fail", "500|4|oops", true},
        {"POST", "/created", "200|4|made", true},
        {"POST", "/fail", "500|4|", true}, // the body of a refused POST is not read
        // only "GET" and "POST" exactly: nothing is sent
        {"get", "/hello.txt", "404|4|null", false},
        {"Post", "/hello.txt", "404|4|null", false},
        {"PUT", "/hello.txt", "404|4|null", false},
        {"", "/hello.txt", "404|4|null", false},
    };
    // Counts the cases that should reach the server, five of the nine, so that the log can be held
    // to an exact number of lines.
    size_t sent = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Result r = run(request(c.method, nginx.url(c.path)));
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << "case " << i;
        sent += c.sent;
    }
    // one last request: nginx logs in order, so once its line is there every request that was
    // sent has its line before it
    const Result last = run(request("GET", nginx.url("/hello.txt?last")));
    const std::vector<std::string> log = logLines(sent + 1);
    // Five sent cases and the last request make six lines. logLines may return as soon as six are
    // there, so a request sent by mistake could show up only as a different line in sixth place;
    // the check that the last line is the "?last" request catches that.
    ASSERT_EQ(log.size(), sent + 1) << nginx.accessLog();
    EXPECT_NE(log.back().find("/hello.txt?last"), std::string::npos) << log.back();
    for (const std::string& line : log)
        EXPECT_TRUE(line.find("\"GET /") != std::string::npos || line.find("\"POST /") != std::string::npos)
            << line;

    // a missing file is the server's 404, body and all
    const Result missing = run(request("GET", nginx.url("/missing")));
    // A method that is not sent also gives 404, but with null as its text. The "<html>" shows that
    // this 404 came from the server.
    EXPECT_EQ(missing.out.substr(0, 12), "404|4|<html>") << missing.out;
}

TEST_F(XhrNginxTest, FailedAnswerKeepsItsHeaders)
{
    // The POST uses an object of its own, so that x still holds the headers of its first answer
    // when the https request fails at the end.
    const Result r =
        run("var x = new XMLHttpRequest(); x.open('GET', '" + nginx.url("/fail") +
            "'); x.send();"
            "print(x.status, '|', x.__response_headers__['x-reason'], '|', x.getResponseHeader('x-reason'),"
            " '|', x.getResponseHeader('X-Reason'), '|', x.getResponseHeader('http-version'), '|',"
            " x.getAllResponseHeaders().indexOf('x-reason: broken\\n') >= 0);"
            // a refused POST keeps its headers too
            "var p = new XMLHttpRequest(); p.open('POST', '" +
            nginx.url("/fail") +
            "'); p.send('b'); print(p.status, '|', p.getResponseHeader('x-reason'), '|');"
            // a request that fails later keeps the headers of this one
            "x.open('GET', 'https://127.0.0.1/'); x.send();"
            "print('|', x.status, x.getResponseHeader('x-reason'));");
    ASSERT_TRUE(r.ok) << r.err;
    // Header names are looked up exactly as stored, in lower case: 'x-reason' is found and
    // 'X-Reason' is undefined. The closing "404broken" pairs the status of the failed https
    // request with the header left from the earlier answer, so a script cannot take the presence
    // of headers as a sign that the latest request was answered.
    EXPECT_EQ(r.out, "500|broken|broken|undefined|undefined|true500|broken||404broken");
}

TEST_F(XhrNginxTest, UrlIsPercentEncoded)
{
    nginx.addFile("a b.txt", "spaced");
    // Both spellings must name the same file: the blank is encoded, while the "%20" already there
    // is left alone and does not become "%2520".
    const Result r = run(request("GET", nginx.url("/a b.txt")) + request("GET", nginx.url("/a%20b.txt")));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "200|4|spaced200|4|spaced");
    const std::vector<std::string> log = logLines(2);
    ASSERT_EQ(log.size(), 2u);
    for (const std::string& line : log)
        EXPECT_NE(line.find("\"GET /a%20b.txt HTTP/1.1\" 200"), std::string::npos) << line;
}

TEST_F(XhrNginxTest, AsynchronousCallback)
{
    struct Case {
        const char* open; // arguments after method and URL
        const char* method;
        const char* out;
    };
    // The third argument of open is judged by truthiness: 1 and 'x' turn the callback on like
    // true, while undefined and null leave it off like false. In the last case nothing is sent
    // because of the lower-case method, yet the callback still runs and sees 404.
    const Case cases[] = {
        {"", "GET", "after 200"},
        {", false", "GET", "after 200"},
        {", undefined", "GET", "after 200"},
        {", null", "GET", "after 200"},
        {", true", "GET", "called 200 4 true|after 200"},
        {", 1", "GET", "called 200 4 true|after 200"},
        {", 'x'", "GET", "called 200 4 true|after 200"},
        {", true", "get", "called 404 4 true|after 404"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Result r = run(std::string("var x = new XMLHttpRequest(); x.open('") + c.method + "', '" +
                             nginx.url("/created") + "'" + c.open +
                             ");"
                             "x.onreadystatechange = function() {"
                             "  print('called ', this.status, ' ', this.readyState, ' ', this === x, '|') };"
                             "x.send(); print('after ', x.status);");
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        // "called" comes before "after", so the callback runs inside send, and the request is
        // already finished when send returns even in asynchronous mode. The "true" shows that the
        // callback's this is the request object itself.
        EXPECT_EQ(r.out, c.out) << "case " << i;
    }
    // without the property nothing is called
    const Result r = run("var x = new XMLHttpRequest(); x.open('GET', '" + nginx.url("/created") +
                         "', true); x.send(); print(x.status)");
    EXPECT_EQ(r.out, "200") << r.err;
}

TEST_F(XhrNginxTest, CredentialsStayWithTheirHost)
{
    struct Case {
        const char* path;
        const char* open; // arguments after method and URL
        const char* header;
        const char* out;
    };
    // whoami answers "port|authorization|x-qor-app-id|x-qor-serial-number"
    const std::string first = nginx.url("").substr(17);
    const std::string second = nginx.url("", true).substr(17);
    // A redirect to the same host and port keeps the authorization and the identification headers;
    // one to the other port loses them all, though the address is the same. This holds both for
    // the user and password given to open and for an Authorization header set by the script.
    const Case cases[] = {
        {"/same", ", false, 'u', 'p'", "", "200|4|P1|Basic dTpw|app|SN"},
        {"/cross", ", false, 'u', 'p'", "", "200|4|P2|||"},
        {"/same", "", "x.setRequestHeader('Authorization', 'Bearer t');", "200|4|P1|Bearer t|app|SN"},
        {"/cross", "", "x.setRequestHeader('Authorization', 'Bearer t');", "200|4|P2|||"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Result r = run(std::string("var x = new XMLHttpRequest(); x.open('GET', '") +
                                 nginx.url(c.path) + "'" + c.open + "); " + c.header +
                                 " x.send(); print(x.status, '|', x.readyState, '|', x.responseText);",
                             {{"hb_appId", "app"}, {"hb_terminalSerialNo", "SN"}});
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        std::string want = c.out;
        // P1 and P2 stand for ports known only at run time. The first 'P' in each expected text is
        // that mark, so its two characters can be replaced by position.
        const size_t at = want.find('P');
        want.replace(at, 2, want[at + 1] == '1' ? first : second);
        EXPECT_EQ(r.out, want) << "case " << i;
    }
    // the first hop of a cross redirect did carry the credentials
    const std::vector<std::string> log = logLines(8);
    // Only one of the two /cross cases used a user and password, hence one such line. Both of them
    // arrive at the second server with neither authorization nor app id, hence the two lines
    // expected next.
    EXPECT_EQ(countLines(log, first + " \"GET /cross HTTP/1.1\" 301 \"Basic dTpw\" \"app\""), 1)
        << nginx.accessLog();
    EXPECT_EQ(countLines(log, second + " \"GET /whoami HTTP/1.1\" 200 \"-\" \"-\""), 2) << nginx.accessLog();
}

TEST_F(XhrNginxTest, RedirectLoopEndsAsFailure)
{
    const Result r = run(request("GET", nginx.url("/loop")) + request("POST", nginx.url("/loop"), "", "'b'"));
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "404|4|404|4|");
    // each request follows a bounded number of hops
    const std::vector<std::string> log = logLines(2);
    // Each of the two requests may make its first try and then kMaxRedirects more, so a loop costs
    // at most that many log lines.
    EXPECT_LE(log.size(), size_t(2 * (qorhtml::HttpClient::kMaxRedirects + 1)));
    EXPECT_GE(log.size(), 2u);
}

TEST_F(XhrPeerTest, IdentificationHeaders)
{
    const Props app = {{"hb_appId", "app1"},
                       {"hb_appVersion", "1.2"},
                       {"hb_terminalSerialNo", "SN9"},
                       {"hb_sponsorId", "sp"},
                       {"hb_terminalModel", "M1"}};
    struct Case {
        const char* parameters; // null: no hb_parameters
        const char* merchant;   // null: no X-QOR-MERCHANT-ID
    };
    // When hb_parameters parses to a value that can have properties, its hb_merchantId is turned
    // into text as JavaScript does it: 42 gives "42", an object "[object Object]", and a missing
    // property "undefined", even for an array or a plain number. Text that does not parse, empty
    // text and a JSON null give no id at all.
    const Case cases[] = {
        {"{\"hb_merchantId\":\"m-77\"}", "m-77"},
        {"{\"hb_merchantId\":42}", "42"},
        {"{\"hb_merchantId\":{\"a\":1}}", "[object Object]"},
        {"{\"other\":1}", "undefined"},
        {"[1]", "undefined"},
        {"7", "undefined"},
        {"not json", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
        {"null", nullptr},
        {"{\"hb_merchantId\":", nullptr},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Props props = app;
        // A null pointer leaves the property out altogether, which is a different case from the
        // empty text.
        if (c.parameters)
            props["hb_parameters"] = c.parameters;
        const Result r =
            run("var x = new XMLHttpRequest(); x.open('GET', '" + peer.url("/echo") +
                    "'); x.setRequestHeader('X-QOR-APP-ID', 'fake');"
                    "x.setRequestHeader('x-qor-app-id', 'lower'); x.setRequestHeader('X-Extra', 'e');"
                    "x.setRequestHeader('X-QOR-MERCHANT-ID', 'script'); x.send(); print(x.responseText);",
                props);
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        const std::vector<std::string> echo = lines(r.out);
        ASSERT_FALSE(echo.empty()) << "case " << i;
        EXPECT_EQ(echo[0], "GET /echo") << "case " << i;
        // The application's value replaces only the script header of exactly the same spelling:
        // "fake" is gone, while the lower-case name is a separate entry and goes out beside it.
        EXPECT_EQ(countLines(echo, "X-QOR-APP-ID: app1"), 1) << "case " << i << ": " << r.out;
        EXPECT_EQ(countLines(echo, "x-qor-app-id: lower"), 1) << "case " << i;
        EXPECT_EQ(countLines(echo, "X-QOR-APP-ID: fake"), 0) << "case " << i;
        EXPECT_EQ(countLines(echo, "X-QOR-APP-VERSION: 1.2"), 1) << "case " << i;
        EXPECT_EQ(countLines(echo, "X-QOR-SERIAL-NUMBER: SN9"), 1) << "case " << i;
        EXPECT_EQ(countLines(echo, "X-QOR-SPONSOR-ID: sp"), 1) << "case " << i;
        EXPECT_EQ(countLines(echo, "X-QOR-MODEL-NAME: M1"), 1) << "case " << i;
        EXPECT_EQ(countLines(echo, "X-Extra: e"), 1) << "case " << i;
        // the application's merchant id replaces the script's; without one the script's stays
        const std::string merchant = c.merchant ? std::string("X-QOR-MERCHANT-ID: ") + c.merchant
                                                : std::string("X-QOR-MERCHANT-ID: script");
        EXPECT_EQ(countLines(echo, merchant), 1) << "case " << i << ": " << r.out;
    }

    // without the properties the headers go out empty; no merchant id at all
    const Result bare = run(request("GET", peer.url("/echo")));
    ASSERT_TRUE(bare.ok) << bare.err;
    const std::vector<std::string> echo = lines(bare.out);
    // The compared line ends right after the colon and blank, so it matches only a header with an
    // empty value.
    for (const char* name :
         {"X-QOR-APP-ID", "X-QOR-APP-VERSION", "X-QOR-SERIAL-NUMBER", "X-QOR-SPONSOR-ID", "X-QOR-MODEL-NAME"})
        EXPECT_EQ(countLines(echo, std::string(name) + ": "), 1) << name << ": " << bare.out;
    EXPECT_EQ(bare.out.find("MERCHANT"), std::string::npos);
}

TEST_F(XhrPeerTest, TargetEncoding)
{
    struct Case {
        const char* path; // as the script writes it (a JavaScript string literal's content)
        const char* target;
    };
    const Case cases[] = {
        {"/echo/a b", "/echo/a%20b"},
        {"/echo/a%20b", "/echo/a%20b"},
        {"/echo/100%", "/echo/100%"},
        {"/echo?q=x y&r=%41", "/echo?q=x%20y&r=%41"},
        {"/echo/caf\\u00e9", "/echo/caf%C3%A9"},
        {"/echo/\\uD83D\\uDE00", "/echo/%F0%9F%98%80"},
        {"/echo/\"<>", "/echo/%22%3C%3E"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Result r = run(request("GET", peer.url(cases[i].path)));
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        const std::vector<std::string> echo = lines(r.out);
        ASSERT_FALSE(echo.empty()) << "case " << i;
        // The script prints status and readyState directly before the echoed text, so they stand
        // at the front of its first line.
        EXPECT_EQ(echo[0], "200|4|GET " + std::string(cases[i].target)) << "case " << i;
    }
}

TEST_F(XhrPeerTest, PostBodyAndContentType)
{
    struct Case {
        const char* headers; // setRequestHeader calls
        const char* body;    // send's argument
        std::vector<std::string> want;
        std::vector<std::string> absent; // no line begins with these
    };
    // A content type goes out under the name "Content-Type" however the script spelled it, and
    // none is made up when the script sets none. A missing body and null are both sent as empty,
    // and the number 12 as its text. Content-Length counts UTF-8 bytes: the four characters of the
    // last body give 5.
    const Case cases[] = {
        {"x.setRequestHeader('Content-Type', 'application/json');",
         "'{\"a\":1}'",
         {"Content-Type: application/json", "Content-Length: 7", "body:{\"a\":1}"},
         {}},
        {"x.setRequestHeader('content-TYPE', 'text/x');",
         "'b'",
         {"Content-Type: text/x", "body:b"},
         {"content-TYPE"}},
        // in ascending name order the first match wins: "CONTENT-TYPE" sorts before "content-type"
        {"x.setRequestHeader('content-type', 'low'); x.setRequestHeader('CONTENT-TYPE', 'up');",
         "'b'",
         {"Content-Type: up"},
         {"Content-Type: low"}},
        {"", "'plain'", {"Content-Length: 5", "body:plain"}, {"Content-Type", "content-type"}},
        {"", "", {"Content-Length: 0", "body:"}, {}},
        {"", "null", {"Content-Length: 0", "body:"}, {}},
        {"", "12", {"body:12"}, {}},
        {"", "'caf\\u00e9'", {"Content-Length: 5", "body:caf\xc3\xa9"}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Result r = run(request("POST", peer.url("/echo"), c.headers, c.body));
        ASSERT_TRUE(r.ok) << "case " << i << ": " << r.err;
        const std::vector<std::string> echo = lines(r.out);
        ASSERT_FALSE(echo.empty()) << "case " << i;
        EXPECT_EQ(echo[0], "200|4|POST /echo") << "case " << i;
        for (const std::string& line : c.want)
            EXPECT_EQ(countLines(echo, line), 1) << "case " << i << " wants " << line << ":\n" << r.out;
        // The prefixes are compared with their case, so "content-TYPE" is refused while the
        // "Content-Type" line of the same request is accepted.
        for (const std::string& prefix : c.absent)
            for (const std::string& line : echo)
                EXPECT_NE(line.rfind(prefix, 0), 0u) << "case " << i << " refuses " << prefix << ":\n"
                                                     << r.out;
    }
}

TEST_F(XhrPeerTest, AllResponseHeaders)
{
    const Result r = run(
        "var x = new XMLHttpRequest(); x.open('GET', '" + peer.url("/only-type") +
        "'); x.send(); print(x.status, '|', x.responseText, '|', JSON.stringify(x.getAllResponseHeaders()),"
        " '|', JSON.stringify(x.__response_headers__));");
    ASSERT_TRUE(r.ok) << r.err;
    // Each header takes one line and an empty line closes the list, so a single header ends in two
    // newlines; a new object without headers gives just the closing one. JSON.stringify makes
    // these newlines visible in the output.
    EXPECT_EQ(r.out, "200|only|\"content-type: text/plain\\n\\n\"|{\"content-type\":\"text/plain\"}");
}

TEST_F(XhrPeerTest, SilentServerEndsWithinTheTimeLimit)
{
    js::setHttpTimeoutMs(300);
    const auto start = std::chrono::steady_clock::now();
    // Both requests share one run, so the POST must still end normally after the GET has used up
    // its own limit.
    const Result r =
        run(request("GET", peer.url("/silent")) + request("POST", peer.url("/silent"), "", "'b'"));
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "404|4|404|4|");
    // far below the client's own 30 s: the shortened limit applied
    EXPECT_LT(waited, std::chrono::seconds(20));
}

TEST_F(XhrPeerTest, TricklingServerEndsWithinTheWholeLimit)
{
    // every byte comes well within the time a wait may take, but the whole answer never does
    js::setHttpTimeoutMs(400);
    const auto start = std::chrono::steady_clock::now();
    const Result r = run(request("GET", peer.url("/trickle")));
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.ok) << r.err;
    // The bytes that did arrive are dropped: responseText is empty after a time-out, not cut
    // short.
    EXPECT_EQ(r.out, "404|4|");
    // the body alone would take 50000 s
    EXPECT_LT(waited, std::chrono::seconds(20));
}

TEST_F(XhrPeerTest, SendingAgainAndAgainEndsWithTheRunsNetworkTime)
{
    // each send would wait its full limit; together they may not wait longer than one run's share
    js::setHttpTimeoutMs(300);
    const auto start = std::chrono::steady_clock::now();
    // Counts only sends that end with status 404 and readyState 4. The expected 200 therefore
    // means that sends made after the run's network time is spent also end as ordinary failures,
    // without an exception that would stop the loop.
    const Result r = run("var failed = 0; for (var i = 0; i < 200; i++) { var x = new XMLHttpRequest();"
                         " x.open('GET', '" +
                         peer.url("/silent") +
                         "'); x.send(); failed += x.status == 404 && x.readyState == 4; } print(failed);");
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "200");
    // 200 sends of 300 ms each would take a minute
    EXPECT_LT(waited, std::chrono::seconds(20));
    // the next run has its own share
    const Result next = run(request("GET", peer.url("/echo")));
    // Fifteen characters reach from the status to the end of the echoed request line; the headers
    // after it are not compared.
    EXPECT_EQ(next.out.substr(0, 15), "200|4|GET /echo") << next.out;
}

} // namespace
