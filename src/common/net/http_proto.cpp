/*
 * Reads and writes HTTP/1.x messages, as client or server, over a stream that the object owns.
 * Reading runs from readMessage through the head and its header lines to setFraming, which decides
 * how readBody finds the end of the body; writing needs a head, then writeBody, then finish().
 * Both directions share the field remaining: a count of bytes left, 0 for none, -1 for chunked and
 * -2 for a body that lasts until the peer closes, so one message must be complete before the next
 * begins. The role field is 0 on the serving side and 1 once a request has been written, which
 * decides who closes the connection and when. A broken message ends in drop(), which deletes the
 * stream and makes later calls fail or return nothing.
 */
#include "common/net/http_proto.h"

#include "common/base/base64.h"
#include "common/base/string_helpers.h"
#include "common/net/net_io.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace qorhtml {

namespace {

// Indexed by method number minus the first one, so the order must match the method constants from
// kOptions to kConnect.
constexpr const char* kMethodWords[] = {"OPTIONS", "GET",    "HEAD",  "POST",
                                        "PUT",     "DELETE", "TRACE", "CONNECT"};
constexpr int kFirstMethod = HttpProto::kOptions;
constexpr int kLastMethod = HttpProto::kConnect;
// A chunk-size line holds a few hex digits and perhaps an extension.
constexpr size_t kMaxChunkLine = 1024;

struct StatusText {
    int status;
    const char* text;
};

constexpr StatusText kStatusTexts[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {305, "Use Proxy"},
    {307, "Temporary Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy AUthentication Required"},
    {408, "Request TIme-out"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI TOO Large"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Time-out"},
    {505, "HTTP Version Not Supported"},
};

// A status without an entry, such as 299, gets "Error", so the status line has a phrase in any
// case.
const char* statusText(int status)
{
    for (const StatusText& s : kStatusTexts)
        if (s.status == status)
            return s.text;
    return "Error";
}

// Bytes from 0x80 up are not control bytes, so text outside ASCII passes the tests built on this
// one.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// A header name is a token: visible bytes other than separators.
bool isToken(const std::string& text)
{
    if (text.empty())
        return false;
    // The range test comes before strchr, which would also find a NUL byte at the end of the
    // separator list.
    for (unsigned char c : text) {
        if (c <= 0x20 || c >= 0x7f || std::strchr("\"(),/:;<=>?@[\\]{}", c))
            return false;
    }
    return true;
}

// A field value or content type may hold blanks and tabs but no other control byte, so it
// cannot end the line it is written on.
bool isFieldValue(const std::string& text)
{
    for (unsigned char c : text)
        if (isControl(c) && c != '\t')
            return false;
    return true;
}

// Request targets, hosts and schemes are written inside the request line: no blank either.
bool isVisible(const std::string& text)
{
    // An empty text passes; isHost and isScheme, which need at least one character, test for that
    // themselves.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

// Refuses the characters that would end the host early or give it another meaning inside an
// absolute URL. A port is not expected here, as splitURL has cut it off.
bool isHost(const std::string& host)
{
    if (host.empty() || !isVisible(host))
        return false;
    return host.find_first_of("/?#@\\") == std::string::npos;
}

bool isScheme(const std::string& scheme)
{
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0])))
        return false;
    for (unsigned char c : scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// One unfit name or value rejects the whole set, so the callers can refuse a message before any of
// it is written.
bool validHeaders(const std::map<std::string, std::string>& headers)
{
    for (const auto& h : headers)
        if (!isToken(h.first) || !isFieldValue(h.second))
            return false;
    return true;
}

// Digits only, no sign, no overflow past the largest 32-bit signed value.
bool parseDecimal(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    // The sum is checked after each digit, so it stays far within 64 bits. "2147483647" is
    // accepted, "2147483648" is not, and a refusal leaves the result untouched.
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        if (v > INT32_MAX)
            return false;
    }
    value = static_cast<int>(v);
    return true;
}

// A chunk-size line: hex digits, then optional blanks and an extension after ";".
bool parseChunkSize(const std::string& line, int& size)
{
    // "1a;x=1" gives 26: 1, then 1 * 16 + 10, and the extension is ignored. "1g" is refused,
    // because a character other than a blank or ";" follows the digits.
    size_t i = 0;
    int64_t v = 0;
    while (i < line.size() && hexDigitValue(line[i]) >= 0) {
        v = v * 16 + hexDigitValue(line[i]);
        if (v > INT32_MAX)
            return false;
        ++i;
    }
    // A line without digits must not count as size 0, which would end the body.
    if (i == 0)
        return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i < line.size() && line[i] != ';')
        return false;
    size = static_cast<int>(v);
    return true;
}

// The request target percent-decoded until no escape is left: "%" and two hex digits become that
// byte, and a decoded byte may form a new escape with what stands around it ("%2541" gives "A").
// Escapes never overlap, so the order of decoding does not change the result, and decoding at the
// end of what is kept keeps this one pass. A "%" without two hex digits after it stays as it is.
// Empty when the result holds a control byte (NUL included).
std::optional<std::string> percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        // One decoded byte can complete an earlier escape, hence a loop. In "%4%31" the end "%31"
        // becomes "1", which leaves "%41", and that becomes "A".
        for (size_t n = out.size();
             n >= 3 && out[n - 3] == '%' && hexDigitValue(out[n - 2]) >= 0 && hexDigitValue(out[n - 1]) >= 0;
             n = out.size()) {
            const char decoded =
                static_cast<char>(hexDigitValue(out[n - 2]) * 16 + hexDigitValue(out[n - 1]));
            out.resize(n - 3);
            out += decoded;
        }
    }
    // Tested after decoding, so "%0a" is refused just like a raw line feed.
    for (char c : out)
        if (isControl(static_cast<unsigned char>(c)))
            return std::nullopt;
    return out;
}

// The path rebuilt from its segments: back slashes count as slashes, empty segments go and a
// ".." segment becomes "__", so no segment can climb above the root it is served from.
std::string normalisePath(std::string path)
{
    // Back slashes are turned first so that they also separate segments: "/a//..\b/" becomes
    // "/a/__/b/".
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string out;
    size_t start = 0;
    // The equal sign lets the part after a final slash through as an empty segment; the step past
    // it then ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment == "..")
            segment = "__";
        if (!segment.empty())
            out += "/" + segment;
        start = end + 1;
    }
    if (out.empty())
        return "/";
    if (path.back() == '/')
        out += '/';
    return out;
}

// Decoding comes before the path is split, so "%2e%2e" is seen as ".." and becomes "__". The query
// is decoded too but not rebuilt: "/%2e%2e/x?a=/../b" gives "/__/x?a=/../b".
std::optional<std::string> normaliseTarget(const std::string& raw)
{
    std::optional<std::string> decoded = percentDecode(raw);
    if (!decoded)
        return std::nullopt;
    std::string target = *decoded;
    if (target.empty() || target[0] != '/')
        target.insert(0, 1, '/');
    const size_t query = target.find('?');
    const std::string path = target.substr(0, query);
    const std::string rest = query == std::string::npos ? std::string() : target.substr(query);
    return normalisePath(path) + rest;
}

// The last coding of a Transfer-Encoding list.
std::string lastCoding(const std::string& value)
{
    // "gzip, Chunked" gives "chunked", and a value without a comma is its own last coding.
    const size_t comma = value.rfind(',');
    return toLower(trim(comma == std::string::npos ? value : value.substr(comma + 1)));
}

} // namespace

// Takes ownership of the stream; the caller must not delete it.
HttpProto::HttpProto(NetIO* stream) : stream(stream) {}

HttpProto::~HttpProto()
{
    delete stream;
}

// Clearing the counters means that the call which failed returns -1, while a later readBody
// returns 0. The headers stay readable.
void HttpProto::drop()
{
    delete stream;
    stream = nullptr;
    remaining = 0;
    chunkLeft = 0;
}

// The query stays part of the path: "h:8080/a?b" gives scheme "http", host "h", port 8080 and path
// "/a?b". The spelling of scheme and host is kept, and the result is true for any text.
bool HttpProto::splitURL(const std::string& url, std::string& scheme, std::string& host, uint16_t& port,
                         std::string& path)
{
    scheme.clear();
    host.clear();
    path.clear();
    port = 0;
    size_t start = 0;
    const size_t mark = url.find("://");
    if (mark != std::string::npos) {
        scheme = url.substr(0, mark);
        start = mark + 3;
    } else {
        scheme = "http";
    }
    const size_t slash = url.find('/', start);
    host = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    path = slash == std::string::npos ? std::string("/") : url.substr(slash);
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        int value = 0;
        // digits only and within 16 bits; anything else leaves the port at 0
        if (parseDecimal(host.substr(colon + 1), value) && value <= 65535)
            port = static_cast<uint16_t>(value);
        // The host is cut at the colon even when the port could not be read, so a caller that
        // cares must look at the URL again.
        host.erase(colon);
    }
    return true;
}

namespace {

// One head line: 1 read (without its line ending), 0 closed before any byte, -1 time-out,
// -2 error, a line past the limit, a line cut short by the peer's close, or a bare carriage
// return or NUL inside the line.
int readHeadLine(NetIO& stream, std::string& line, int timeout, size_t limit)
{
    // Two bytes more than the limit leave room for the line ending.
    const int rc = stream.readLine(line, false, timeout, timeout, limit + 2);
    if (rc != 1)
        return rc == 0 ? 0 : rc == -1 ? -1 : -2;
    // Without a line feed the line was cut off, by the limit or by the peer's close.
    if (line.empty() || line.back() != '\n')
        return -2;
    // A line feed alone is accepted as an ending. Such a line can come out one byte over the
    // limit, which the size test below catches.
    line.pop_back();
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > limit || line.find('\r') != std::string::npos || line.find('\0') != std::string::npos)
        return -2;
    return 1;
}

} // namespace

int HttpProto::readMessage(int& kind, std::string& target, bool& ok)
{
    ok = false;
    kind = kNone;
    target.clear();
    if (!stream)
        return 410;
    // Everything known about the previous message goes, so its headers and framing cannot affect
    // this one. Values taken from the header map must be copied before the next read.
    ok = true;
    remaining = 0;
    chunkLeft = 0;
    closeAfterBody = false;
    headers.clear();
    return readHead(kind, target, ok);
}

// Returns the peer's status for a response and 200 for a good request. Otherwise it gives 408 for
// a time-out on the first line and 400 for the rest; ok turns false where the stream cannot be
// used any further.
int HttpProto::readHead(int& kind, std::string& target, bool& ok)
{
    std::string line;
    const int rc = readHeadLine(*stream, line, timeout, kMaxHeadLine);
    if (rc != 1) {
        ok = false;
        return rc == -1 ? 408 : 400;
    }
    std::vector<std::string> words;
    splitWords(words, line);
    // This failure shows in kind, which stays kNone while ok is still true, so a caller has to
    // test both.
    if (words.size() < 2)
        return 400;
    // The comparison is case-sensitive: "get" is no method and ends in 400.
    for (int m = kFirstMethod; m <= kLastMethod; ++m)
        if (words[0] == kMethodWords[m - kFirstMethod])
            kind = m;
    if (words[0] == "HTTP/1.0" || words[0] == "HTTP/1.1")
        kind = kResponse;
    if (kind == kNone)
        return 400;

    int status = 200;
    if (kind == kResponse) {
        headers["http-version"] = words[0];
        // a status is three digits; anything else leaves the stream unusable
        if (words[1].size() != 3 || !parseDecimal(words[1], status) || status < 100) {
            ok = false;
            return 400;
        }
    } else {
        // A request line has two or three words; a fourth means that a blank stands inside the
        // target.
        if (words.size() >= 4) {
            ok = false;
            return 400;
        }
        std::optional<std::string> normal = normaliseTarget(words[1]);
        if (!normal) {
            ok = false;
            return 400;
        }
        target = *normal;
        // Set before the framing is worked out: with role 1, a request without a body that asks
        // for a close would lose its stream before it is answered.
        role = 0;
        // A request line without a version is treated as HTTP/1.0, so its connection closes after
        // the answer unless a header asks to keep it.
        headers["http-version"] = words.size() == 3 ? words[2] : std::string("HTTP/1.0");
    }

    // The first line, with two bytes for its ending, counts towards the limit for the whole head.
    if (!readHeaderLines(line.size() + 2)) {
        ok = false;
        return 400;
    }
    if (!setFraming(kind, status)) {
        ok = false;
        return 400;
    }
    return status;
}

bool HttpProto::readHeaderLines(size_t used)
{
    // Holds a header back until the next line shows that it is not continued. "A: 1" followed by "
    // 2" is stored under "a" as "1 2".
    std::string pending;
    int count = 0;
    std::string line;
    for (;;) {
        const int rc = readHeadLine(*stream, line, timeout, kMaxHeadLine);
        if (rc != 1)
            return false;
        used += line.size() + 2;
        if (used > kMaxHeadSize)
            return false;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            // a folded line continues the previous one
            if (pending.size() + line.size() > kMaxHeadLine)
                return false;
            pending += line;
            continue;
        }
        if (!pending.empty()) {
            // A line without a colon is ignored, and a repeated name keeps its last value. Names
            // are stored in lower case, which all lookups rely on.
            const size_t colon = pending.find(':');
            if (colon != std::string::npos)
                headers[toLower(pending.substr(0, colon))] = trim(pending.substr(colon + 1));
        }
        // Tested after the pending header has been stored, or the last header of the head would be
        // lost.
        if (line.empty())
            return true;
        // Folded lines are not counted here, but they do count towards the size of the head.
        if (++count > kMaxHeaderCount)
            return false;
        pending = line;
    }
}

bool HttpProto::setFraming(int kind, int status)
{
    // The index operator adds an empty entry for a missing name, so missing and empty mean the
    // same in these tests.
    const std::string length = headers["content-length"];
    const std::string coding = headers["transfer-encoding"];
    const std::string connection = toLower(headers["connection"]);
    const std::string& version = headers["http-version"];
    // HTTP/1.0 closes unless keep-alive is asked for; a later version stays open unless close is
    // asked for.
    if (connection.find("close") != std::string::npos ||
        (version == "HTTP/1.0" && connection.find("keep-alive") == std::string::npos))
        closeAfterBody = true;

    // These responses have no body whatever their headers say: the length in an answer to HEAD
    // describes a body that is not sent.
    if (kind == kResponse && ((status >= 100 && status < 200) || status == 204 || status == 304 ||
                              (role == 1 && lastMethod == kHead))) {
        remaining = 0;
    } else if (!coding.empty()) {
        // with both framings present chunked wins, and the connection is not trusted further
        if (!length.empty())
            closeAfterBody = true;
        // Chunked framing has to be the last coding to mark the end. Otherwise a response can
        // still end with the close, but a request cannot, as its sender waits for an answer on the
        // same connection.
        if (lastCoding(coding) == "chunked") {
            remaining = -1;
        } else if (kind == kResponse) {
            remaining = -2;
            closeAfterBody = true;
        } else {
            return false;
        }
    } else if (!length.empty()) {
        // A length that is not plain digits or exceeds 32 bits makes the head invalid, since the
        // start of the next message would be unknown.
        if (!parseDecimal(trim(length), remaining))
            return false;
    } else if (kind == kResponse) {
        // a response without framing ends where the peer closes
        remaining = -2;
        closeAfterBody = true;
    } else {
        remaining = 0;
    }
    // readBody returns at once when nothing remains, so the end of an empty body is handled here.
    // On the client side this may delete the stream before readMessage returns.
    if (remaining == 0)
        endOfBody();
    return true;
}

int HttpProto::readRequest(int& method, std::string& target)
{
    bool ok = false;
    const int status = readMessage(method, target, ok);
    if (method == kResponse)
        return 400;
    // Set after a failed read too, so that finish() treats the error answer as coming from the
    // serving side.
    role = 0;
    return status;
}

int HttpProto::readResponse(bool& ok)
{
    int kind = kNone;
    std::string target;
    // Noted beforehand, because reading the head may itself drop the stream. Without a stream the
    // 410 from readMessage is passed on instead of 400.
    const bool open = stream != nullptr;
    const int status = readMessage(kind, target, ok);
    return kind == kResponse || !open ? status : 400;
}

// A client can close as soon as the answer is complete. A server still has to write its own
// answer, so there finish() does the closing.
void HttpProto::endOfBody()
{
    remaining = 0;
    chunkLeft = 0;
    if (role == 1 && closeAfterBody && stream)
        drop();
}

// Returns the number of bytes delivered, 0 at the end of the body and -1 on a failure, after which
// the stream is gone.
int HttpProto::readBody(void* buffer, int maximum)
{
    if (!stream || remaining == 0 || maximum <= 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    if (remaining > 0) {
        // The read is asked for exactly this many bytes, so a peer that closes early causes a
        // failure, not a short body.
        const int n = std::min(maximum, remaining);
        if (stream->read(out, n, timeout, timeout) != 1) {
            drop();
            return -1;
        }
        remaining -= n;
        if (remaining == 0)
            endOfBody();
        return n;
    }
    if (remaining == -1)
        return readChunked(out, maximum);

    // until the peer closes: what arrives without waiting again, at least one byte
    int n = 0;
    // The first byte may wait for the timeout; after that the loop goes on only while data is
    // ready, so the caller gets what has arrived without waiting for a full buffer.
    while (n < maximum) {
        if (n > 0 && !stream->readable(0))
            break;
        const int rc = stream->read(out + n, 1, timeout, timeout);
        // Here the peer's close is the regular end of the body, and the bytes gathered so far are
        // still delivered.
        if (rc == 0) {
            endOfBody();
            return n;
        }
        if (rc != 1) {
            drop();
            return -1;
        }
        ++n;
    }
    return n;
}

// Fills the buffer across chunk borders and keeps the rest of a chunk for the next call. With room
// for 4 bytes and a chunk of 6, the first call returns 4 and leaves chunkLeft at 2.
int HttpProto::readChunked(char* out, int maximum)
{
    int n = 0;
    std::string line;
    while (n < maximum) {
        if (chunkLeft > 0) {
            const int take = std::min(chunkLeft, maximum - n);
            if (stream->read(out + n, take, timeout, timeout) != 1) {
                drop();
                return -1;
            }
            n += take;
            chunkLeft -= take;
            // the chunk's data ends with an empty line, nothing else
            if (chunkLeft == 0 &&
                (readHeadLine(*stream, line, timeout, kMaxChunkLine) != 1 || !line.empty())) {
                drop();
                return -1;
            }
            continue;
        }
        int size = 0;
        if (readHeadLine(*stream, line, timeout, kMaxChunkLine) != 1 || !parseChunkSize(line, size)) {
            drop();
            return -1;
        }
        // The last chunk is followed by trailer lines, which must be consumed before the
        // connection can carry another message. Bytes gathered earlier are returned now, and the
        // next call returns 0.
        if (size == 0) {
            if (!readTrailer()) {
                drop();
                return -1;
            }
            endOfBody();
            return n;
        }
        chunkLeft = size;
    }
    return n;
}

// Trailer fields are read and thrown away, under the same limits on count and size as a head.
bool HttpProto::readTrailer()
{
    std::string line;
    size_t used = 0;
    for (int count = 0; count <= kMaxHeaderCount; ++count) {
        if (readHeadLine(*stream, line, timeout, kMaxHeadLine) != 1)
            return false;
        used += line.size() + 2;
        if (used > kMaxHeadSize)
            return false;
        if (line.empty())
            return true;
    }
    return false;
}

namespace {

// Serves both the string and the byte vector. On a failure the result is emptied, so a caller
// never gets half a body.
template <typename Out> int readWholeBody(HttpProto& proto, Out& body)
{
    body.clear();
    char piece[4096];
    for (;;) {
        const int n = proto.readBody(piece, static_cast<int>(sizeof piece));
        if (n < 0) {
            body.clear();
            return -1;
        }
        if (n == 0)
            return static_cast<int>(body.size());
        // The size is returned as an int, so a body beyond that range counts as a failure.
        if (body.size() + static_cast<size_t>(n) > static_cast<size_t>(INT32_MAX)) {
            body.clear();
            return -1;
        }
        body.insert(body.end(), piece, piece + n);
    }
}

} // namespace

int HttpProto::readBody(std::string& body)
{
    const int n = readWholeBody(*this, body);
    // an answer too large to count cannot leave the stream at a message boundary
    if (n < 0 && stream)
        drop();
    return n;
}

int HttpProto::readBody(std::vector<unsigned char>& body)
{
    const int n = readWholeBody(*this, body);
    if (n < 0 && stream)
        drop();
    return n;
}

// The stream must exist; the callers test that before their first line.
bool HttpProto::writeLine(const std::string& line)
{
    return stream->write(line, timeout) == 1;
}

// Checks all its input before the first write, so a refused request sends nothing. A negative
// length announces a chunked body.
bool HttpProto::writeRequest(int method, const std::string& url, int length, const std::string& contentType,
                             bool keepAlive, const std::map<std::string, std::string>& extra)
{
    if (!stream)
        return false;
    std::string scheme, host, path;
    uint16_t port = 0;
    splitURL(url, scheme, host, port, path);
    if (method < kFirstMethod || method > kLastMethod)
        return false;
    // a fragment stays with the caller; nothing from the caller may break a line
    path = path.substr(0, path.find('#'));
    if (!isVisible(path) || !isHost(host) || !isScheme(scheme) || !isFieldValue(contentType) ||
        !validHeaders(extra))
        return false;
    const std::string portPart = port ? ":" + std::to_string(port) : std::string();

    std::string hostLine = host + portPart;
    const std::string* authorization = nullptr;
    // The caller's own host header replaces the one made from the URL, and an authorization header
    // is moved to its fixed place; both are left out of the loop further down.
    for (const auto& h : extra) {
        const std::string name = toLower(h.first);
        if (name == "host")
            hostLine = h.second;
        else if (name == "authorization")
            authorization = &h.second;
    }

    std::vector<std::string> lines;
    // Only a proxy needs scheme and host in the request line; they come from the URL even when the
    // host header was replaced.
    const std::string target = viaProxy ? scheme + "://" + host + portPart + path : path;
    lines.push_back(std::string(kMethodWords[method - kFirstMethod]) + " " + target + " HTTP/1.1\r\n");
    lines.push_back("Host: " + hostLine + "\r\n");
    if (length < 0)
        lines.push_back("Transfer-Encoding: chunked\r\n");
    else
        lines.push_back("Content-Length: " + std::to_string(length) + "\r\n");
    if (!contentType.empty())
        lines.push_back("Content-Type: " + contentType + "\r\n");
    if (authorization)
        lines.push_back("Authorization: " + *authorization + "\r\n");
    if (!credentials.empty())
        lines.push_back("Authorization: Basic " + credentials + "\r\n");
    lines.push_back(keepAlive ? "Connection: Keep-Alive\r\n" : "Connection: close\r\n");
    for (const auto& h : extra) {
        // Headers that describe the body come from the parameters alone, so the caller's versions
        // cannot contradict the framing in use.
        const std::string name = toLower(h.first);
        if (name != "content-length" && name != "content-type" && name != "content-encoding" &&
            name != "transfer-encoding" && name != "authorization" && name != "host")
            lines.push_back(h.first + ": " + h.second + "\r\n");
    }
    lines.push_back("\r\n");

    // writeBody and finish() hold the body to the length announced here.
    remaining = length < 0 ? -1 : length;
    chunkLeft = 0;
    // setFraming needs the method later, since an answer to HEAD has no body.
    lastMethod = method;
    // A write that fails leaves the stream in place with part of the head sent, so the caller has
    // to give the connection up.
    for (const std::string& line : lines)
        if (!writeLine(line))
            return false;
    role = 1;
    return true;
}

bool HttpProto::writeResponse(int status, int length, const std::string& contentType, bool keepAlive,
                              const std::map<std::string, std::string>& extra)
{
    if (!stream)
        return false;
    if (status < 100 || status > 999 || !isFieldValue(contentType) || !validHeaders(extra))
        return false;
    remaining = length < 0 ? -1 : length;
    chunkLeft = 0;
    // answer in the request's version when it named one we speak
    const std::string& asked = headers["http-version"];
    const std::string version = asked == "HTTP/1.0" ? asked : std::string("HTTP/1.1");

    std::vector<std::string> lines;
    lines.push_back(version + " " + std::to_string(status) + " " + statusText(status) + "\r\n");
    // An upgrade header is written right after the status line and skipped in the second loop, so
    // that it does not appear twice.
    auto isUpgrade = [](const std::pair<const std::string, std::string>& h) {
        return toLower(h.first) == "connection" && toLower(h.second) == "upgrade";
    };
    for (const auto& h : extra)
        if (isUpgrade(h))
            lines.push_back(h.first + ": " + h.second + "\r\n");
    // With length 0 and no content type neither framing header is written.
    if (length < 0)
        lines.push_back("Transfer-Encoding: chunked\r\n");
    else if (length > 0 || !contentType.empty())
        lines.push_back("Content-Length: " + std::to_string(length) + "\r\n");
    if (!contentType.empty())
        lines.push_back("Content-Type: " + contentType + "\r\n");
    lines.push_back(keepAlive ? "Connection: Keep-Alive\r\n" : "Connection: close\r\n");
    for (const auto& h : extra) {
        const std::string name = toLower(h.first);
        if (!isUpgrade(h) && name != "content-length" && name != "content-type" &&
            name != "content-encoding" && name != "transfer-encoding")
            lines.push_back(h.first + ": " + h.second + "\r\n");
    }
    lines.push_back("\r\n");
    for (const std::string& line : lines)
        if (!writeLine(line))
            return false;
    return true;
}

bool HttpProto::writeBody(const void* data, int count)
{
    if (!stream || count < 0)
        return false;
    // Must come before the chunked branch, where a chunk of size 0 would end the body.
    if (count == 0)
        return true;
    if (remaining < 0) {
        // Room for eight hex digits, the line ending and the NUL. A block of 26 bytes is announced
        // as "1a".
        char size[16];
        std::snprintf(size, sizeof size, "%x\r\n", static_cast<unsigned>(count));
        if (stream->write(size, static_cast<int>(std::strlen(size)), timeout) != 1 ||
            stream->write(data, count, timeout) != 1 || stream->write("\r\n", 2, timeout) != 1) {
            drop();
            return false;
        }
        return true;
    }
    // More bytes than announced would be read by the peer as the start of another message, so
    // nothing of the block is sent and the connection ends.
    if (count > remaining || stream->write(data, count, timeout) != 1) {
        drop();
        return false;
    }
    remaining -= count;
    return true;
}

// Empty data succeeds even without a stream; finish() then reports the missing stream.
bool HttpProto::writeBody(const std::string& data)
{
    return data.empty() || writeBody(data.data(), static_cast<int>(data.size()));
}

bool HttpProto::writeBody(const std::vector<unsigned char>& data)
{
    return data.empty() || writeBody(data.data(), static_cast<int>(data.size()));
}

// Must follow each written message: it ends a chunked body with a zero chunk and an empty trailer,
// and confirms that a counted body is complete.
bool HttpProto::finish()
{
    if (!stream)
        return false;
    if (remaining < 0) {
        if (stream->write("0\r\n\r\n", 5, timeout) != 1) {
            drop();
            return false;
        }
    } else if (remaining > 0) {
        // the body is shorter than its head announced: the message cannot be completed
        drop();
        return false;
    }
    remaining = 0;
    // Only the serving side closes here; a client still has to read the answer to the request it
    // has just finished.
    if (role == 0 && closeAfterBody)
        drop();
    return true;
}

// Sends one request and reads its answer. 410 stands for a request that could not be sent or a 200
// whose body failed, and 400 for anything that is not a response.
int HttpProto::exchange(int method, const std::string& url, const std::string& body,
                        const std::string& contentType, std::string& responseBody,
                        std::string& responseContentType, bool keepAlive)
{
    responseBody.clear();
    responseContentType.clear();
    if (!writeRequest(method, url, static_cast<int>(body.size()), contentType, keepAlive, {}) ||
        !writeBody(body) || !finish())
        return 410;
    int kind = kNone;
    std::string target;
    bool ok = false;
    int status = readMessage(kind, target, ok);
    if (kind != kResponse)
        return 400;
    // Error answers with a usable stream have their body read too, which also brings the stream to
    // the start of the next message.
    if ((status >= 200 && status <= 299) || ok) {
        if (readBody(responseBody) < 0) {
            if (status == 200)
                status = 410;
        } else {
            responseContentType = headers["content-type"];
        }
    }
    return status;
}

bool HttpProto::sendFile(int status, const std::string& path, const std::string& contentType, bool keepAlive,
                         const std::map<std::string, std::string>& extra)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    struct stat info {};
    // only a regular file is served: a folder opens but cannot be read
    if (file && (::fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    // A file that cannot be served is answered with an empty 404, and the result then tells
    // whether that answer was sent.
    if (!file)
        return writeResponse(404, 0, "text/plain", true, {}) && finish();
    // The body goes out in chunks, so the length need not be known and a file that changes while
    // it is read does not break the framing.
    if (!writeResponse(status, -1, contentType, keepAlive, extra)) {
        std::fclose(file);
        return false;
    }
    char block[4096];
    bool written = true;
    size_t got = 0;
    // A short block marks the end. A file of exactly 4096 bytes takes a second round with 0 bytes,
    // which writeBody accepts without sending anything.
    do {
        got = std::fread(block, 1, sizeof block, file);
        written = writeBody(block, static_cast<int>(got));
    } while (written && got == sizeof block);
    // Asked before the file is closed, because a short read alone does not tell an error from the
    // end of the file.
    const bool readFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (!written)
        return false;
    if (readFailed) {
        // a file that fails half-way must not look complete to the peer
        drop();
        return false;
    }
    return finish();
}

bool HttpProto::isClosed()
{
    if (!stream)
        return true;
    // a look at the socket that leaves any byte that arrived in the buffer
    const int rc = stream->fill(0);
    // 0 means that the peer has closed and -2 an error. -1 means that nothing has arrived yet, so
    // the connection counts as open.
    return rc == 0 || rc == -2;
}

// The last message must be read to its end and the peer must be silent. A byte waiting on an idle
// connection belongs to no request and would be taken for the next answer.
bool HttpProto::isReusable()
{
    return stream && remaining == 0 && !closeAfterBody && stream->fill(0) == -1;
}

void HttpProto::setBasicAuth(const std::string& user, const std::string& password)
{
    const std::string plain = user + ":" + password;
    // Base64 turns 3 bytes into 4 characters; the 8 extra cover a last incomplete group. For 4
    // bytes that makes 12, where 8 are needed.
    std::vector<char> out(plain.size() / 3 * 4 + 8);
    const int n =
        base64Encode(plain.data(), static_cast<int>(plain.size()), out.data(), static_cast<int>(out.size()));
    // A failed encoding leaves the credentials empty, and writeRequest then sends no header for
    // them.
    credentials.assign(out.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

// Both results stay empty unless the last head read holds a Basic header that decodes to text with
// a colon.
void HttpProto::getBasicAuth(std::string& user, std::string& password) const
{
    user.clear();
    password.clear();
    const auto found = headers.find("authorization");
    if (found == headers.end())
        return;
    std::vector<std::string> words;
    splitWords(words, found->second);
    if (words.size() < 2 || toLower(words[0]) != "basic")
        return;
    // Four characters give at most 3 bytes, and the extra 4 make up for the division rounding
    // down.
    std::vector<char> plain(words[1].size() / 4 * 3 + 4);
    const int n = base64Decode(words[1].data(), static_cast<int>(words[1].size()), plain.data(),
                               static_cast<int>(plain.size()));
    if (n < 1)
        return;
    const std::string text(plain.data(), static_cast<size_t>(n));
    // The first colon separates the two, so a password may contain colons but a user name may not:
    // "a:b:c" is user "a" with password "b:c".
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return;
    user = text.substr(0, colon);
    password = text.substr(colon + 1);
}

} // namespace qorhtml
