#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qorhtml {

class NetIO;

// HTTP/1.x messages over one stream: request and response heads, bodies framed by
// Content-Length or chunked, Basic authentication and the Connection header. One object
// serves one connection; it keeps the headers of the last message read and how much of
// the body in progress remains.
class HttpProto {
public:
    // Message kinds of readMessage and method codes of writeRequest.
    static constexpr int kNone = 0;
    static constexpr int kResponse = 1;
    static constexpr int kOptions = 2;
    static constexpr int kGet = 3;
    static constexpr int kHead = 4;
    static constexpr int kPost = 5;
    static constexpr int kPut = 6;
    static constexpr int kDelete = 7;
    static constexpr int kTrace = 8;
    static constexpr int kConnect = 9;

    // Limits on a head read from the peer; a head past one of them is refused whole.
    static constexpr size_t kMaxHeadLine = 8192;
    static constexpr size_t kMaxHeadSize = 65536;
    static constexpr int kMaxHeaderCount = 100;

    // Takes ownership of the stream.
    explicit HttpProto(NetIO* stream);
    HttpProto(const HttpProto&) = delete;
    HttpProto& operator=(const HttpProto&) = delete;

    // Splits a URL into scheme ("http" when none), host, port (0 when none or not a
    // number) and path ("/" when none). Always true.
    static bool splitURL(const std::string& url, std::string& scheme, std::string& host, uint16_t& port,
                         std::string& path);

    // Reads a request or response head: kind 0 (not recognised), 1 (response) or a method
    // code; ok false when the stream cannot carry another message. The status, or 400, 408, 410.
    virtual int readMessage(int& kind, std::string& target, bool& ok);
    virtual ~HttpProto();
    // Reads a request head (server side): the status; 400 when a response arrived.
    virtual int readRequest(int& method, std::string& target);
    // Reads a response head (client side): the status; 400 when a request arrived.
    virtual int readResponse(bool& ok);
    // User and password of the last request's Basic Authorization header; both empty when none.
    virtual void getBasicAuth(std::string& user, std::string& password) const;
    // Up to maximum body bytes: the count, 0 at the end of the body, -1 on failure (stream dropped).
    virtual int readBody(void* buffer, int maximum);
    // The whole body: its size, or -1 (output emptied).
    virtual int readBody(std::string& body);
    virtual int readBody(std::vector<unsigned char>& body);
    // Writes a response head; length -1 announces a chunked body.
    virtual bool writeResponse(int status, int length, const std::string& contentType, bool keepAlive,
                               const std::map<std::string, std::string>& headers);
    // Credentials sent as Basic authorization with every request written.
    virtual void setBasicAuth(const std::string& user, const std::string& password);
    // Writes a request head; length -1 announces a chunked body. False for a method code
    // outside 2-9, a URL or header that would not make one well-formed head, or a failed write.
    virtual bool writeRequest(int method, const std::string& url, int length, const std::string& contentType,
                              bool keepAlive, const std::map<std::string, std::string>& headers);
    // Writes body bytes in the framing of the head written last.
    virtual bool writeBody(const void* data, int count);
    virtual bool writeBody(const std::string& data);
    virtual bool writeBody(const std::vector<unsigned char>& data);
    // Ends the body written: the last chunk, or a check that a counted body is complete.
    virtual bool finish();
    // Writes a request and reads the whole response: the status, 410 when the request
    // could not be written or a 200 body could not be read.
    virtual int exchange(int method, const std::string& url, const std::string& body,
                         const std::string& contentType, std::string& responseBody,
                         std::string& responseContentType, bool keepAlive);
    // Answers with a file as a chunked body, or 404 when it cannot be opened.
    virtual bool sendFile(int status, const std::string& path, const std::string& contentType, bool keepAlive,
                          const std::map<std::string, std::string>& headers);
    // True when the peer has closed the connection or it failed; a pending byte stays pending.
    virtual bool isClosed();

    // No credentials with the next requests.
    void clearBasicAuth() { credentials.clear(); }
    // True when the connection can carry the next request: open, at a message boundary,
    // nothing unread from the peer and no earlier message asked for it to close.
    bool isReusable();
    // Milliseconds every read and write may wait.
    void setTimeout(int milliseconds) { timeout = milliseconds; }
    bool hasStream() const { return stream != nullptr; }
    // Headers of the last message read, names lower-cased.
    const std::map<std::string, std::string>& getHeaders() const { return headers; }

    bool viaProxy = false; // the request target is written in absolute form

private:
    int readHead(int& kind, std::string& target, bool& ok);
    bool readHeaderLines(size_t used);
    bool setFraming(int kind, int status);
    int readChunked(char* out, int maximum);
    bool readTrailer();
    void endOfBody();
    void drop();
    bool writeLine(const std::string& line);

    NetIO* stream;
    int timeout = 30000;
    int remaining = 0; // above 0 counted bytes left, 0 none, -1 chunked, -2 until the peer closes
    int chunkLeft = 0;
    std::string credentials;
    int role = 1;                // 1 client, 0 server
    int lastMethod = 0;          // method of the last request written, for a response without body
    bool closeAfterBody = false; // the peer asked to close, or the framing was ambiguous
    std::map<std::string, std::string> headers;
};

} // namespace qorhtml
