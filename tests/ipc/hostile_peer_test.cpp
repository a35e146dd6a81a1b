// Peers that misbehave (tests/ipc/hostile_peer.py) beside one that behaves: the select thread
// keeps serving the good one, and the bad one fails alone.
#include "channel_pair.h"
#include "ipc/ipc.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using qoripc::IPC;

namespace {

constexpr unsigned kGui = qoripc::kTypeGui;
constexpr auto kPatience = std::chrono::seconds(40);
// An echo must come back within this: far above any honest round trip, far below the 10 s a
// frame may take, which is how long a stalled frame used to hold every channel.
constexpr int kEchoDeadlineMs = 3000;

// One channel the test serves with the echo callback.
struct Served {
    std::unique_ptr<IPC> channel;
    std::mutex mutex;
    std::condition_variable cond;
    int frames = 0;
    bool ended = false;

    bool waitEnded()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, kPatience, [&] { return ended; });
    }
};

// Answers each frame with the same frame, as a server would; records the end of the channel.
void echo(void* user, IPC* channel)
{
    auto* served = static_cast<Served*>(user);
    int id = 0;
    std::string payload;
    bool ok = channel->read_msg(kGui, id, payload, INT_MAX, 1000);
    if (ok)
        channel->write_msg(kGui, id, payload);
    std::lock_guard<std::mutex> lock(served->mutex);
    served->frames += ok;
    served->ended = served->ended || (!ok && (channel->eof() || channel->error()));
    served->cond.notify_all();
}

class HostilePeerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HostilePeerTest, OtherChannelsKeepBeingServed)
{
    const std::string mode = GetParam();
    qoripc::TCP listener;
    ASSERT_TRUE(listener.listen(0, "127.0.0.1"));
    const int port = qortest::localPort(listener);

    qoripc::TCP good;
    ASSERT_TRUE(good.connect("127.0.0.1", static_cast<unsigned short>(port), 5000));
    Served goodSide;
    goodSide.channel.reset(listener.accept(5000));
    ASSERT_TRUE(goodSide.channel);
    ASSERT_TRUE(goodSide.channel->setDataCallback(echo, &goodSide));

    qortest::ProcessResult peer;
    std::thread runner([&] {
        peer = qortest::runCommand("/usr/bin/python3 " + qortest::sourcePath("tests/ipc/hostile_peer.py") +
                                   " " + mode + " " + std::to_string(port));
    });
    Served badSide;
    badSide.channel.reset(listener.accept(10000));
    if (!badSide.channel) {
        runner.join();
        FAIL() << mode << ": the peer did not connect";
    }
    ASSERT_TRUE(badSide.channel->setDataCallback(echo, &badSide));

    // the good peer keeps asking while the bad one is served
    std::atomic<bool> stop{false};
    int asked = 0;
    int answered = 0;
    std::thread pinger([&] {
        // a few rounds at least, however soon the bad peer is done
        while (!stop || asked < 5) {
            int id = 0;
            std::string got;
            ++asked;
            if (good.write_msg(kGui, asked, "ping " + std::to_string(asked)) &&
                good.read_msg(kGui, id, got, 100, kEchoDeadlineMs) && id == asked)
                ++answered;
            else
                break;
        }
    });
    const bool ended = badSide.waitEnded();
    stop = true;
    pinger.join();
    EXPECT_TRUE(ended) << mode;
    EXPECT_GT(asked, 0) << mode;
    EXPECT_EQ(answered, asked) << mode << ": an echo did not come back within " << kEchoDeadlineMs << " ms";
    if (mode == "silent")
        EXPECT_GT(badSide.frames, 0) << mode; // echoed until the replies had nowhere to go
    else
        EXPECT_EQ(badSide.frames, 0) << mode;
    if (mode == "huge")
        EXPECT_TRUE(badSide.channel->eof()) << mode;
    else
        EXPECT_TRUE(badSide.channel->error()) << mode; // a stalled frame or a stalled send

    badSide.channel.reset(); // the peer sees the connection go and ends
    runner.join();
    EXPECT_EQ(peer.status, 0) << peer.out;
    EXPECT_TRUE(goodSide.channel->setDataCallback(nullptr, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Peers, HostilePeerTest, ::testing::Values("drip", "silent", "huge"));

// A header may announce any length up to the caller's maximum: the payload buffer holds what came.
TEST(HostileFrameTest, AnnouncedLengthIsNeverAllocatedAhead)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    const unsigned char header[12] = {0x16, 'G', 'U', 'I', 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 9};
    ASSERT_TRUE(pair.a->write(header, 12));
    ASSERT_TRUE(pair.a->write("0123456789", 10));
    pair.a->close();
    int id = 0;
    std::vector<char> got;
    EXPECT_FALSE(pair.b->read_msg(kGui, id, got, INT_MAX, 5000));
    EXPECT_EQ(id, 9);
    EXPECT_EQ(std::string(got.begin(), got.end()), "0123456789");
    EXPECT_TRUE(pair.b->eof());
}

// A peer that never reads cannot hold a writer for ever: the send fails, and so does the channel.
TEST(HostileFrameTest, SendToAPeerThatNeverReadsFails)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    const std::string big(32 << 20, 'b'); // far more than the socket buffers hold
    EXPECT_FALSE(pair.b->write_msg(kGui, 1, big));
    EXPECT_TRUE(pair.b->error());
    EXPECT_FALSE(pair.b->write_msg(kGui, 2, std::string("after")));
    // the peer gets what was sent, then the end
    std::vector<char> sink(1 << 20);
    int64_t total = 0;
    for (int n; (n = pair.a->read(sink.data(), static_cast<int>(sink.size()), 5000)) > 0;)
        total += n;
    EXPECT_LT(total, int64_t(big.size()) + 12);
    EXPECT_TRUE(pair.a->eof() || pair.a->error());
}

struct Gate {
    std::mutex mutex;
    std::condition_variable cond;
    bool entered = false;
    bool released = false;
    int calls = 0;
};

// Blocks in the callback until the test releases it.
void blockInCallback(void* user, IPC* channel)
{
    auto* gate = static_cast<Gate*>(user);
    int id = 0;
    std::string payload;
    channel->read_msg(kGui, id, payload, 100, 1000);
    std::unique_lock<std::mutex> lock(gate->mutex);
    ++gate->calls;
    gate->entered = true;
    gate->cond.notify_all();
    gate->cond.wait_for(lock, kPatience, [&] { return gate->released; });
}

void countCall(void* user, IPC* channel)
{
    auto* gate = static_cast<Gate*>(user);
    int id = 0;
    std::string payload;
    channel->read_msg(kGui, id, payload, 100, 1000);
    std::lock_guard<std::mutex> lock(gate->mutex);
    ++gate->calls;
    gate->cond.notify_all();
}

// No lock that other threads need is held while a callback runs.
TEST(CallbackLockTest, RegistrationReturnsWhileACallbackRuns)
{
    auto busy = qortest::tcpPair();
    auto other = qortest::tcpPair();
    ASSERT_TRUE(busy.a && busy.b && other.a && other.b);
    Gate gate;
    Gate counted;
    ASSERT_TRUE(busy.b->setDataCallback(blockInCallback, &gate));
    ASSERT_TRUE(busy.a->write_msg(kGui, 1, std::string("hold")));
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        ASSERT_TRUE(gate.cond.wait_for(lock, kPatience, [&] { return gate.entered; }));
    }
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
    bool results[3] = {};
    std::thread registrar([&] {
        bool r0 = other.b->setDataCallback(countCall, &counted);
        bool r1 = other.b->setDataCallback(countCall, &counted); // a replacement
        bool r2 = other.a->write_msg(kGui, 2, std::string("queued"));
        std::lock_guard<std::mutex> lock(mutex);
        results[0] = r0;
        results[1] = r1;
        results[2] = r2;
        done = true;
        cond.notify_all();
    });
    bool returned;
    {
        std::unique_lock<std::mutex> lock(mutex);
        returned = cond.wait_for(lock, kPatience, [&] { return done; });
    }
    EXPECT_TRUE(returned);
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.released = true;
        gate.cond.notify_all();
    }
    registrar.join();
    EXPECT_TRUE(results[0] && results[1] && results[2]);
    // the other channel's frame is served once the callback has returned
    {
        std::unique_lock<std::mutex> lock(counted.mutex);
        EXPECT_TRUE(counted.cond.wait_for(lock, kPatience, [&] { return counted.calls == 1; }));
    }
    EXPECT_TRUE(other.b->setDataCallback(nullptr, nullptr));
    EXPECT_TRUE(busy.b->setDataCallback(nullptr, nullptr));
}

struct RawInput {
    std::mutex mutex;
    std::condition_variable cond;
    std::string bytes;
    bool ended = false;
};

void readRaw(void* user, IPC* channel)
{
    auto* input = static_cast<RawInput*>(user);
    char buffer[64];
    int n = channel->read(buffer, sizeof buffer, 1000);
    std::lock_guard<std::mutex> lock(input->mutex);
    input->bytes.append(buffer, static_cast<size_t>(n));
    // the end shows once every byte before it has been taken
    input->ended = input->ended || (n == 0 && channel->eof());
    input->cond.notify_all();
}

// Input that is no frame reaches a callback that reads raw bytes, in chunks of any size.
TEST(CallbackLockTest, RawReadersGetTheirBytes)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    RawInput input;
    ASSERT_TRUE(pair.b->setDataCallback(readRaw, &input));
    std::string sent;
    for (int i = 0; i < 40; ++i) {
        std::string chunk = "chunk " + std::to_string(i) + ";";
        ASSERT_TRUE(pair.a->write(chunk.data(), static_cast<int>(chunk.size())));
        sent += chunk;
    }
    pair.a->close();
    std::unique_lock<std::mutex> lock(input.mutex);
    EXPECT_TRUE(input.cond.wait_for(lock, kPatience, [&] { return input.ended; }));
    EXPECT_EQ(input.bytes, sent);
    lock.unlock();
    EXPECT_TRUE(pair.b->setDataCallback(nullptr, nullptr));
}

} // namespace
