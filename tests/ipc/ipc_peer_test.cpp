/*
 * Exchanges a fixed script of frames with a Python process over TCP or a pipe. A thread runs the
 * process while the test waits for its ready file, connects to the address in it, reads a first
 * batch and sends its own frames. A second batch mixes good frames with refused ones, and a
 * cut-off payload ends the channel. The order of reads and writes must match the peer's script,
 * and the peer's printed output is compared only after the thread is joined.
 */
#include "ipc/ipc.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

using qoripc::IPC;

namespace {

constexpr unsigned kGui = qoripc::kTypeGui;

// Frames the library sends; the peer prints each as "type id length payload-hex".
struct Sent {
    unsigned type;
    int id;
    std::vector<unsigned char> payload;
};

std::vector<Sent> framesToSend()
{
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    std::vector<unsigned char> big(70000);
    // The pattern wraps at a byte: index 36 gives 255 and index 37 gives 262, stored as 6.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i * 7 + 3);
    // Covers an empty payload, a negative id, every byte value and a length above 65535.
    return {
        {kGui, 1, {}},
        {qoripc::kTypePrinter, 2, {'a'}},
        {qoripc::kTypeNotify, -3, all},
        {qoripc::kTypeCommand, 4, big},
        {kGui, 5, {'d', 'o', 'n', 'e'}},
    };
}

class PeerTest : public ::testing::TestWithParam<std::string> {};

// The library against a peer that builds and decodes frames with Python's struct module.
TEST_P(PeerTest, FramesMatchAnIndependentPeer)
{
    const bool tcp = GetParam() == "tcp";
    qortest::TempDir dir;
    std::string ready = dir.path() + "/ready";
    std::string args = tcp ? "tcp " + ready : "unix " + ready + " " + dir.path() + "/peer.sock";
    qortest::ProcessResult peer;
    // runCommand() fills peer when the process is done, so it needs its own thread. From here on
    // the checks are EXPECT, because returning early would destroy a joinable thread and terminate
    // the program.
    std::thread runner([&] {
        peer = qortest::runCommand("/usr/bin/python3 " + qortest::sourcePath("tests/ipc/ipc_peer.py") + " " +
                                   args);
    });
    // The file holds a port number for TCP and an endpoint path for the pipe. Empty text counts as
    // not connected and is tested first, since std::stoi throws on it.
    const std::string address = qortest::waitForFile(ready);
    std::unique_ptr<IPC> channel;
    bool connected = false;
    if (tcp) {
        auto c = std::make_unique<qoripc::TCP>();
        connected = !address.empty() &&
                    c->connect("127.0.0.1", static_cast<unsigned short>(std::stoi(address)), 5000);
        channel = std::move(c);
    } else {
        auto c = std::make_unique<qoripc::Pipe>();
        connected = !address.empty() && c->connect(address.c_str());
        channel = std::move(c);
    }
    if (!connected) {
        // FAIL returns from the test, so the thread has to be joined before it.
        runner.join();
        FAIL() << "peer not reachable at '" << address << "'";
    }

    struct Expect {
        bool ok;
        int id;
        std::string payload;
    };
    const Expect first[] = {{true, 7, "hello"}, {true, 8, ""}, {true, 9, "split"}};
    for (size_t i = 0; i < std::size(first); ++i) {
        int id = 0;
        std::string got;
        EXPECT_TRUE(channel->read_msg(kGui, id, got, 1024, 5000)) << "frame " << i;
        EXPECT_EQ(id, first[i].id) << "frame " << i;
        EXPECT_EQ(got, first[i].payload) << "frame " << i;
    }

    std::string expected;
    for (const Sent& s : framesToSend()) {
        EXPECT_TRUE(channel->write_msg(s.type, s.id, s.payload));
        char line[64];
        // Only the fixed-size part goes through the buffer; the hex of 70000 bytes would not fit.
        // The frame with payload 'a' gives its type in eight digits, then "2 1 61".
        std::snprintf(line, sizeof line, "%08x %d %zu ", s.type, s.id, s.payload.size());
        expected += line + qortest::hexBytes(s.payload.data(), s.payload.size()) + "\n";
    }

    const Expect second[] = {
        {false, 0, ""}, // oversized: consumed, the frame hidden in it is not seen
        {true, 10, "after oversize"},
        {false, 0, ""}, // length field below 4
        {true, 12, "ok"},
    };
    for (size_t i = 0; i < std::size(second); ++i) {
        int id = 0;
        // Filled beforehand so that a refused frame must be seen to clear it.
        std::string got = "stale";
        EXPECT_EQ(channel->read_msg(kGui, id, got, 1024, 5000), second[i].ok) << "frame " << i;
        EXPECT_EQ(got, second[i].payload) << "frame " << i;
        if (second[i].ok) {
            EXPECT_EQ(id, second[i].id) << "frame " << i;
        }
    }
    // a short payload, then the peer goes
    int id = 0;
    // Here a failed read still hands over the id and the bytes that came, unlike the refused
    // frames above, which leave the payload empty.
    std::vector<char> got;
    EXPECT_FALSE(channel->read_msg(kGui, id, got, 1024, 5000));
    EXPECT_EQ(id, 13);
    EXPECT_EQ(std::string(got.begin(), got.end()), "short"); // what arrived, not the announced size
    EXPECT_TRUE(channel->eof());

    runner.join();
    EXPECT_EQ(peer.status, 0);
    EXPECT_EQ(peer.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Transports, PeerTest, ::testing::Values("tcp", "pipe"));

} // namespace
