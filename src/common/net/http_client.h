#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qorhtml {

class HttpProto;
class NetIOTCP;

// The reference resolved against an absolute base URL (RFC 3986, section 5.2); a fragment
// is dropped from the result.
std::string resolveURL(const std::string& base, const std::string& reference);

// Plain HTTP/1.1 fetches and posts for dialog scripts: at most one open connection, reused
// while requests go to the same host and port, the proxy named by http_proxy, 301 redirects
// followed up to a limit, response bodies capped at 1048576 bytes.
class HttpClient {
public:
    // Result codes of connect, get and post.
    static constexpr int kOk = 0;
    static constexpr int kBadURL = 1;
    static constexpr int kNoConnection = 2;
    static constexpr int kNotSent = 3;
    static constexpr int kStatus = 4; // the final status is outside 200-299: see getStatus
    static constexpr int kTooLarge = 5;
    static constexpr int kBadResponse = 6; // no complete response: time-out, close, malformed head or body

    static constexpr int kMaxBody = 1048576;
    static constexpr int kMaxRedirects = 10;

    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    virtual ~HttpClient();

    // Opens (or keeps) the connection for a URL: 0, 1 or 2.
    int connect(const std::string& url);
    // Fetches a URL; body and content type of the final response.
    int get(std::string& body, std::string& contentType, const std::string& url,
            const std::map<std::string, std::string>& headers);
    // Posts a body to a URL; body and content type of a final 2xx response.
    int post(std::string& body, std::string& contentType, const std::string& url,
             const std::string& requestBody, const std::string& requestContentType,
             const std::map<std::string, std::string>& headers);

    // Milliseconds allowed for connecting and for every read and write.
    void setTimeout(int milliseconds);
    // Milliseconds one get or post may take in all, redirects included, however slowly the
    // server keeps sending (0, the default: no limit beyond the one of each wait).
    void setTotalTimeout(int milliseconds) { totalTimeout = milliseconds > 0 ? milliseconds : 0; }
    int getStatus() const { return status; }
    const std::string& getLocation() const { return location; }
    // The open connection's message object (headers of the last response), or null.
    HttpProto* getProto() const { return proto.get(); }
    bool isConnected() const { return connected != 0; }
    const std::string& getProxy() const { return proxy; }

    // Credentials for Basic authorization, sent only to the host of the URL asked for.
    std::string user;
    std::string password;

private:
    int request(int method, std::string& body, std::string& contentType, const std::string& url,
                const std::string* requestBody, const std::string& requestContentType,
                const std::map<std::string, std::string>& headers);
    int readFinalHead(bool& ok, int& kind);
    void drop();
    // The wait allowed now: the timeout, shortened to what is left of the request's time.
    int boundedTimeout() const;

    std::string proxy;
    int connected = 0;
    std::string host;
    uint16_t port = 0;
    std::unique_ptr<HttpProto> proto;
    int status = 200;
    std::string location;
    bool absoluteForm = false;
    int timeout = 30000;
    int totalTimeout = 0;
    int64_t deadline = 0;       // steady-clock ms at which the request in progress ends; 0 none
    NetIOTCP* stream = nullptr; // the open connection's stream, owned by proto
    bool reused = false;        // the last connect kept the open connection
};

} // namespace qorhtml
