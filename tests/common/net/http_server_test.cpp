/*
 * Runs HttpProto's server side against real clients, curl and Python's http.client. A background
 * thread accepts one connection at a time and answers requests on it until the client leaves, a
 * request is refused or a write fails. The fixture builds a small directory tree with a secret
 * file beside the served root, and the tests compare what the client prints. The server also
 * records each path before trying to open it, so the traversal tests can check what was attempted
 * as well as what was sent back.
 */
#include "child_server.h"
#include "common/net/http_proto.h"
#include "common/net/net_io_tcp.h"
#include "support/loopback_socket.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qorhtml::HttpProto;

namespace {

// A small file server built on the server side of the message layer: files below a
// root, "/auth" answers with the Basic credentials, "/echo" sends the request body back.
class TestServer {
public:
    explicit TestServer(const std::string& root) : root_(root)
    {
        // Started in the body, once every member is initialised, because run() uses the listener,
        // the flag and the counters at once.
        thread_ = std::thread([this] { run(); });
    }
    ~TestServer()
    {
        // The flag must be set before the join, since run() ends only when it sees it.
        stop_ = true;
        thread_.join();
    }

    std::string url(const std::string& path) const { return listener_.url(path); }
    int connections() const { return connections_; }
    // Every file path the server tried to open.
    std::vector<std::string> opened()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

private:
    void run()
    {
        while (!stop_) {
            int occurred = 0;
            // The bounded wait brings the loop back to stop_ even when nobody connects; a blocking
            // accept would leave the destructor stuck in join().
            if (qorhtml::waitSocket(listener_.fd(), qorhtml::kSocketReadable, 100, &occurred) != 1)
                continue;
            const int fd = ::accept(listener_.fd(), nullptr, nullptr);
            if (fd < 0)
                continue;
            // Counted before any answer is sent, so a test that has its answer already sees the
            // connection in the count.
            ++connections_;
            serve(fd);
        }
    }

    // Serves one connection. Returning drops the stream and lets run() accept the next client,
    // which has waited until then.
    void serve(int fd)
    {
        HttpProto proto(new qorhtml::NetIOTCP(fd));
        proto.setTimeout(20000);
        while (proto.hasStream() && !stop_) {
            int method = 0;
            std::string target, body;
            const int status = proto.readRequest(method, target);
            // After a refused request or a broken body the position in the stream can't be relied
            // on, so the 400 is the last answer on this connection.
            if (status != 200 || proto.readBody(body) < 0) {
                const std::string text = "bad request\n";
                proto.writeResponse(400, static_cast<int>(text.size()), "text/plain", false, {});
                proto.writeBody(text);
                proto.finish();
                return;
            }
            // Cuts the query: "/a?x=1" gives "/a". Without a '?', find returns npos and the whole
            // target stays.
            const std::string path = target.substr(0, target.find('?'));
            std::string answer;
            if (path == "/auth") {
                std::string user, password;
                proto.getBasicAuth(user, password);
                answer = "user=" + user + " password=" + password;
            } else if (path == "/echo") {
                answer = body;
            } else {
                const std::string file = root_ + path;
                {
                    // The inner block releases the lock before sendFile, so opened() never waits
                    // for a transfer.
                    std::lock_guard<std::mutex> lock(mutex_);
                    opened_.push_back(file);
                }
                // The length test comes first because size() - 4 would wrap around on a shorter
                // path. "/a.png" has 6 characters, and its last 4 select image/png.
                const std::string type =
                    path.size() > 4 && path.substr(path.size() - 4) == ".png" ? "image/png" : "text/plain";
                // The 200 is for a file that can be sent; the tests expect a missing one to reach
                // the client as 404.
                if (!proto.sendFile(200, file, type, true, {}))
                    return;
                // sendFile has produced the whole answer, so the common response code below must
                // be skipped.
                continue;
            }
            if (!proto.writeResponse(200, static_cast<int>(answer.size()), "text/plain", true, {}) ||
                !proto.writeBody(answer) || !proto.finish())
                return;
        }
    }

    std::string root_;
    qortest::LoopbackSocket listener_{8};
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<std::string> opened_;
    std::thread thread_;
};

class HttpServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path() + "/root";
        dir.write("root/hello.txt", "hello file\n");
        dir.write("root/a/b.txt", "b\n");
        // what a name cut at a NUL would reach
        dir.write("root/x", "SECRET-X\n");
        // One level above the served root, so a single ".." that got through would reach it.
        dir.write("outside.txt", "SECRET\n");
        server = std::make_unique<TestServer>(root);
    }

    // Every path the server opened lies below the root, with no segment that climbs.
    void expectInsideRoot()
    {
        // The slash belongs to the compared prefix: with root "/t/root", a file "/t/root2/f" must
        // fail. The slash appended to the file name in the second check makes a final ".." count
        // too, as in "/t/root/a/..".
        for (const std::string& file : server->opened()) {
            EXPECT_EQ(file.compare(0, root.size() + 1, root + "/"), 0) << file;
            EXPECT_EQ((file + "/").find("/../"), std::string::npos) << file;
        }
    }

    // Members are destroyed in reverse order, so the server joins its thread before the directory
    // object goes.
    qortest::TempDir dir;
    std::string root;
    std::unique_ptr<TestServer> server;
};

bool haveCurl()
{
    return ::access("/usr/bin/curl", X_OK) == 0;
}

// The arguments are pasted into the command line as they are, so callers quote them. The exit
// status is dropped; a failed transfer shows only in the output.
std::string curl(const std::string& args)
{
    return qortest::runCommand("/usr/bin/curl -s --max-time 60 " + args).out;
}

TEST_F(HttpServer, CurlKeepAliveAndBodies)
{
    if (!haveCurl())
        GTEST_SKIP() << "/usr/bin/curl is not installed";
    // two requests on one connection
    EXPECT_EQ(curl("-w ' %{http_code}' " + server->url("/hello.txt") + " " + server->url("/a/b.txt")),
              "hello file\n 200b\n 200");
    // Has to come before the next curl call, since each curl process opens a connection of its
    // own.
    EXPECT_EQ(server->connections(), 1);
    EXPECT_EQ(curl("-w ' %{http_code}' " + server->url("/missing.txt")), " 404");
    EXPECT_EQ(curl("--data-binary 'posted body' " + server->url("/echo")), "posted body");
    EXPECT_EQ(curl("-H 'Transfer-Encoding: chunked' --data-binary 'chunked body' " + server->url("/echo")),
              "chunked body");
    // Only the first colon separates the two parts: "us:pa:ss" is user "us" with password "pa:ss".
    EXPECT_EQ(curl("-u 'us:pa:ss' " + server->url("/auth")), "user=us password=pa:ss");
    EXPECT_EQ(curl("-H 'Connection: close' -w ' %{http_code}' " + server->url("/hello.txt")),
              "hello file\n 200");
}

TEST_F(HttpServer, CurlTraversalStaysInRoot)
{
    if (!haveCurl())
        GTEST_SKIP() << "/usr/bin/curl is not installed";
    struct Case {
        const char* path;
        const char* code;
    };
    // %2e, %2f and %5c encode '.', '/' and '\'. "%252e" decodes once to the literal text "%2e" and
    // must not be decoded a second time. The NUL case is refused as a malformed request, hence 400
    // instead of 404.
    const Case cases[] = {
        {"/a/../..", "404"},
        {"/a/../../outside.txt", "404"},
        {"/../outside.txt", "404"},
        {"/%2e%2e/outside.txt", "404"},
        {"/%2e%2e%2foutside.txt", "404"},
        {"/..%5coutside.txt", "404"},
        {"/a/..%2f..%2f..%2foutside.txt", "404"},
        {"/%252e%252e/outside.txt", "404"},
        {"/x%00.png", "400"},
        {"/a/..", "404"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Without --path-as-is curl would resolve the "/../" segments itself and the server would
        // never see them.
        const std::string out = curl("--path-as-is -w ' %{http_code}' '" + server->url(cases[i].path) + "'");
        // The -w text ends the output, so the last three characters are the status code.
        EXPECT_EQ(out.substr(out.size() - 3), cases[i].code) << "case " << i << ": " << out;
        EXPECT_EQ(out.find("SECRET"), std::string::npos) << "case " << i;
    }
    expectInsideRoot();
}

TEST_F(HttpServer, PythonHttpClient)
{
    // http.client sends the paths unchanged. The 400 ends its connection, so the final request for
    // b.txt also shows that the server accepts a new one afterwards.
    const std::string script = R"(
import http.client, sys
conn = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]), timeout=60)
for method, path, body in [("GET", "/hello.txt", None), ("GET", "/a/../../outside.txt", None),
                           ("POST", "/echo", b"python body"), ("GET", "/%2e%2e/outside.txt", None),
                           ("GET", "/x%00.png", None), ("GET", "/a/b.txt", None)]:
    conn.request(method, path, body=body)
    r = conn.getresponse()
    data = r.read()
    print(r.status, r.getheader("Content-Type"), data.decode("latin-1").replace("\n", "|"))
conn.close()
)";
    const std::string port = server->url("").substr(17);
    const qortest::ProcessResult result = qortest::runPython(script, std::string(), port);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "200 text/plain hello file|\n"
                          "404 text/plain \n"
                          "200 text/plain python body\n"
                          "404 text/plain \n"
                          "400 text/plain bad request|\n"
                          "200 text/plain b|\n");
    expectInsideRoot();
}

} // namespace
