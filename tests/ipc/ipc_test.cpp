#include "channel_pair.h"
#include "ipc/ipc.h"
#include "support/ipc_frame.h"
#include "support/loopback_socket.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using qoripc::IPC;
using qoripc::Pipe;
using qoripc::TCP;

namespace {

// A call that blocks (a read or an accept without a time-out) run on a thread of its own, so that a
// test can wait until it sleeps in the kernel, then wake it, and fail rather than hang when the
// wake-up never comes.
class BlockedCall {
public:
    template <typename Call>
    explicit BlockedCall(Call call)
        : thread_([this, call] {
              tid_ = qortest::threadId();
              call();
              returned_ = true;
          })
    {
    }
    ~BlockedCall()
    {
        if (thread_.joinable())
            thread_.join();
    }

    // Waits until the call sleeps in the kernel; false when it did not within the deadline.
    bool asleep()
    {
        return qortest::waitFor([this] { return tid_ != 0 && qortest::threadSleeps(tid_); }, 10000);
    }
    // Waits until the call returned and ends the thread; a call that stays blocked ends the
    // program with `complaint` instead (its thread still uses the test's objects).
    void finish(const char* complaint)
    {
        if (!qortest::waitFor([this] { return returned_.load(); }, 10000)) {
            std::fprintf(stderr, "%s\n", complaint);
            std::abort();
        }
        thread_.join();
    }

private:
    std::atomic<long> tid_{0};
    std::atomic<bool> returned_{false};
    std::thread thread_;
};

using qortest::frame;
using qortest::frameHeader;

constexpr unsigned kType = qoripc::kTypeGui;

bool rawWrite(IPC& channel, const std::string& bytes)
{
    return channel.write(bytes.data(), static_cast<int>(bytes.size()));
}

class ChannelTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        pair_ = GetParam() == "tcp" ? qortest::tcpPair() : qortest::pipePair(dir_.path());
        ASSERT_TRUE(pair_.a && pair_.b);
        a = pair_.a.get();
        b = pair_.b.get();
    }

    qortest::TempDir dir_;
    qortest::ChannelPair pair_;
    IPC* a = nullptr;
    IPC* b = nullptr;
};

TEST_P(ChannelTest, FramesTravelWhole)
{
    struct Case {
        unsigned type;
        int id;
        size_t size;
    };
    const Case cases[] = {
        {kType, 1, 0},
        {kType, -7, 1},
        {qoripc::kTypeCommand, 0x7fffffff, 64},
        {0xffffffffu, 42, 65536},
        {qoripc::kTypeNotify, 3, 300000},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::vector<unsigned char> sent(c.size);
        for (size_t k = 0; k < sent.size(); ++k)
            sent[k] = static_cast<unsigned char>(k * 31 + i);
        // big payloads exceed the socket buffers: write while the other side reads
        bool written = false;
        std::thread writer([&] { written = a->write_msg(c.type, c.id, sent); });
        int id = 0;
        std::vector<unsigned char> got{9};
        bool read = b->read_msg(c.type, id, got, 1 << 20, 5000);
        writer.join();
        EXPECT_TRUE(written) << "case " << i;
        EXPECT_TRUE(read) << "case " << i;
        EXPECT_EQ(id, c.id) << "case " << i;
        EXPECT_TRUE(got == sent) << "case " << i;
    }
}

TEST_P(ChannelTest, ContainersOfEachKind)
{
    ASSERT_TRUE(a->write_msg(kType, 1, std::string("text")));
    ASSERT_TRUE(a->write_msg(kType, 2, std::vector<char>{'c', 'h'}));
    ASSERT_TRUE(a->write_msg(kType, 3, "raw", 3));
    int id = 0;
    std::string s;
    std::vector<char> v;
    std::vector<unsigned char> u;
    EXPECT_TRUE(b->read_msg(kType, id, v, 100, 1000));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(std::string(v.begin(), v.end()), "text");
    EXPECT_TRUE(b->read_msg(kType, id, s, 100, 1000));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(s, "ch");
    EXPECT_TRUE(b->read_msg(kType, id, u, 100, 1000));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(std::string(u.begin(), u.end()), "raw");
}

TEST_P(ChannelTest, RefusedFrames)
{
    struct Case {
        std::string bytes; // what the peer sends, followed by a good frame with id 99
        int max;
        bool ok;
        int id;
        std::string payload;
        // what takeRefusedFrame tells then: the frame's id and the payload length its header
        // announced; -1 and 0 when it tells nothing
        int refusedId;
        long long refusedLength;
    };
    std::string embedded = frame(kType, 66, "inner");
    const Case cases[] = {
        {"junk" + frame(kType, 5, "after junk"), 100, true, 5, "after junk", -1, 0},
        {std::string("\x16GU\x16G", 5) + frame(kType, 6, "x"), 100, true, 6, "x", -1, 0},
        // a length field below 4 is told with the length it announced, below 0
        {frameHeader(kType, 0, 7), 100, false, 0, "", 7, -4},
        {frameHeader(kType, 3, 7), 100, false, 0, "", 7, -1},
        {frameHeader(kType, -1, 7), 100, false, 0, "", 7, -5},
        {frameHeader(kType, -5, 7), 100, false, 0, "", 7, -9},
        // an oversized payload is consumed whole: the frame inside it is never seen
        {frame(kType, 8, embedded + std::string(200, 'z')), 100, false, 0, "", 8, 17 + 200},
        {frame(kType, 9, "exactly"), 7, true, 9, "exactly", -1, 0},
        {frame(kType, 10, "one over"), 7, false, 0, "", 10, 8},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(rawWrite(*a, c.bytes + frame(kType, 99, "next"))) << "case " << i;
        int id = 0;
        std::string got = "stale";
        EXPECT_EQ(b->read_msg(kType, id, got, c.max, 1000), c.ok) << "case " << i;
        EXPECT_EQ(got, c.payload) << "case " << i;
        if (c.ok) {
            EXPECT_EQ(id, c.id) << "case " << i;
        }
        int refusedId = -1;
        long long length = 0;
        EXPECT_EQ(b->takeRefusedFrame(refusedId, length), c.refusedId >= 0) << "case " << i;
        EXPECT_EQ(refusedId, c.refusedId) << "case " << i;
        EXPECT_EQ(length, c.refusedLength) << "case " << i;
        EXPECT_FALSE(b->takeRefusedFrame(refusedId, length)) << "case " << i; // told once
        EXPECT_TRUE(b->read_msg(kType, id, got, 100, 1000)) << "case " << i;
        EXPECT_EQ(id, 99) << "case " << i;
        EXPECT_EQ(got, "next") << "case " << i;
    }
}

TEST_P(ChannelTest, FramesReceivedTogetherStayPending)
{
    ASSERT_TRUE(rawWrite(*a, frame(kType, 1, "first") + frame(kType, 2, "second")));
    int id = 0;
    std::string got;
    ASSERT_TRUE(b->read_msg(kType, id, got, 100, 1000));
    EXPECT_EQ(got, "first");
    EXPECT_TRUE(b->hasData(0)); // the second frame may already be off the socket
    ASSERT_TRUE(b->read_msg(kType, id, got, 100, 0));
    EXPECT_EQ(got, "second");
    EXPECT_FALSE(b->hasData(0));
}

// A payload received straight into the caller's container ends at its frame: the frames after it
// stay in the stream, in order, whatever their sizes.
TEST_P(ChannelTest, LargeFramesFollowedByOthersKeepTheirBounds)
{
    const size_t sizes[] = {70000, 3, 0, 200000, 4084, 4085, 65536, 1};
    std::string stream;
    for (size_t i = 0; i < std::size(sizes); ++i)
        stream += frame(kType, static_cast<int>(i), std::string(sizes[i], static_cast<char>('a' + i)));
    bool written = false;
    std::thread writer([&] { written = rawWrite(*a, stream); });
    for (size_t i = 0; i < std::size(sizes); ++i) {
        int id = -1;
        std::string got = "old";
        EXPECT_TRUE(b->read_msg(kType, id, got, 1 << 20, 5000)) << "case " << i;
        EXPECT_EQ(id, static_cast<int>(i)) << "case " << i;
        EXPECT_EQ(got, std::string(sizes[i], static_cast<char>('a' + i))) << "case " << i;
    }
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_FALSE(b->hasData(0));
}

// A container larger than the frames it receives: the receive that takes a header also puts what
// follows over the container's bytes, and what its frame does not take (foreign bytes, the next
// frames, a refused or malformed frame) goes back to the stream in order.
TEST_P(ChannelTest, AContainerLargerThanItsFrameGivesBackWhatFollows)
{
    struct Step {
        int max;
        bool ok;
        int id;
        std::string payload;
    };
    const std::string big(300, 'x'), refused(50, 'o');
    const std::string stream = "lead" + frame(kType, 1, "one") + "junk" + frame(kType, 2, "") +
                               frame(kType, 3, big) + frame(kType, 4, "four") + frameHeader(kType, 2, 5) +
                               frame(kType, 6, "six") + frame(kType, 7, refused) + frame(kType, 8, "eight");
    const Step steps[] = {
        {400, true, 1, "one"}, {400, true, 2, ""},    {400, true, 3, big}, {400, true, 4, "four"},
        {400, false, 0, ""},   {400, true, 6, "six"}, {40, false, 0, ""},  {400, true, 8, "eight"},
    };
    ASSERT_TRUE(rawWrite(*a, stream));
    std::string got(100000, 'z');
    for (size_t i = 0; i < std::size(steps); ++i) {
        int id = 0;
        EXPECT_EQ(b->read_msg(kType, id, got, steps[i].max, 1000), steps[i].ok) << "step " << i;
        EXPECT_EQ(got, steps[i].payload) << "step " << i;
        if (steps[i].ok) {
            EXPECT_EQ(id, steps[i].id) << "step " << i;
        }
        got.assign(100000, 'z');
    }
    EXPECT_FALSE(b->hasData(0));
}

// Raw reads of any size, around the read-ahead buffer's size too, and frames in
// between take the stream in order, each byte once.
TEST_P(ChannelTest, ReadsOfMixedSizesKeepTheStreamInOrder)
{
    std::string stream(60000, '\0');
    for (size_t k = 0; k < stream.size(); ++k)
        stream[k] = static_cast<char>(k * 7 + k / 251);
    const std::string tail = frame(kType, 21, "in between") + "after";
    bool written = false;
    std::thread writer([&] { written = rawWrite(*a, stream) && rawWrite(*a, tail); });
    const int sizes[] = {1, 12, 8191, 8192, 8193, 3, 20000, 8191, 1, 0, 7216};
    size_t at = 0;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        std::string got(static_cast<size_t>(sizes[i]), '\0');
        ASSERT_EQ(b->read(&got[0], sizes[i], 5000), sizes[i]) << "case " << i;
        EXPECT_EQ(got, stream.substr(at, got.size())) << "case " << i << " at " << at;
        at += got.size();
    }
    EXPECT_EQ(at, stream.size());
    int id = 0;
    std::string payload;
    EXPECT_TRUE(b->read_msg(kType, id, payload, 100, 5000));
    EXPECT_EQ(payload, "in between");
    char rest[8] = {};
    EXPECT_EQ(b->read(rest, 8, 5000, 100), 5);
    EXPECT_EQ(std::string(rest), "after");
    writer.join();
    EXPECT_TRUE(written);
}

TEST_P(ChannelTest, WriteRefusesBadArguments)
{
    EXPECT_FALSE(a->write_msg(kType, 1, "abc", -1));
    EXPECT_FALSE(a->write_msg(kType, 1, nullptr, 3));
    EXPECT_TRUE(a->write(nullptr, 0));
    EXPECT_FALSE(b->hasData(50)); // nothing was sent
    EXPECT_FALSE(a->error());
}

TEST_P(ChannelTest, ShortPayloadThenEndOfStream)
{
    ASSERT_TRUE(rawWrite(*a, frameHeader(kType, 104, 12) + "0123456789"));
    a->close();
    int id = 0;
    std::vector<unsigned char> got(200, 0xaa); // old content must not show in the tail
    EXPECT_FALSE(b->read_msg(kType, id, got, 1000, 1000));
    EXPECT_EQ(id, 12);
    // the container holds what arrived, never a size taken from the header
    EXPECT_EQ(std::string(got.begin(), got.end()), "0123456789");
    EXPECT_TRUE(b->eof());
    EXPECT_TRUE(b->hasData(0)); // end of stream counts as pending
}

TEST_P(ChannelTest, TimeoutsAndData)
{
    char buf[8];
    EXPECT_EQ(b->read(buf, 8, 100), 0);
    EXPECT_FALSE(b->hasData(100));
    int id = 0;
    std::string got;
    EXPECT_FALSE(b->read_msg(kType, id, got, 100, 100));
    EXPECT_FALSE(b->eof());
    EXPECT_FALSE(b->error());
    ASSERT_TRUE(rawWrite(*a, "abc"));
    EXPECT_TRUE(b->hasData(1000));
    EXPECT_EQ(b->read(buf, 8, 1000, 100), 3); // a short count after the pause
}

TEST_P(ChannelTest, WriteToClosedPeerFailsQuietly)
{
    b->close();
    std::string big(1 << 20, 'x');
    bool ok = true;
    for (int i = 0; i < 20 && ok; ++i)
        ok = a->write_msg(kType, i, big);
    EXPECT_FALSE(ok); // no SIGPIPE: the process is still here
    EXPECT_TRUE(a->error());
}

TEST_P(ChannelTest, CloseWakesBlockedReader)
{
    int got = -1;
    BlockedCall reader([&] {
        char buf[4];
        got = b->read(buf, 4, -1);
    });
    // the reader sleeps in the kernel, waiting for data that never comes; only the close wakes it
    EXPECT_TRUE(reader.asleep()) << "the reader never blocked";
    b->close();
    reader.finish("close left the reader blocked");
    EXPECT_EQ(got, 0);
    EXPECT_EQ(b->getFD(), -1);
    EXPECT_EQ(b->peer(), "");
    b->close(); // a second close changes nothing
    EXPECT_EQ(b->getFD(), -1);
    char buf[4];
    EXPECT_EQ(b->read(buf, 4, 0), 0);
    EXPECT_TRUE(b->error()); // use of a closed channel
}

// A close while a reader takes small frames (most of them from bytes read ahead)
// ends the reader; every frame it got before came whole and in order.
TEST_P(ChannelTest, CloseWhileReadingFrames)
{
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int k = 0; !stop && a->write_msg(kType, k, std::string(1 + k % 40, char('a' + k % 26))); ++k) {
        }
    });
    std::mutex mutex;
    std::condition_variable cond;
    int frames = 0;
    std::string fault;
    std::thread reader([&] {
        int id = 0;
        std::string got;
        for (int k = 0; b->read_msg(kType, id, got, 100, 5000); ++k) {
            std::lock_guard<std::mutex> lock(mutex);
            if (fault.empty() && (id != k || got != std::string(1 + k % 40, char('a' + k % 26))))
                fault = "frame " + std::to_string(k) + " came as id " + std::to_string(id) + " '" + got + "'";
            ++frames;
            cond.notify_all();
        }
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(cond.wait_for(lock, std::chrono::seconds(10), [&] { return frames >= 2000; }));
    }
    b->close();
    reader.join();
    stop = true;
    a->close();
    writer.join();
    EXPECT_EQ(fault, "");
}

INSTANTIATE_TEST_SUITE_P(Transports, ChannelTest, ::testing::Values("tcp", "pipe"));

// Once part of a frame is in, the whole frame must arrive within 10 s of its first byte (or the
// caller's longer timeout): a peer that stalls inside a frame fails the channel, and only it.
// The cases share one pause.
TEST(FrameWaitTest, FrameThatStallsFailsTheChannel)
{
    struct Case {
        std::string bytes; // sent before the pause
        int ms;
        int id;      // the id read_msg reports, 0 when it never gets that far
        size_t size; // the payload bytes left in the container
    };
    const Case cases[] = {
        {frameHeader(kType, 14, 3).substr(0, 5), -1, 0, 0},
        {std::string(100, 'j'), 100, 0, 0}, // never the expected type: consumed byte by byte
        {frameHeader(kType, 14, 4) + "012", -1, 4, 3},
    };
    std::vector<std::unique_ptr<qortest::TempDir>> dirs;
    std::vector<qortest::ChannelPair> pairs;
    for (size_t i = 0; i < 2 * std::size(cases); ++i) {
        dirs.push_back(std::make_unique<qortest::TempDir>());
        pairs.push_back(i % 2 ? qortest::pipePair(dirs.back()->path()) : qortest::tcpPair());
        ASSERT_TRUE(pairs.back().a && pairs.back().b) << "case " << i / 2;
    }
    std::vector<std::thread> readers;
    for (size_t i = 0; i < pairs.size(); ++i) {
        readers.emplace_back([&, i] {
            const Case& c = cases[i / 2];
            IPC& a = *pairs[i].a;
            IPC& b = *pairs[i].b;
            ASSERT_TRUE(rawWrite(a, c.bytes)) << "case " << i / 2;
            int id = 0;
            std::string got = "stale";
            EXPECT_FALSE(b.read_msg(kType, id, got, 100, c.ms)) << "case " << i / 2;
            EXPECT_EQ(id, c.id) << "case " << i / 2;
            EXPECT_EQ(got.size(), c.size) << "case " << i / 2;
            EXPECT_TRUE(b.error()) << "case " << i / 2;
            // the peer sees the end of the channel
            char byte;
            EXPECT_EQ(a.read(&byte, 1, 5000), 0) << "case " << i / 2;
            EXPECT_TRUE(a.eof() || a.error()) << "case " << i / 2;
        });
    }
    for (auto& t : readers)
        t.join();
}

TEST(TcpTest, ConnectForms)
{
    TCP server;
    ASSERT_TRUE(server.listen(0, "127.0.0.1"));
    int port = qortest::localPort(server);
    TCP closed;
    ASSERT_TRUE(closed.listen(0, "127.0.0.1"));
    int refusedPort = qortest::localPort(closed);
    closed.close();

    struct Case {
        std::string host;
        int port;
        bool ok;
    };
    const Case cases[] = {
        {"127.0.0.1", port, true},
        {"localhost", port, true},
        {"127.0.0.1:" + std::to_string(port), 0, true},
        {"127.0.0.1", 0, false},
        {"127.0.0.1:0", 0, false},
        {"127.0.0.1:99999", 0, false},
        {"127.0.0.1:x", 0, false},
        {"no-such-host.invalid", port, false},
        {"127.0.0.1", refusedPort, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        for (int ms : {-1, 2000}) {
            TCP client;
            EXPECT_EQ(client.connect(c.host.c_str(), static_cast<unsigned short>(c.port), ms), c.ok)
                << "case " << i << " ms " << ms;
            if (c.ok) {
                EXPECT_EQ(client.peer(), "127.0.0.1:" + std::to_string(port)) << "case " << i;
                std::unique_ptr<IPC> accepted(server.accept(2000));
                ASSERT_TRUE(accepted) << "case " << i;
                EXPECT_EQ(accepted->peer().rfind("127.0.0.1:", 0), 0u) << "case " << i;
            } else {
                EXPECT_EQ(client.getFD(), -1) << "case " << i;
            }
        }
    }
}

TEST(TcpTest, ConnectTimesOutOnFullBacklog)
{
    // a listener that never accepts, with the smallest queue: later connects are not answered
    const qortest::LoopbackSocket listener(0);
    ASSERT_GE(listener.port(), 0);
    std::vector<std::unique_ptr<TCP>> clients;
    bool timedOut = false;
    for (int i = 0; i < 6 && !timedOut; ++i) {
        clients.push_back(std::make_unique<TCP>());
        timedOut = !clients.back()->connect("127.0.0.1", listener.port(), 200);
    }
    EXPECT_TRUE(timedOut);
    EXPECT_EQ(clients.back()->getFD(), -1);
}

TEST(TcpTest, AcceptOnlyOnListeningChannel)
{
    TCP idle;
    EXPECT_EQ(idle.accept(1000), nullptr); // not listening: at once
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a);
    EXPECT_EQ(pair.a->accept(1000), nullptr);

    TCP server;
    ASSERT_TRUE(server.listen(0, "127.0.0.1"));
    EXPECT_EQ(server.accept(100), nullptr); // timeout
    char buf[1];
    EXPECT_EQ(server.read(buf, 1, 0), 0);
    EXPECT_TRUE(server.error()); // a listening channel carries no data
}

TEST(TcpTest, ListenAgainOnSamePort)
{
    TCP server;
    ASSERT_TRUE(server.listen(0, "127.0.0.1"));
    unsigned short port = static_cast<unsigned short>(qortest::localPort(server));
    {
        TCP client;
        ASSERT_TRUE(client.connect("127.0.0.1", port, 1000));
        std::unique_ptr<IPC> accepted(server.accept(1000));
        ASSERT_TRUE(accepted);
        accepted->close(); // the server side closes first: its port lingers in TIME_WAIT
    }
    server.close();
    EXPECT_TRUE(server.listen(port, "127.0.0.1"));
}

TEST(ListenerTest, CloseWakesBlockedAccept)
{
    qortest::TempDir dir;
    std::string path = dir.path() + "/accept.sock";
    TCP tcp;
    Pipe pipe;
    ASSERT_TRUE(tcp.listen(0, "127.0.0.1"));
    ASSERT_TRUE(pipe.listen(path.c_str()));
    for (IPC* server : {static_cast<IPC*>(&tcp), static_cast<IPC*>(&pipe)}) {
        IPC* got = reinterpret_cast<IPC*>(1);
        BlockedCall acceptor([&] { got = server->accept(-1); });
        EXPECT_TRUE(acceptor.asleep()) << "the acceptor never blocked";
        server->close();
        acceptor.finish("close left the acceptor blocked");
        EXPECT_EQ(got, nullptr);
    }
    EXPECT_NE(::access(path.c_str(), F_OK), 0); // the endpoint went with the listener
}

TEST(PipeTest, EndpointPaths)
{
    qortest::TempDir dir;
    sockaddr_un probe;
    std::string longest = dir.path() + "/" + std::string(sizeof probe.sun_path - dir.path().size() - 2, 'p');
    struct Case {
        std::string path;
        bool listens;
    };
    const Case cases[] = {
        {longest, true},
        {longest + "q", false}, // one byte too long: refused, not truncated
        {"", false},
        {dir.path() + "/missing/dir.sock", false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Pipe server;
        EXPECT_EQ(server.listen(cases[i].path.c_str()), cases[i].listens) << "case " << i;
        Pipe client;
        EXPECT_EQ(client.connect(cases[i].path.c_str()), cases[i].listens) << "case " << i;
        if (cases[i].listens) {
            std::unique_ptr<IPC> accepted(server.accept(1000));
            ASSERT_TRUE(accepted) << "case " << i;
            EXPECT_TRUE(client.write_msg(kType, 1, std::string("hi")));
            int id = 0;
            std::string got;
            EXPECT_TRUE(accepted->read_msg(kType, id, got, 10, 1000)) << "case " << i;
            EXPECT_EQ(client.peer(), cases[i].path);
        }
    }
    Pipe none;
    EXPECT_FALSE(none.connect(nullptr));
}

} // namespace
