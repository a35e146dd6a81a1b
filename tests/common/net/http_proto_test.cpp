/*
 * Tests HttpProto, the layer that reads and writes HTTP messages, without a network: a
 * MemoryStream supplies the incoming bytes and, where asked, collects the outgoing ones in a
 * string. Most tests run a table of cases through one call and compare status, flags and text.
 * Together they pin how heads and bodies are delimited, which input is refused, and when the
 * stream is dropped so that no later message can be read or written on it. Methods are plain
 * numbers here: 3 writes GET and 5 writes POST.
 */
#include "common/net/http_proto.h"
#include "memory_stream.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using qorhtml::HttpProto;
using qortest::MemoryStream;

namespace {

using Headers = std::map<std::string, std::string>;

// Splitting fills in defaults for missing parts: scheme http, path "/", port 0. A port that is not
// a plain number from 0 to 65535 also gives 0, and the call still returns true.
TEST(HttpProto, SplitURL)
{
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        uint16_t port;
        const char* path;
    };
    const Case cases[] = {
        {"http://h:8080/a?b", "http", "h", 8080, "/a?b"},
        {"h", "http", "h", 0, "/"},
        {"h:bad/x", "http", "h", 0, "/x"},
        {"h:70000/", "http", "h", 0, "/"}, // past 16 bits: no port rather than a wrapped one
        {"h:81x/", "http", "h", 0, "/"},
        {"h:-1/", "http", "h", 0, "/"},
        {"https://h/p", "https", "h", 0, "/p"},
        {"http://h:65535", "http", "h", 65535, "/"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string scheme, host, path;
        // Starts at 1 so that the expected 0 has to be written by the call.
        uint16_t port = 1;
        EXPECT_TRUE(HttpProto::splitURL(c.url, scheme, host, port, path));
        EXPECT_EQ(scheme, c.scheme) << "case " << i;
        EXPECT_EQ(host, c.host) << "case " << i;
        EXPECT_EQ(port, c.port) << "case " << i;
        EXPECT_EQ(path, c.path) << "case " << i;
    }
}

TEST(HttpProto, RequestLine)
{
    struct Case {
        // A std::string and not a char pointer, as one case has a NUL byte inside the request
        // line; its length of 21 is given by hand because a C string would end there.
        std::string head;
        int status;
        // Separate from the status: an unknown method gives 400 with ok still true, while a
        // malformed line or a head that is cut short gives 400 with ok false.
        bool ok;
        int kind;
        const char* target;
    };
    // The first case step by step: %25 becomes %, which joins the following 41 to form %41, which
    // becomes A. Cleaning then turns backslashes into slashes, merges double slashes and writes
    // ".." as "__"; the query is left alone. Escapes that are not two hex digits stay as they are.
    const Case cases[] = {
        // decoding repeats: an escaped percent is decoded again with the bytes after it
        {"GET /a%2541 HTTP/1.1\r\n\r\n", 200, true, 3, "/aA"},
        {"GET /%%341 HTTP/1.1\r\n\r\n", 200, true, 3, "/A"},
        {"GET /%25252541%41 HTTP/1.1\r\n\r\n", 200, true, 3, "/AA"},
        {"GET a\\b//c/../d?x//y HTTP/1.0\r\n\r\n", 200, true, 3, "/a/b/c/__/d?x//y"},
        {"GET /\r\n\r\n", 200, true, 3, "/"},
        {"POST /p HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 200, true, 5, "/p"},
        {"GET / HTTP/1.1 x\r\n\r\n", 400, false, 3, ""},
        {"FOO / HTTP/1.1\r\nA: b\r\n\r\n", 400, true, 0, ""},
        {"GET\r\n\r\n", 400, true, 0, ""},
        // no form of ".." climbs above the root
        {"GET /a/../.. HTTP/1.1\r\n\r\n", 200, true, 3, "/a/__/__"},
        {"GET /.. HTTP/1.1\r\n\r\n", 200, true, 3, "/__"},
        {"GET /%2e%2e/x HTTP/1.1\r\n\r\n", 200, true, 3, "/__/x"},
        {"GET /%2E%2E%2Fx HTTP/1.1\r\n\r\n", 200, true, 3, "/__/x"},
        {"GET /..%5c..%5cx HTTP/1.1\r\n\r\n", 200, true, 3, "/__/__/x"},
        {"GET ../x HTTP/1.1\r\n\r\n", 200, true, 3, "/__/x"},
        {"GET /%252e%252e/x HTTP/1.1\r\n\r\n", 200, true, 3, "/__/x"},
        {"GET /a/%252e%252E%252fx HTTP/1.1\r\n\r\n", 200, true, 3, "/a/__/x"},
        {"GET /a%255c%252e.%255cx HTTP/1.1\r\n\r\n", 200, true, 3, "/a/__/x"},
        {"GET /%2%35%32e%2e/x HTTP/1.1\r\n\r\n", 200, true, 3, "/__/x"},
        {"GET /a/./b/ HTTP/1.1\r\n\r\n", 200, true, 3, "/a/./b/"},
        {"GET /%zz%4 HTTP/1.1\r\n\r\n", 200, true, 3, "/%zz%4"},
        // control bytes, NUL first of all, never reach a file name
        {"GET /x%00.png HTTP/1.1\r\n\r\n", 400, false, 3, ""},
        {"GET /x%2500.png HTTP/1.1\r\n\r\n", 400, false, 3, ""},
        {"GET /x%25%30%30.png HTTP/1.1\r\n\r\n", 400, false, 3, ""},
        {"GET /a%0d%0aX: y HTTP/1.1\r\n\r\n", 400, false, 3, ""},
        {std::string("GET /x\0y HTTP/1.1\r\n\r\n", 21), 400, false, 0, ""},
        // a bare carriage return inside a line, or a head cut short by the close
        {"GET /a\rb HTTP/1.1\r\n\r\n", 400, false, 0, ""},
        {"GET / HTTP/1.1\r\nA: b\r\n", 400, false, 3, "/"},
        {"", 400, false, 0, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        HttpProto proto(new MemoryStream(c.head));
        int kind = -1;
        std::string target;
        // Starts as the opposite of the expected value, so a call that forgets to set it fails.
        bool ok = !c.ok;
        EXPECT_EQ(proto.readMessage(kind, target, ok), c.status) << "case " << i;
        EXPECT_EQ(ok, c.ok) << "case " << i;
        EXPECT_EQ(kind, c.kind) << "case " << i;
        // The target is compared only for accepted requests, so the text given with a 400 is not
        // checked.
        if (c.status == 200) {
            EXPECT_EQ(target, c.target) << "case " << i;
        }
    }
}

TEST(HttpProto, HeaderLines)
{
    // Covers a folded line, a blank before the colon, a line without a colon and a repeated name
    // in one head.
    HttpProto proto(
        new MemoryStream("GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\nX-B : v \r\nNoColon\r\nx-a: again\r\n"
                         "X-C:\tt\r\n\r\n"));
    int method = 0;
    std::string target;
    ASSERT_EQ(proto.readRequest(method, target), 200);
    // Names are stored in lower case and a later x-a replaces the earlier one. The blank before
    // the colon stays part of the name "x-b ", and the line without a colon is skipped. The last
    // three names are present even when not sent, with empty values.
    Headers want = {{"http-version", "HTTP/1.1"}, {"x-a", "again"},          {"x-b ", "v"},     {"x-c", "t"},
                    {"content-length", ""},       {"transfer-encoding", ""}, {"connection", ""}};
    EXPECT_EQ(proto.getHeaders(), want);

    // The fold needs a head of its own, because the repeated x-a above overwrites it. The line
    // break goes but the leading blanks stay: "1" and "  2" give "1  2".
    HttpProto folded(new MemoryStream("GET / HTTP/1.1\r\nX-A: 1\r\n  2\r\n\r\n"));
    ASSERT_EQ(folded.readRequest(method, target), 200);
    EXPECT_EQ(folded.getHeaders().at("x-a"), "1  2");
}

// Heads past a limit are refused whole, whatever shape they take.
TEST(HttpProto, HeadLimits)
{
    const std::string start = "HTTP/1.1 200 OK\r\n";
    // Each text breaks a limit in another way: many short headers, a large total, and one header
    // that grows through continuation lines.
    std::string manyHeaders = start, bigHead = start, manyFolds = start + "A: b\r\n";
    // The loop includes kMaxHeaderCount itself, so it writes one header more than allowed.
    for (int i = 0; i <= HttpProto::kMaxHeaderCount; ++i)
        manyHeaders += "H" + std::to_string(i) + ": v\r\n";
    // 20 lines of some 4000 bytes are over 80000 bytes in total, though the number of headers is
    // small.
    for (int i = 0; i < 20; ++i)
        bigHead += "H" + std::to_string(i) + ": " + std::string(4000, 'v') + "\r\n";
    // Each fold is 13 bytes with its line end, 39000 in all, and belongs to the single header A. A
    // check on the length of each raw line or on the number of headers alone would let it through.
    for (int i = 0; i < 3000; ++i)
        manyFolds += " " + std::string(10, 'f') + "\r\n";
    const std::string cases[] = {
        start + "A: " + std::string(HttpProto::kMaxHeadLine, 'x') + "\r\n\r\n",
        "HTTP/1.1 200 " + std::string(HttpProto::kMaxHeadLine, 'x') + "\r\n\r\n",
        manyHeaders + "\r\n",
        bigHead + "\r\n",
        manyFolds + "\r\n",
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        HttpProto proto(new MemoryStream(cases[i], 4096));
        bool ok = true;
        EXPECT_EQ(proto.readResponse(ok), 400) << "case " << i;
        EXPECT_FALSE(ok) << "case " << i;
    }
    // just inside the limits
    std::string fits = start;
    // One header fewer than the limit, as the Content-Length added below makes it exactly
    // kMaxHeaderCount.
    for (int i = 0; i < HttpProto::kMaxHeaderCount - 1; ++i)
        fits += "H" + std::to_string(i) + ": v\r\n";
    HttpProto proto(new MemoryStream(fits + "Content-Length: 0\r\n\r\n", 4096));
    bool ok = false;
    EXPECT_EQ(proto.readResponse(ok), 200);
    EXPECT_TRUE(ok);
}

// Responses read head and body; body -1 means a read failure.
TEST(HttpProto, ResponseFraming)
{
    // When ok is false the test stops after the head, so size, body and kept mean nothing in those
    // cases.
    struct Case {
        std::string message;
        int status;
        bool ok;
        int size;         // result of readBody into a string
        const char* body; // when size >= 0
        bool kept;        // stream still open after the body
    };
    const std::string ok200 = "HTTP/1.1 200 OK\r\n";
    // Some numbers are chosen to expose overflow. 4294967301 is 2^32 + 5, which cut to 32 bits
    // would be 5 and fit "hello". The chunk size 100000000 is hex for 2^32, which would be cut to
    // 0 and look like the last chunk. Bodies that are refused or end early also cost the stream,
    // as the next message could not be found in it.
    const Case cases[] = {
        {ok200 + "Content-Length: 5\r\n\r\nhello", 200, true, 5, "hello", true},
        {ok200 + "Content-Length:  5 \r\n\r\nhello", 200, true, 5, "hello", true},
        {ok200 + "Transfer-Encoding: Chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200, true, 5, "hello", true},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n2;ext=1\r\nab\r\n3 \r\ncde\r\n0\r\nT: x\r\n\r\n", 200,
         true, 5, "abcde", true},
        // both framings: chunked wins and the connection is not used again
        {ok200 + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 200, true,
         5, "hello", false},
        {ok200 + "Connection: close\r\nContent-Length: 2\r\n\r\nab", 200, true, 2, "ab", false},
        {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nab", 200, true, 2, "ab", false},
        {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nab", 200, true, 2, "ab",
         true},
        // no framing: the body runs to the close
        {ok200 + "\r\nuntil the end", 200, true, 13, "until the end", false},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 204, true, 0, "", true},
        {"HTTP/1.1 304 Not Modified\r\n\r\n", 304, true, 0, "", true},
        // strict numbers
        {ok200 + "Content-Length: +5\r\n\r\nhello", 400, false, 0, "", true},
        {ok200 + "Content-Length: -1\r\n\r\n", 400, false, 0, "", true},
        {ok200 + "Content-Length: 5x\r\n\r\nhello", 400, false, 0, "", true},
        {ok200 + "Content-Length: 5, 5\r\n\r\nhello", 400, false, 0, "", true},
        {ok200 + "Content-Length: 4294967301\r\n\r\nhello", 400, false, 0, "", true},
        {ok200 + "Content-Length: 99999999999999999999999\r\n\r\n", 400, false, 0, "", true},
        {"HTTP/1.1 2000 OK\r\n\r\n", 400, false, 0, "", true},
        {"HTTP/1.1 x OK\r\n\r\n", 400, false, 0, "", true},
        // bodies that end short or are framed badly are failures, never a normal end
        {ok200 + "Content-Length: 10\r\n\r\nabcd", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n5\r\nhel", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n100000000\r\nhello\r\n0\r\n\r\n", 200, true, -1, "",
         false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n5\r\nhelloXX\r\n0\r\n\r\n", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n5 x\r\nhello\r\n0\r\n\r\n", 200, true, -1, "", false},
        {ok200 + "Transfer-Encoding: chunked\r\n\r\n0\r\nT: x\r\n", 200, true, -1, "", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        HttpProto proto(new MemoryStream(c.message, 3));
        bool ok = !c.ok;
        EXPECT_EQ(proto.readResponse(ok), c.status) << "case " << i;
        EXPECT_EQ(ok, c.ok) << "case " << i;
        if (!ok)
            continue;
        // Old text must not survive: a good body replaces it and a failed read leaves the string
        // empty.
        std::string body = "old";
        EXPECT_EQ(proto.readBody(body), c.size) << "case " << i;
        if (c.size >= 0)
            EXPECT_EQ(body, c.body) << "case " << i;
        else
            EXPECT_TRUE(body.empty()) << "case " << i;
        // The stream stays only when the end of the body was found by its framing and neither the
        // version nor the headers call for a close.
        EXPECT_EQ(proto.hasStream(), c.kept) << "case " << i;
    }
}

// The buffer form of readBody returns the number of bytes put into the buffer and 0 at the end of
// the body, with the chunk lines taken out.
TEST(HttpProto, ChunkedPieces)
{
    HttpProto proto(
        new MemoryStream("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"));
    bool ok = false;
    ASSERT_EQ(proto.readResponse(ok), 200);
    char buffer[4096];
    // Returns what there is rather than waiting to fill 4096 bytes.
    EXPECT_EQ(proto.readBody(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(proto.readBody(buffer, sizeof buffer), 0);

    // pieces smaller than the chunks
    HttpProto small(new MemoryStream("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"
                                     "3\r\nabc\r\n0\r\n\r\n"));
    ASSERT_EQ(small.readResponse(ok), 200);
    std::string got;
    int n;
    // The 3-byte limit is smaller than the first chunk of 5, so a chunk has to be carried over
    // from one call to the next.
    while ((n = small.readBody(buffer, 3)) > 0)
        got.append(buffer, static_cast<size_t>(n));
    // 0 and not -1: the body ended with its last chunk, not with an error.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, "helloabc");
}

// A huge announced length costs nothing until bytes arrive.
TEST(HttpProto, AnnouncedLengthIsNotAllocated)
{
    // The length is 2^31 - 1, the largest value of a 32-bit int, so the head is accepted and the
    // shortage shows up only while reading the body.
    HttpProto proto(new MemoryStream("HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nabc"));
    bool ok = false;
    ASSERT_EQ(proto.readResponse(ok), 200);
    std::vector<unsigned char> body;
    EXPECT_EQ(proto.readBody(body), -1);
    // The three bytes that did arrive are not handed over as if they were the body.
    EXPECT_TRUE(body.empty());
}

TEST(HttpProto, WriteRequest)
{
    struct Case {
        int method;
        const char* url;
        // The size of the body to follow: 0 for none, -1 for one of unknown size, sent in chunks.
        int length;
        const char* type;
        bool keepAlive;
        bool viaProxy;
        Headers extra;
        const char* want;
    };
    // The first case has the full URL in the request line, as a proxy needs it. The second has no
    // scheme, loses its fragment, and ignores the caller's content-length because the length
    // argument decides the framing. In the third the caller's Host takes the place of the one from
    // the URL. An empty type writes no Content-Type.
    const Case cases[] = {
        {3,
         "http://h:81/p",
         0,
         "",
         true,
         true,
         {},
         "GET http://h:81/p HTTP/1.1\r\nHost: h:81\r\nContent-Length: 0\r\nConnection: Keep-Alive\r\n\r\n"},
        {3,
         "h/p?q#frag",
         0,
         "",
         false,
         false,
         {{"X-QOR-APP-ID", "7"}, {"content-length", "9"}},
         "GET /p?q HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\nX-QOR-APP-ID: 7\r\n\r\n"},
        {5,
         "http://h/p",
         -1,
         "text/plain",
         true,
         false,
         {{"Host", "other"}, {"Authorization", "Bearer t"}},
         "POST /p HTTP/1.1\r\nHost: other\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n"
         "Authorization: Bearer t\r\nConnection: Keep-Alive\r\n\r\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string sent;
        HttpProto proto(new MemoryStream("", 7, false, &sent));
        proto.viaProxy = c.viaProxy;
        EXPECT_TRUE(proto.writeRequest(c.method, c.url, c.length, c.type, c.keepAlive, c.extra))
            << "case " << i;
        // Compares the whole head byte for byte, so the order of the headers is pinned too.
        EXPECT_EQ(sent, c.want) << "case " << i;
    }
}

// Nothing a caller passes can end a line early or split the request.
TEST(HttpProto, WriteRequestRefusesInjection)
{
    struct Case {
        int method;
        const char* url;
        const char* type;
        Headers extra;
    };
    // The cases are methods that cannot be sent, blanks, line breaks or a missing host in the URL,
    // line breaks in the type, and header names or values with forbidden bytes. The NUL value
    // gives its length by hand, or the string would end at "v".
    const Case cases[] = {
        {1, "http://h/", "", {}},
        {10, "http://h/", "", {}},
        {3, "http://h/a b", "", {}},
        {3, "http://h/a\r\nX: y", "", {}},
        {3, "http://h\r\n/", "", {}},
        {3, "http:///p", "", {}},
        {3, "http://h/", "text/plain\r\nX: y", {}},
        {3, "http://h/", "", {{"X-A", "v\r\nX-B: w"}}},
        {3, "http://h/", "", {{"X-A", std::string("v\0w", 3)}}},
        {3, "http://h/", "", {{"X-A", "v\nw"}}},
        {3, "http://h/", "", {{"X A", "v"}}},
        {3, "http://h/", "", {{"X:A", "v"}}},
        {3, "http://h/", "", {{"", "v"}}},
        {3, "http://h/", "", {{"Host", "h\r\nX: y"}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string sent;
        HttpProto proto(new MemoryStream("", 7, false, &sent));
        EXPECT_FALSE(proto.writeRequest(c.method, c.url, 0, c.type, true, c.extra)) << "case " << i;
        // Everything is checked before the first byte goes out, so a refused request leaves no
        // half-written head on the stream.
        EXPECT_TRUE(sent.empty()) << "case " << i;
        // the same fields are refused in a response head
        if (std::string(c.url) == "http://h/" && c.method == 3) {
            // Only the cases whose fault lies in the type or the headers get here, since
            // writeResponse takes no URL and no method. The refusal above must have left the
            // stream usable for this to test the fields themselves.
            EXPECT_FALSE(proto.writeResponse(200, 0, c.type, true, c.extra)) << "case " << i;
            EXPECT_TRUE(sent.empty()) << "case " << i;
        }
    }
}

TEST(HttpProto, WriteResponse)
{
    struct Case {
        int status;
        int length;
        const char* type;
        bool keepAlive;
        Headers extra;
        const char* want;
    };
    // A status without a known phrase gets "Error". With length 0 the Content-Length line appears
    // only when a type is given, as the first and third cases show. In the fourth, length -1
    // selects chunks, and the caller's content-type is left out although the type argument is
    // empty.
    const Case cases[] = {
        {299, 0, "", true, {}, "HTTP/1.1 299 Error\r\nConnection: Keep-Alive\r\n\r\n"},
        {407, 0, "", false, {}, "HTTP/1.1 407 Proxy AUthentication Required\r\nConnection: close\r\n\r\n"},
        {200,
         0,
         "text/plain",
         true,
         {},
         "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n"
         "Connection: Keep-Alive\r\n\r\n"},
        {200,
         -1,
         "",
         true,
         {{"X-A", "1"}, {"Connection", "Upgrade"}, {"content-type", "x"}},
         "HTTP/1.1 200 OK\r\nConnection: Upgrade\r\nTransfer-Encoding: chunked\r\nConnection: Keep-Alive\r\n"
         "X-A: 1\r\n\r\n"},
        {404,
         3,
         "text/html",
         true,
         {},
         "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\nContent-Type: text/html\r\n"
         "Connection: Keep-Alive\r\n\r\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string sent;
        HttpProto proto(new MemoryStream("", 7, false, &sent));
        EXPECT_TRUE(proto.writeResponse(c.status, c.length, c.type, c.keepAlive, c.extra)) << "case " << i;
        EXPECT_EQ(sent, c.want) << "case " << i;
    }
    // the answer keeps an HTTP/1.0 request's version
    std::string sent;
    // The version is remembered from the request read, so the same object has to read it before it
    // writes the answer.
    HttpProto proto(new MemoryStream("GET / HTTP/1.0\r\n\r\n", 7, false, &sent));
    int method = 0;
    std::string target;
    ASSERT_EQ(proto.readRequest(method, target), 200);
    EXPECT_TRUE(proto.writeResponse(204, 0, "", false, {}));
    // The status line is 25 characters long with its line end; the headers after it are not
    // compared here.
    EXPECT_EQ(sent.substr(0, 25), "HTTP/1.0 204 No Content\r\n");
}

// Writes bodies piece by piece and closes them with finish(), which reports whether what was
// written matches what the head announced.
TEST(HttpProto, BodiesWritten)
{
    std::string sent;
    HttpProto chunked(new MemoryStream("", 7, false, &sent));
    ASSERT_TRUE(chunked.writeRequest(5, "http://h/", -1, "", true, {}));
    // Clears the head away so that the comparisons below see body bytes only.
    sent.clear();
    EXPECT_TRUE(chunked.writeBody(std::string(26, 'a')));
    // An empty piece must write nothing: a chunk of size 0 would mark the end of the body.
    EXPECT_TRUE(chunked.writeBody(std::string()));
    EXPECT_TRUE(chunked.finish());
    // Chunk sizes are in hex: 26 bytes are announced as 1a. finish() adds the closing chunk of
    // size 0.
    EXPECT_EQ(sent, "1a\r\n" + std::string(26, 'a') + "\r\n0\r\n\r\n");

    // a counted body that stops short is an error: no blanks make up for it
    HttpProto shortBody(new MemoryStream("", 7, false, &sent));
    ASSERT_TRUE(shortBody.writeRequest(5, "http://h/", 10, "", true, {}));
    sent.clear();
    EXPECT_TRUE(shortBody.writeBody("abcd", 4));
    // 4 of the 10 announced bytes were written. The peer would take the next message for the
    // missing 6, so the stream is dropped.
    EXPECT_FALSE(shortBody.finish());
    EXPECT_EQ(sent, "abcd");
    EXPECT_FALSE(shortBody.hasStream());

    HttpProto longBody(new MemoryStream("", 7, false, &sent));
    ASSERT_TRUE(longBody.writeRequest(5, "http://h/", 3, "", true, {}));
    // 4 bytes against an announced 3 are refused. The stream goes with them, and the later
    // writeBody and finish fail as well.
    EXPECT_FALSE(longBody.writeBody("abcd", 4));
    EXPECT_FALSE(longBody.hasStream());
    EXPECT_FALSE(longBody.writeBody("a", 1));
    EXPECT_FALSE(longBody.finish());
}

// Reads credentials from a request and writes them into one. The first colon separates user and
// password, so a password may contain colons but a user cannot.
TEST(HttpProto, BasicAuth)
{
    struct Case {
        const char* header;
        const char* user;
        const char* password;
    };
    // The scheme name matches in either case. Another scheme, a missing value or a text without a
    // colon gives an empty user and password.
    const Case cases[] = {
        {"Basic dTpwOnc6eA==", "u", "p:w:x"}, // u:p:w:x
        {"basic dTpw", "u", "p"},
        {"Basic dXNlcg==", "", ""}, // no colon
        {"Bearer dTpw", "", ""},
        {"Basic", "", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        HttpProto proto(new MemoryStream(std::string("GET / HTTP/1.1\r\nAuthorization: ") + cases[i].header +
                                         "\r\n\r\n"));
        int method = 0;
        // Filled beforehand to show that getBasicAuth clears both when it finds no credentials.
        std::string target, user = "x", password = "y";
        ASSERT_EQ(proto.readRequest(method, target), 200) << "case " << i;
        proto.getBasicAuth(user, password);
        EXPECT_EQ(user, cases[i].user) << "case " << i;
        EXPECT_EQ(password, cases[i].password) << "case " << i;
    }
    std::string sent;
    HttpProto client(new MemoryStream("", 7, false, &sent));
    client.setBasicAuth("u", "p:w:x");
    ASSERT_TRUE(client.writeRequest(3, "http://h/", 0, "", true, {}));
    // The line breaks on both sides make sure the header is a full line and has nothing after the
    // value.
    EXPECT_NE(sent.find("\r\nAuthorization: Basic dTpwOnc6eA==\r\n"), std::string::npos);
}

// Asking whether the peer closed never eats what it sent.
TEST(HttpProto, IsClosedKeepsPendingBytes)
{
    // With true as the third argument the stream stays open after its text has been read, like an
    // idle connection.
    HttpProto open(new MemoryStream("HTTP/1.1 204 No Content\r\n\r\n", 1, true));
    EXPECT_FALSE(open.isClosed());
    // Asked twice on purpose: if the check took a byte each time, the status line read below would
    // be damaged.
    EXPECT_FALSE(open.isClosed());
    bool ok = false;
    EXPECT_EQ(open.readResponse(ok), 204);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(open.isClosed());
    EXPECT_TRUE(open.isReusable());

    HttpProto closed(new MemoryStream(""));
    EXPECT_TRUE(closed.isClosed());

    // bytes nobody asked for make an idle connection unusable, but are not lost
    HttpProto stray(new MemoryStream("X", 1, true));
    // The next answer read would begin with the stray byte, so the connection must not carry a new
    // request, even though the peer has not closed it.
    EXPECT_FALSE(stray.isReusable());
    EXPECT_FALSE(stray.isClosed());
}

// Pins what the calls return once there is no stream: 410 for reading a head, 0 for reading a
// body, false for writing and finishing, and true for isClosed.
TEST(HttpProto, NoStream)
{
    HttpProto proto(new MemoryStream(""));
    bool ok = false;
    // An empty stream is still a stream, so this is a bad message with 400 and not the 410 below.
    ASSERT_EQ(proto.readResponse(ok), 400);
    std::string body;
    EXPECT_EQ(proto.readBody(body), 0);
    HttpProto dropped(new MemoryStream("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab"));
    ASSERT_EQ(dropped.readResponse(ok), 200);
    // 2 of 9 bytes arrive before the end; this failure is what drops the stream.
    EXPECT_EQ(dropped.readBody(body), -1);
    // ok still holds true from the head read before, so the check after this shows that the call
    // resets it.
    EXPECT_EQ(dropped.readResponse(ok), 410);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dropped.readBody(body), 0);
    EXPECT_FALSE(dropped.writeRequest(3, "http://h/", 0, "", true, {}));
    EXPECT_FALSE(dropped.finish());
    EXPECT_TRUE(dropped.isClosed());
}

// exchange() does a whole round: it writes the head and body, then reads the answer's head and
// body and returns the status.
TEST(HttpProto, Exchange)
{
    std::string sent;
    HttpProto proto(new MemoryStream(
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/x\r\nContent-Length: 2\r\n\r\nno", 5, false, &sent));
    std::string body, type;
    // A 404 is a normal result here: the body and type of the answer are handed over as for a
    // success.
    EXPECT_EQ(proto.exchange(5, "http://h/x", "abc", "text/plain", body, type, true), 404);
    EXPECT_EQ(body, "no");
    EXPECT_EQ(type, "text/x");
    EXPECT_EQ(sent, "POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nContent-Type: text/plain\r\n"
                    "Connection: Keep-Alive\r\n\r\nabc");

    HttpProto cut(new MemoryStream("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab"));
    // The head says 200 but the body stops at 2 of 5 bytes. The result is 410, so a caller who
    // looks only at the status does not take a cut answer for a whole one.
    EXPECT_EQ(cut.exchange(3, "http://h/", "", "", body, type, true), 410);
}

} // namespace
