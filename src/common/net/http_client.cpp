/*
 * Sends GET and POST requests over a single kept connection and follows 301 answers. A call to get
 * or post fixes the deadline, then loops over hops: connect() keeps or dials the connection,
 * HttpProto writes the request and reads the head, and a 301 sets a new target through resolveURL
 * while any other answer has its body collected. The HttpProto object owns the NetIOTCP stream, so
 * the raw stream pointer is valid only as long as that object still has it. drop() therefore
 * clears the whole connection state together, and error paths that leave unread or broken data on
 * the stream go through it.
 */
#include "common/net/http_client.h"

#include "common/base/string_helpers.h"
#include "common/net/http_proto.h"
#include "common/net/net_io_tcp.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace qorhtml {

namespace {

// The proxy named by http_proxy, read once per process.
const std::string& httpProxySetting()
{
    // Initialised on first use and then fixed, so a later change of the environment does not reach
    // clients built afterwards.
    static const std::string setting = [] {
        std::string value;
        getEnv("http_proxy", value);
        return value;
    }();
    return setting;
}

struct UrlParts {
    bool hasScheme = false;
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
};

UrlParts parseURL(const std::string& text)
{
    UrlParts p;
    const std::string s = text.substr(0, text.find('#'));
    size_t i = 0;
    const size_t colon = s.find(':');
    // A colon ends a scheme only if a letter starts the text and scheme characters alone stand
    // before it; "a/b:c" stays a path because of its slash.
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(s[0]))) {
        bool scheme = true;
        for (size_t k = 0; k < colon; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            scheme = scheme && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
        }
        if (scheme) {
            p.hasScheme = true;
            p.scheme = toLower(s.substr(0, colon));
            i = colon + 1;
        }
    }
    if (s.compare(i, 2, "//") == 0) {
        p.hasAuthority = true;
        const size_t end = s.find_first_of("/?", i + 2);
        p.authority = s.substr(i + 2, end == std::string::npos ? std::string::npos : end - i - 2);
        i = end == std::string::npos ? s.size() : end;
    }
    const size_t q = s.find('?', i);
    p.path = s.substr(i, q == std::string::npos ? std::string::npos : q - i);
    if (q != std::string::npos) {
        p.hasQuery = true;
        p.query = s.substr(q + 1);
    }
    return p;
}

// RFC 3986, section 5.2.4.
std::string removeDotSegments(std::string in)
{
    // Finished segments move from the front of the input to the output. "/a/b/../c" first yields
    // "/a/b", then "/../" removes "/b", and the result is "/a/c".
    std::string out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0) {
            in.erase(0, 3);
        } else if (in.compare(0, 2, "./") == 0) {
            in.erase(0, 2);
        } else if (in.compare(0, 3, "/./") == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            // The segment added last goes together with its slash. With nothing left to remove the
            // output stays empty, so surplus ".." segments stop at the root.
            const size_t last = out.rfind('/');
            out.erase(last == std::string::npos ? 0 : last);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // The search starts at 1 so that a leading slash belongs to its segment. At least one
            // character is taken each time, which makes the loop end.
            const size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string composeURL(const UrlParts& p)
{
    std::string out;
    if (p.hasScheme)
        out += p.scheme + ":";
    if (p.hasAuthority)
        out += "//" + p.authority;
    out += p.path;
    if (p.hasQuery)
        out += "?" + p.query;
    return out;
}

// The URL with its scheme written out, as a base for relative locations.
std::string absoluteURL(const std::string& url)
{
    std::string scheme, host, path;
    uint16_t port = 0;
    HttpProto::splitURL(url, scheme, host, port, path);
    return scheme + "://" + host + (port ? ":" + std::to_string(port) : std::string()) + path;
}

// Host (case-insensitive) and effective port: what decides whether credentials may go along.
std::string originOf(const std::string& url)
{
    std::string scheme, host, path;
    uint16_t port = 0;
    HttpProto::splitURL(url, scheme, host, port, path);
    return toLower(scheme) + "://" + toLower(host) + ":" + std::to_string(port ? port : 80);
}

// The text between the scheme and the path names a port that splitURL could not read.
bool hasBadPort(const std::string& url, uint16_t port)
{
    // splitURL leaves the port at 0 both when none is given and when it cannot be read, so the
    // text itself is looked at: "h:99999" is bad, "h" and "h:" are not.
    const size_t mark = url.find("://");
    const size_t start = mark == std::string::npos ? 0 : mark + 3;
    const std::string authority = url.substr(start, url.find('/', start) - start);
    const size_t colon = authority.find(':');
    return colon != std::string::npos && colon + 1 < authority.size() && port == 0;
}

// A connected TCP socket to host and port within the timeout, or -1.
int dial(const std::string& host, uint16_t port, int timeout)
{
    // Both address families are asked for, and the port is passed as a number, so no service name
    // is looked up.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return -1;
    int result = -1;
    // Addresses are tried in the order of the list until one connects; a socket that fails is
    // closed before the next one is opened.
    for (addrinfo* a = found; a && result < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // connect without blocking, so the wait for the peer has a limit
        const int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        bool connected = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        // In both cases the kernel goes on connecting in the background, so the code waits for the
        // socket instead of calling connect again.
        if (!connected && (errno == EINPROGRESS || errno == EINTR)) {
            int occurred = 0;
            int rc;
            do {
                rc = waitSocket(fd, kSocketWritable, timeout, &occurred);
            } while (rc < 0 && errno == EINTR);
            // A socket also becomes writable when its connection attempt fails; the pending socket
            // error tells the two apart.
            int error = 0;
            socklen_t size = sizeof error;
            connected = rc == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        // The former flags come back before the descriptor is handed out, so the non-blocking mode
        // is confined to the connection attempt.
        if (connected) {
            ::fcntl(fd, F_SETFL, flags);
            result = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return result;
}

} // namespace

std::string resolveURL(const std::string& base, const std::string& reference)
{
    const UrlParts b = parseURL(base);
    const UrlParts r = parseURL(reference);
    UrlParts t;
    if (r.hasScheme) {
        // A reference with its own scheme is complete; nothing of the base is used, even when the
        // schemes are equal.
        t = r;
        t.path = removeDotSegments(r.path);
    } else {
        t.hasScheme = b.hasScheme;
        t.scheme = b.scheme;
        if (r.hasAuthority) {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = removeDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        } else {
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
            if (r.path.empty()) {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            } else {
                if (r.path[0] == '/') {
                    t.path = removeDotSegments(r.path);
                } else if (b.hasAuthority && b.path.empty()) {
                    t.path = removeDotSegments("/" + r.path);
                } else {
                    // The base's last segment is replaced, so what counts as its folder ends with
                    // the last slash.
                    const size_t slash = b.path.rfind('/');
                    const std::string dir =
                        slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1);
                    t.path = removeDotSegments(dir + r.path);
                }
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
        }
    }
    return composeURL(t);
}

// An empty proxy setting means that connections go straight to the host of the URL.
HttpClient::HttpClient() : proxy(httpProxySetting()) {}

// Defined here because destroying the HttpProto pointer needs the complete type, which the header
// only declares.
HttpClient::~HttpClient() = default;

// Destroying the message object deletes the stream as well, so the raw pointer is cleared with it.
// Status and location stay, so a caller can still read them after a failure.
void HttpClient::drop()
{
    proto.reset();
    stream = nullptr;
    host.clear();
    connected = 0;
    port = 0;
}

// The value is kept for connections opened later and passed on to one that is open now.
void HttpClient::setTimeout(int milliseconds)
{
    timeout = milliseconds;
    if (proto)
        proto->setTimeout(milliseconds);
}

// The scheme test is case-sensitive, as splitURL keeps the spelling of the URL. A refused URL also
// closes the connection that was open.
int HttpClient::connect(const std::string& url)
{
    std::string scheme, urlHost, path;
    uint16_t urlPort = 0;
    HttpProto::splitURL(url, scheme, urlHost, urlPort, path);
    if (scheme != "http" || urlHost.empty() || hasBadPort(url, urlPort)) {
        drop();
        return kBadURL;
    }
    // an idle connection is reused only when nothing unexpected is waiting on it
    reused = connected && urlHost == host && urlPort == port && proto->isReusable();
    if (reused) {
        stream->setDeadline(deadline); // a reusable connection still has its stream
        return kOk;
    }
    // The old connection goes before the new one is dialled, so a failed dial leaves the client
    // plainly disconnected.
    drop();
    const int fd = dial(urlHost, urlPort ? urlPort : 80, boundedTimeout());
    if (fd < 0)
        return kNoConnection;
    // The request head is handed to the stream line by line; TCP_NODELAY keeps small segments from
    // waiting for the peer's acknowledgement.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    // The message object takes ownership of the stream; the pointer is kept beside it for setting
    // the deadline.
    stream = new NetIOTCP(fd);
    stream->setDeadline(deadline);
    proto = std::make_unique<HttpProto>(stream);
    proto->setTimeout(timeout);
    connected = 1;
    // Kept as the URL spelt them: a request to "h:80" does not reuse a connection opened for "h",
    // nor does one to "H".
    host = urlHost;
    port = urlPort;
    if (!user.empty() || !password.empty())
        proto->setBasicAuth(user, password);
    return kOk;
}

// The null request body marks a request that may be sent a second time on a stale connection.
int HttpClient::get(std::string& body, std::string& contentType, const std::string& url,
                    const std::map<std::string, std::string>& headers)
{
    return request(HttpProto::kGet, body, contentType, url, nullptr, std::string(), headers);
}

// The body is passed as a pointer even when it is empty, so an empty post still sends its content
// type and is not repeated automatically.
int HttpClient::post(std::string& body, std::string& contentType, const std::string& url,
                     const std::string& requestBody, const std::string& requestContentType,
                     const std::map<std::string, std::string>& headers)
{
    return request(HttpProto::kPost, body, contentType, url, &requestBody, requestContentType, headers);
}

// With a timeout of 30000 and 5000 ms left the wait is 5000. A negative timeout sets no limit of
// its own, so what is left applies; past the deadline the wait is 0.
int HttpClient::boundedTimeout() const
{
    if (deadline == 0)
        return timeout;
    const int64_t left = deadline - NetIOTCP::nowMs();
    if (left <= 0)
        return 0;
    return timeout < 0 || left < timeout ? static_cast<int>(left) : timeout;
}

int HttpClient::readFinalHead(bool& ok, int& kind)
{
    std::string target;
    int result = proto->readMessage(kind, target, ok);
    // interim answers (100 Continue and the like) precede the final one
    for (int interim = 0;
         ok && kind == HttpProto::kResponse && result >= 100 && result < 200 && result != 101; ++interim) {
        // A server that sends nothing but interim answers is given up here, and the cleared flag
        // makes the caller treat it as a bad response.
        if (interim == HttpProto::kMaxHeaderCount) {
            ok = false;
            break;
        }
        result = proto->readMessage(kind, target, ok);
    }
    return result;
}

int HttpClient::request(int method, std::string& body, std::string& contentType, const std::string& url,
                        const std::string* requestBody, const std::string& requestContentType,
                        const std::map<std::string, std::string>& headers)
{
    body.clear();
    contentType.clear();
    // Changed only on failures and unsuccessful answers, so a success such as 204 is still
    // reported as 200.
    status = 200;
    location.clear();
    // the whole request, every hop and every wait, ends by the deadline
    deadline = totalTimeout > 0 ? NetIOTCP::nowMs() + totalTimeout : 0;
    // Runs on every return below. Without it a kept connection would carry an expired deadline
    // into its idle time.
    struct EndDeadline {
        HttpClient& client;
        ~EndDeadline()
        {
            client.deadline = 0;
            // the message object deletes its stream when the connection fails
            if (client.proto && client.proto->hasStream())
                client.stream->setDeadline(0);
        }
    } endDeadline{*this};
    const std::map<std::string, std::string> none;
    // Compared with the URL the caller gave, not with the previous hop, so a chain that comes back
    // to this origin gets the credentials again.
    const std::string origin = originOf(url);
    std::string target = url;
    // a GET on a kept connection that the server closed meanwhile is sent once more; every
    // hop of a redirect chain may meet such a connection (a proxy that closes after each
    // answer without saying so), so the allowance is per hop, not per call
    bool retried = false;
    for (int hop = 0;; ++hop) {
        std::string scheme, targetHost, path;
        uint16_t targetPort = 0;
        HttpProto::splitURL(target, scheme, targetHost, targetPort, path);
        // With a proxy, connect() sees the proxy's URL instead of the target's, so the target's
        // scheme has to be checked here.
        if (!proxy.empty() && scheme != "http") {
            drop();
            return kBadURL;
        }
        const int connectResult = connect(proxy.empty() ? target : proxy);
        if (connectResult != kOk)
            return connectResult;

        // a proxy needs the absolute form to know where the request goes
        proto->viaProxy = absoluteForm || !proxy.empty();
        // credentials and the caller's headers stay with the host the caller named
        const bool sameOrigin = originOf(target) == origin;
        // A kept connection may still hold credentials from an earlier request or hop, so they are
        // set or cleared each time.
        if (sameOrigin && (!user.empty() || !password.empty()))
            proto->setBasicAuth(user, password);
        else
            proto->clearBasicAuth();
        const int length = requestBody ? static_cast<int>(requestBody->size()) : 0;
        if (!proto->writeRequest(method, target, length, requestBody ? requestContentType : std::string(),
                                 true, sameOrigin ? headers : none) ||
            (requestBody && !proto->writeBody(*requestBody)) || !proto->finish()) {
            const bool again = reused && !requestBody && !retried;
            drop();
            if (again) {
                retried = true;
                // Cancels the loop's increment, so the repeated request does not count as a
                // redirect.
                --hop;
                continue;
            }
            return kNotSent;
        }

        bool ok = false;
        int kind = HttpProto::kNone;
        const int answer = readFinalHead(ok, kind);
        if (!ok || kind != HttpProto::kResponse) {
            // The kind is still kNone when the last read recognised no status line. Once an answer
            // has begun, the request is not repeated.
            const bool again = reused && !requestBody && !retried && kind == HttpProto::kNone;
            status = answer;
            drop();
            if (again) {
                retried = true;
                status = 200;
                --hop;
                continue;
            }
            return kBadResponse;
        }
        // A reference into the message object, which drop() destroys; values needed later are
        // copied out first.
        const std::map<std::string, std::string>& fields = proto->getHeaders();

        // Other 3xx answers are returned to the caller as kStatus. A followed post is posted
        // again, with the same method and body.
        if (answer == 301) {
            const auto found = fields.find("location");
            const std::string next = found == fields.end() ? std::string() : found->second;
            // the body of a redirect is skipped, up to the body limit
            char piece[4096];
            int skipped = 0;
            int n;
            while ((n = proto->readBody(piece, sizeof piece)) > 0 && skipped <= kMaxBody)
                skipped += n;
            // Bytes left unread would be taken for the head of the next answer, so the connection
            // is kept only if the body was read to its end.
            if (n != 0)
                drop();
            // Hops 0 to 9 may each follow a redirect; a 301 at hop 10 is returned as the final
            // status.
            if (hop == kMaxRedirects) {
                status = answer;
                return kStatus;
            }
            // A missing location resolves to the target itself, and the redirect limit then ends
            // the repetition.
            target = resolveURL(absoluteURL(target), next);
            location = target;
            retried = false;
            continue;
        }

        const bool success = answer >= 200 && answer <= 299;
        if (!success)
            status = answer;
        // the answer's headers stay readable; its unread body makes the connection unfit for
        // reuse, so the next request opens a new one
        if (!success && requestBody)
            return kStatus;
        // A failed GET comes this way too, so its error page and content type reach the caller
        // along with kStatus.
        const auto type = fields.find("content-type");
        if (type != fields.end())
            contentType = type->second;
        char piece[4096];
        for (;;) {
            const int n = proto->readBody(piece, sizeof piece);
            if (n == 0)
                break;
            if (n < 0) {
                drop();
                return kBadResponse;
            }
            // Checked before appending, so the body never grows past the limit; exactly 1048576
            // bytes are accepted. What arrived earlier stays in the body.
            if (body.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxBody)) {
                drop();
                return kTooLarge;
            }
            body.append(piece, static_cast<size_t>(n));
        }
        return success ? kOk : kStatus;
    }
}

} // namespace qorhtml
