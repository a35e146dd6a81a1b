/*
 * Tests NetIOTCP over real loopback connections, with a Python script as the other end. Each Peer
 * runs one scenario of the script in a thread, learns the port from a file the script writes, and
 * hands the test a connected stream. The tests then check return codes and data for reading,
 * writing, time-outs and closed connections. In the tests the stream is declared after its Peer,
 * so it is destroyed first and the peer sees the close before its thread is joined.
 */
#include "common/base/checksum.h"
#include "common/net/net_io_tcp.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using qorhtml::NetIO;
using qorhtml::NetIOTCP;

namespace {

// One run of net_peer.py: the peer serves one connection and plays a scenario.
class Peer {
public:
    // ready_ is built from dir_, which therefore has to stay declared before it.
    explicit Peer(const std::string& scenario) : ready_(dir_.path() + "/ready")
    {
        // runCommand returns only when the script ends, so it needs its own thread while the test
        // talks to the peer. result_ belongs to that thread until the join.
        runner_ = std::thread([this, scenario] {
            result_ = qortest::runCommand("/usr/bin/python3 " +
                                          qortest::sourcePath("tests/common/net/net_peer.py") + " " +
                                          scenario + " " + ready_);
        });
    }
    ~Peer() { finish(); }

    // A stream connected to the peer; null when the peer did not come up.
    std::unique_ptr<NetIOTCP> connect()
    {
        // The file's content is the port number; an empty string means it did not appear in time.
        const std::string port = qortest::waitForFile(ready_);
        if (port.empty())
            return nullptr;
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<unsigned short>(std::stoi(port)));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // No stream owns the descriptor yet, so the failure path has to close it here.
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<NetIOTCP>(fd);
    }

    // Lets a waiting peer end, waits for it and returns what it printed.
    const qortest::ProcessResult& finish()
    {
        // Makes a second call harmless: a test may call finish() for the output, and the
        // destructor calls it again.
        if (runner_.joinable()) {
            // Written before the join, because a peer waiting for this file would otherwise never
            // end and the join would hang.
            qortest::writeFile(ready_ + ".done", "");
            runner_.join();
        }
        return result_;
    }

private:
    qortest::TempDir dir_;
    std::string ready_;
    std::thread runner_;
    qortest::ProcessResult result_;
};

// One readLine call: the expected return code (1 for a line, 0 at the end, -2 on failure) and the
// text expected with it, which is checked on failure too.
struct LineStep {
    int want;
    std::string line;
};

// The steps run in order on one stream, so each starts where the previous one stopped.
struct LineCase {
    const char* scenario;
    bool strip;
    size_t maxLength;
    std::vector<LineStep> steps;
};

TEST(NetIOTest, ReadLineAgainstPeer)
{
    const std::string longLine(100000, 'x');
    // Stripping cuts at the first carriage return: "x\ry\n" gives "x", while the raw read keeps it
    // whole. Text before a close without a line feed still counts as a line, and only the next
    // call returns 0. An overlong line gives -2 together with its first maxLength characters: the
    // 100000-character line passes at limit 100000 and fails at 99999.
    const LineCase cases[] = {
        {"two_lines", true, NetIO::kMaxLine, {{1, "a"}, {1, "b"}}},
        {"two_lines", false, NetIO::kMaxLine, {{1, "a\r\n"}, {1, "b\r\n"}}},
        {"split", true, NetIO::kMaxLine, {{1, "hello"}, {1, "world"}, {1, "x"}, {1, "last"}, {0, ""}}},
        {"split",
         false,
         NetIO::kMaxLine,
         {{1, "hello\r\n"}, {1, "world\r\n"}, {1, "x\ry\n"}, {1, "last"}, {0, ""}}},
        {"close_mid", true, NetIO::kMaxLine, {{1, "abc"}, {0, ""}, {0, ""}}},
        {"long_line", true, 1000, {{-2, std::string(1000, 'x')}}},
        {"long_line", true, NetIO::kMaxLine, {{-2, std::string(NetIO::kMaxLine, 'x')}}},
        {"long_line", true, 100000, {{1, longLine}, {1, "ok"}}},
        {"long_line", false, 100000, {{1, longLine + "\n"}}}, // the line feed does not count
        {"long_line", false, 99999, {{-2, std::string(99999, 'x')}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const LineCase& c = cases[i];
        Peer peer(c.scenario);
        std::unique_ptr<NetIOTCP> io = peer.connect();
        ASSERT_TRUE(io) << "case " << i;
        for (size_t s = 0; s < c.steps.size(); ++s) {
            // The old content must be replaced even when the call returns 0 or -2.
            std::string line = "stale";
            EXPECT_EQ(io->readLine(line, c.strip, 5000, 5000, c.maxLength), c.steps[s].want)
                << "case " << i << " step " << s;
            EXPECT_EQ(line, c.steps[s].line) << "case " << i << " step " << s;
        }
    }
}

TEST(NetIOTest, SecondLineOfOneSegmentNeedsNoWait)
{
    Peer peer("two_lines");
    std::unique_ptr<NetIOTCP> io = peer.connect();
    ASSERT_TRUE(io);
    std::string line;
    // This read must pull both lines into the buffer; the zero time-outs below leave no time to
    // fetch the second from the socket.
    ASSERT_EQ(io->readLine(line, true, 5000, 5000), 1);
    EXPECT_TRUE(io->readable(0));
    EXPECT_EQ(io->readLine(line, true, 0, 0), 1); // served from the buffer
    EXPECT_EQ(line, "b");
}

TEST(NetIOTest, SilentPeerTimesOut)
{
    Peer peer("silent");
    std::unique_ptr<NetIOTCP> io = peer.connect();
    ASSERT_TRUE(io);
    std::string line = "stale";
    // A time-out is -2 from readLine but -1 from read and fill, so the codes can't be compared
    // across methods.
    EXPECT_EQ(io->readLine(line, true, 100, 100), -2);
    EXPECT_EQ(line, "");
    char buffer[10];
    EXPECT_EQ(io->read(buffer, 10, 100, 100), -1);
    EXPECT_FALSE(io->readable(50));
    EXPECT_EQ(io->fill(0), -1);
}

TEST(NetIOTest, ShortBlockReturnsTheEnd)
{
    Peer peer("four_then_close");
    std::unique_ptr<NetIOTCP> io = peer.connect();
    ASSERT_TRUE(io);
    char buffer[10] = {};
    // The result 0 says the stream ended before 10 bytes came, not that nothing was read: the 4
    // bytes that arrived are in the buffer.
    EXPECT_EQ(io->read(buffer, 10, 5000, 5000), 0);
    EXPECT_EQ(std::string(buffer, 4), "wxyz");
    EXPECT_EQ(io->read(buffer, 0, 5000, 5000), 1); // nothing wanted: complete at once
}

TEST(NetIOTest, WrittenBytesReachThePeer)
{
    Peer peer("sink");
    std::unique_ptr<NetIOTCP> io = peer.connect();
    ASSERT_TRUE(io);
    std::string data(1 << 20, '\0');
    // i * 31 alone repeats every 256 bytes; i >> 11 adds one more every 2048, so bytes 0 and 256
    // are both 0 but byte 2048 is 1. Lost or swapped blocks thus tend to change the checksum.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + (i >> 11));
    // Three writes, one of them empty, must arrive as one unbroken sequence of 1048576 bytes.
    EXPECT_EQ(io->write(data.data(), 1000, 5000), 1);
    EXPECT_EQ(io->write(std::string(), 5000), 1);
    EXPECT_EQ(io->write(data.substr(1000), 5000), 1);
    io.reset(); // closing ends the peer's input
    const qortest::ProcessResult& result = peer.finish();
    char want[32];
    // The peer prints its byte count and CRC in this same form, the CRC padded to 8 hex digits.
    std::snprintf(want, sizeof want, "%zu %08x\n", data.size(),
                  qorhtml::crc32(data.data(), static_cast<int>(data.size()), 0));
    EXPECT_EQ(result.out, want);
}

TEST(NetIOTest, FullSendBufferTimesOut)
{
    Peer peer("stall");
    std::unique_ptr<NetIOTCP> io = peer.connect();
    ASSERT_TRUE(io);
    const std::string chunk(65536, 'z');
    int rc = 1;
    // With a zero time-out, write fails as soon as the kernel takes no more. The bound of 4096
    // chunks, 256 MiB, only keeps the loop finite.
    for (int i = 0; i < 4096 && rc == 1; ++i)
        rc = io->write(chunk, 0);
    EXPECT_EQ(rc, -1);
    // Even a single byte must be refused while the buffers stay full.
    EXPECT_EQ(io->write(chunk.data(), 1, 0), -1);
}

TEST(NetIOTest, ClosedPeerGivesAnErrorNotASignal)
{
    Peer peer("close_now");
    std::unique_ptr<NetIOTCP> io = peer.connect();
    ASSERT_TRUE(io);
    std::string line;
    EXPECT_EQ(io->readLine(line, true, 5000, 5000), 0); // wait for the peer's close
    const std::string chunk(65536, 'z');
    int rc = 1;
    // The first write after the close can still succeed, because the kernel accepts the data
    // before the peer's reset comes back; hence the loop. An unhandled SIGPIPE would end the whole
    // test process here.
    for (int i = 0; i < 100 && rc == 1; ++i)
        rc = io->write(chunk, 5000);
    EXPECT_EQ(rc, -2);
}

TEST(NetIOTest, NoSocket)
{
    // Without a descriptor the stream calls report -2, an error, and not the -1 of a time-out.
    NetIOTCP io(-1);
    std::string line;
    EXPECT_EQ(io.fill(0), -2);
    EXPECT_FALSE(io.readable(0));
    EXPECT_EQ(io.readLine(line, true, 0, 0), -2);
    EXPECT_EQ(io.write("x", 1, 0), -2);
    // Starts nonzero to show that waitSocket clears it even when it fails.
    int occurred = 7;
    EXPECT_EQ(qorhtml::waitSocket(-1, qorhtml::kSocketReadable, 0, &occurred), -1);
    EXPECT_EQ(occurred, 0);
    EXPECT_TRUE(io.query_flag());
}

} // namespace
