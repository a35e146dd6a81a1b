#include "channel_pair.h"
#include "ipc/ipc.h"
#include "ipc/select_thread.h"
#include "support/ipc_frame.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <thread>
#include <unistd.h>

using qoripc::IPC;

namespace {

constexpr unsigned kType = qoripc::kTypePrinter;
constexpr auto kPatience = std::chrono::seconds(10);

// Counts callback calls; tests wait on it instead of sleeping.
struct Calls {
    std::mutex mutex;
    std::condition_variable cond;
    int count = 0;
    int frames = 0;
    int ends = 0;

    void add(int frame, int end)
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++count;
        frames += frame;
        ends += end;
        cond.notify_all();
    }
    bool waitCount(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cond.wait_for(lock, kPatience, [&] { return count >= n; });
    }
    int get()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
};

int taskCount()
{
    int n = 0;
    DIR* dir = ::opendir("/proc/self/task");
    while (dirent* e = ::readdir(dir))
        n += e->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

// The thread count before a test starts threads of its own. A first thread is started and
// joined beforehand, so that helper threads a runtime adds with the first one (as
// ThreadSanitizer does) are already counted; then the count is left to settle.
int baselineTaskCount()
{
    std::thread([] {}).join();
    int n = taskCount();
    for (int quiet = 0; quiet < 20;) {
        ::usleep(2000);
        int now = taskCount();
        quiet = now == n ? quiet + 1 : 0;
        n = now;
    }
    return n;
}

// A joined thread may still be listed for a moment while the kernel finishes its exit.
bool waitTaskCount(int n)
{
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (taskCount() != n) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        ::usleep(1000);
    }
    return true;
}

void countOnly(void* user, IPC*)
{
    static_cast<Calls*>(user)->add(0, 0);
}

// Reads one frame per call; at end of stream counts the end.
void readOne(void* user, IPC* channel)
{
    int id = 0;
    std::string payload;
    bool ok = channel->read_msg(kType, id, payload, 1024, 1000);
    static_cast<Calls*>(user)->add(ok ? 1 : 0, channel->eof() ? 1 : 0);
}

// At end of stream the channel deletes itself, as a server would.
void readOrDelete(void* user, IPC* channel)
{
    int id = 0;
    std::string payload;
    bool ok = channel->read_msg(kType, id, payload, 1024, 1000);
    bool end = !ok && channel->eof();
    if (end)
        delete channel;
    static_cast<Calls*>(user)->add(ok ? 1 : 0, end ? 1 : 0);
}

// Waits until the select thread has finished a whole pass that began after the call: two frames
// written one after the other to a sentinel channel are reported. Whatever was readable before the
// call was seen in that pass or an earlier one, so a callback that has not come by then is not coming.
bool waitForFullPass()
{
    auto sentinel = qortest::tcpPair();
    if (!sentinel.a || !sentinel.b)
        return false;
    Calls calls;
    if (!sentinel.b->setDataCallback(readOne, &calls))
        return false;
    bool passed = true;
    // the second frame is reported in a later pass than the first, which has then ended
    for (int pass = 1; pass <= 2 && passed; ++pass)
        passed = sentinel.a->write_msg(kType, pass, std::string("pass")) && calls.waitCount(pass);
    sentinel.b->setDataCallback(nullptr, nullptr);
    return passed;
}

TEST(SelectThreadTest, OneCallPerArming)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    Calls calls;
    ASSERT_TRUE(pair.b->setDataCallback(countOnly, &calls));
    ASSERT_TRUE(pair.a->write_msg(kType, 1, std::string("one")));
    ASSERT_TRUE(calls.waitCount(1));
    ASSERT_TRUE(pair.a->write_msg(kType, 2, std::string("two")));
    ASSERT_TRUE(waitForFullPass());
    EXPECT_EQ(calls.get(), 1); // not re-armed: not called again

    int id = 0;
    std::string got;
    ASSERT_TRUE(pair.b->read_msg(kType, id, got, 100, 1000)); // re-arms
    EXPECT_EQ(got, "one");
    ASSERT_TRUE(calls.waitCount(2)); // "two" is still pending
    EXPECT_TRUE(pair.b->setDataCallback(nullptr, nullptr));
}

TEST(SelectThreadTest, EmptyFramesKeepTheChannelArmed)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    Calls calls;
    ASSERT_TRUE(pair.b->setDataCallback(readOne, &calls));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pair.a->write_msg(kType, i, std::string()));
        ASSERT_TRUE(calls.waitCount(i + 1)) << "frame " << i;
    }
    EXPECT_EQ(calls.frames, 3);
    EXPECT_TRUE(pair.b->setDataCallback(nullptr, nullptr));
}

// A frame the callback refuses must not leave the channel unwatched: the frames
// behind it, already received with it, are still reported.
TEST(SelectThreadTest, RefusedFrameKeepsTheChannelArmed)
{
    struct Case {
        std::string refused;
    };
    const Case cases[] = {{qortest::frameHeader(kType, 2, 1)},
                          {qortest::frameHeader(kType, -1, 1)},
                          {qortest::frameHeader(kType, 0, 1)},
                          {qortest::frameHeader(kType, 2004, 1) + std::string(2000, 'z')}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto pair = qortest::tcpPair();
        ASSERT_TRUE(pair.a && pair.b) << "case " << i;
        Calls calls;
        const std::string bytes = cases[i].refused + qortest::frame(kType, 1, "x");
        ASSERT_TRUE(pair.b->setDataCallback(readOne, &calls)) << "case " << i;
        ASSERT_TRUE(pair.a->write(bytes.data(), static_cast<int>(bytes.size()))) << "case " << i;
        std::unique_lock<std::mutex> lock(calls.mutex);
        EXPECT_TRUE(calls.cond.wait_for(lock, kPatience, [&] { return calls.frames == 1; }))
            << "case " << i << " calls " << calls.count;
        lock.unlock();
        EXPECT_TRUE(pair.b->setDataCallback(nullptr, nullptr)) << "case " << i;
    }
}

TEST(SelectThreadTest, FramesArrivingTogetherAreEachReported)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    Calls calls;
    ASSERT_TRUE(pair.b->setDataCallback(readOne, &calls));
    std::string three;
    for (int i = 0; i < 3; ++i)
        three += qortest::frame(kType, i, "x");
    ASSERT_TRUE(pair.a->write(three.data(), static_cast<int>(three.size()))); // one chunk on the wire
    std::unique_lock<std::mutex> lock(calls.mutex);
    EXPECT_TRUE(calls.cond.wait_for(lock, kPatience, [&] { return calls.frames == 3; })) << calls.frames;
    lock.unlock();
    EXPECT_TRUE(pair.b->setDataCallback(nullptr, nullptr));
}

TEST(SelectThreadTest, EndOfStreamReportedOnce)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    Calls calls;
    ASSERT_TRUE(pair.b->setDataCallback(readOne, &calls));
    ASSERT_TRUE(pair.a->write_msg(kType, 1, std::string("last")));
    pair.a->close();
    {
        std::unique_lock<std::mutex> lock(calls.mutex);
        ASSERT_TRUE(calls.cond.wait_for(lock, kPatience, [&] { return calls.ends >= 1; }));
    }
    ASSERT_TRUE(waitForFullPass());
    std::lock_guard<std::mutex> lock(calls.mutex);
    EXPECT_EQ(calls.frames, 1);
    EXPECT_EQ(calls.ends, 1);
    EXPECT_TRUE(pair.b->eof());
}

TEST(SelectThreadTest, ThreadLivesWhileCallbacksAreRegistered)
{
    auto first = qortest::tcpPair();
    auto second = qortest::tcpPair();
    ASSERT_TRUE(first.b && second.b);
    Calls calls;
    int before = baselineTaskCount();
    ASSERT_TRUE(first.b->setDataCallback(countOnly, &calls));
    EXPECT_TRUE(waitTaskCount(before + 1));
    ASSERT_TRUE(second.b->setDataCallback(countOnly, &calls));
    EXPECT_EQ(taskCount(), before + 1); // one thread serves both
    EXPECT_TRUE(first.b->setDataCallback(nullptr, nullptr));
    EXPECT_FALSE(first.b->setDataCallback(nullptr, nullptr)); // nothing left to remove
    EXPECT_TRUE(second.b->setDataCallback(nullptr, nullptr));
    EXPECT_TRUE(waitTaskCount(before));                       // joined
    ASSERT_TRUE(first.b->setDataCallback(countOnly, &calls)); // a fresh thread
    EXPECT_TRUE(waitTaskCount(before + 1));
    EXPECT_TRUE(first.b->setDataCallback(nullptr, nullptr));
    EXPECT_TRUE(waitTaskCount(before));
}

TEST(SelectThreadTest, RegistrationIsInEffectOnReturn)
{
    auto pair = qortest::tcpPair();
    ASSERT_TRUE(pair.a && pair.b);
    Calls wrong;
    Calls right;
    ASSERT_TRUE(pair.a->write_msg(kType, 1, std::string("waiting")));
    ASSERT_TRUE(pair.b->setDataCallback(countOnly, &wrong));
    ASSERT_TRUE(wrong.waitCount(1));
    // registering again replaces callback and user pointer, and arms the channel
    ASSERT_TRUE(pair.b->setDataCallback(readOne, &right));
    ASSERT_TRUE(right.waitCount(1));
    EXPECT_EQ(wrong.get(), 1);
    EXPECT_EQ(right.frames, 1);
    EXPECT_TRUE(pair.b->setDataCallback(nullptr, nullptr));

    // after unregistration the callback is never called: the channel can go at once
    auto gone = qortest::tcpPair();
    ASSERT_TRUE(gone.a && gone.b);
    ASSERT_TRUE(gone.b->setDataCallback(countOnly, &wrong));
    EXPECT_TRUE(gone.b->setDataCallback(nullptr, nullptr));
    gone.a->write_msg(kType, 2, std::string("late"));
    gone.b.reset();
    ASSERT_TRUE(waitForFullPass());
    EXPECT_EQ(wrong.get(), 1);
}

TEST(SelectThreadTest, CallbackMayDeleteItsChannel)
{
    Calls calls;
    int before = baselineTaskCount();
    std::vector<qortest::ChannelPair> pairs;
    for (int i = 0; i < 3; ++i) {
        pairs.push_back(qortest::tcpPair());
        ASSERT_TRUE(pairs.back().b);
        ASSERT_TRUE(pairs.back().b->setDataCallback(readOrDelete, &calls));
    }
    for (auto& p : pairs) {
        p.b.release(); // owned by its callback from now on
        ASSERT_TRUE(p.a->write_msg(kType, 1, std::string("bye")));
        p.a->close();
    }
    std::unique_lock<std::mutex> lock(calls.mutex);
    ASSERT_TRUE(calls.cond.wait_for(lock, kPatience, [&] { return calls.ends == 3; }));
    EXPECT_EQ(calls.frames, 3);
    lock.unlock();
    // the last one took the thread with it; a new registration starts another
    auto again = qortest::tcpPair();
    ASSERT_TRUE(again.b->setDataCallback(countOnly, &calls));
    EXPECT_TRUE(again.b->setDataCallback(nullptr, nullptr));
    EXPECT_TRUE(waitTaskCount(before)); // the detached thread ends on its own
}

TEST(SelectThreadTest, ReconnectedChannelIsWatchedAgain)
{
    qoripc::TCP server;
    ASSERT_TRUE(server.listen(0, "127.0.0.1"));
    auto port = static_cast<unsigned short>(qortest::localPort(server));
    qoripc::TCP client;
    Calls calls;
    ASSERT_TRUE(client.setDataCallback(readOne, &calls)); // before connecting
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(client.connect("127.0.0.1", port, 1000)) << "round " << round;
        std::unique_ptr<IPC> peer(server.accept(1000));
        ASSERT_TRUE(peer);
        ASSERT_TRUE(peer->write_msg(kType, round, std::string("hello")));
        ASSERT_TRUE(calls.waitCount(2 * round + 1)) << "round " << round;
        peer.reset(); // end of stream
        ASSERT_TRUE(calls.waitCount(2 * round + 2)) << "round " << round;
    }
    EXPECT_EQ(calls.frames, 2);
    EXPECT_EQ(calls.ends, 2);
    EXPECT_TRUE(client.setDataCallback(nullptr, nullptr));
}

TEST(SelectThreadTest, ManyChannelsReadAndRearmedConcurrently)
{
    constexpr int kChannels = 80; // more than a select set would hold
    constexpr int kFrames = 50;
    std::vector<qortest::ChannelPair> pairs(kChannels);
    std::vector<Calls> calls(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        pairs[i] = qortest::tcpPair();
        ASSERT_TRUE(pairs[i].b) << i;
        ASSERT_TRUE(pairs[i].b->setDataCallback(readOne, &calls[i]));
    }
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int k = 0; k < kFrames; ++k)
                for (int i = w; i < kChannels; i += 4)
                    pairs[i].a->write_msg(kType, k, std::string(16 + k, 'f'));
        });
    }
    for (auto& t : writers)
        t.join();
    for (int i = 0; i < kChannels; ++i) {
        std::unique_lock<std::mutex> lock(calls[i].mutex);
        EXPECT_TRUE(calls[i].cond.wait_for(lock, kPatience, [&] { return calls[i].frames == kFrames; }))
            << "channel " << i << " got " << calls[i].frames;
    }
    // registrations from several threads while the select thread works
    std::vector<std::thread> changers;
    for (int w = 0; w < 4; ++w) {
        changers.emplace_back([&, w] {
            for (int i = w; i < kChannels; i += 4)
                EXPECT_TRUE(pairs[i].b->setDataCallback(nullptr, nullptr));
        });
    }
    for (auto& t : changers)
        t.join();
}

// The last unregistration waits for the thread to end; a registration that starts
// the next thread meanwhile must not keep it waiting for that thread as well.
TEST(SelectThreadTest, LastUnregistrationRacingARegistration)
{
    auto first = qortest::tcpPair();
    auto second = qortest::tcpPair();
    ASSERT_TRUE(first.b && second.b);
    Calls calls;
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(first.b->setDataCallback(countOnly, &calls)) << "round " << round;
        std::mutex mutex;
        std::condition_variable cond;
        bool removed = false;
        std::thread remover([&] {
            EXPECT_TRUE(first.b->setDataCallback(nullptr, nullptr)) << "round " << round;
            std::lock_guard<std::mutex> lock(mutex);
            removed = true;
            cond.notify_all();
        });
        EXPECT_TRUE(second.b->setDataCallback(countOnly, &calls)) << "round " << round;
        bool returned;
        {
            // the second registration stays while the first one's removal is awaited
            std::unique_lock<std::mutex> lock(mutex);
            returned = cond.wait_for(lock, kPatience, [&] { return removed; });
        }
        EXPECT_TRUE(second.b->setDataCallback(nullptr, nullptr)) << "round " << round;
        remover.join();
        ASSERT_TRUE(returned) << "round " << round;
    }
}

TEST(SelectThreadTest, StartThreadAndWake)
{
    std::atomic<int> ran{0};
    pthread_t thread;
    ASSERT_EQ(qoripc::startThread(
                  &thread,
                  [](void* arg) -> void* {
                      static_cast<std::atomic<int>*>(arg)->fetch_add(1);
                      return nullptr;
                  },
                  &ran),
              0);
    ::pthread_join(thread, nullptr);
    EXPECT_EQ(ran, 1);
    qoripc::wakeSelectThread(true); // no thread: returns at once
    qoripc::wakeSelectThread(false);
}

} // namespace
