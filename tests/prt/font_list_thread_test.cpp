/*
 * Starts eight threads, holds them at a gate until all are running, then releases them together so
 * that their first lookups overlap. Each thread stores its result in its own slot, and the slots
 * are read only after every join. A last look at the list shows whether the fonts were added more
 * than once.
 */
#include "prt/font_list.h"

#include "prt/font_fixtures.h"
#include "support/fresh_process.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qorprt {
namespace {

// Threads that print at once all make the first lookup: one of them scans, the others wait for
// its list, and every face is in it once.
TEST(FontListThreads, ConcurrentFirstLookupsScanOnce)
{
    // the first lookups of the process
    if (!qortest::freshProcess())
        return;
    qortest::TempDir dir;
    const char* const files[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                 "DejaVuSansMono.ttf"};
    for (const char* file : files)
        ASSERT_EQ(symlink(test::dejavu(file).c_str(), (dir.path() + "/" + file).c_str()), 0);
    ASSERT_EQ(setenv("QOR_PRT_FONT_DIRS", dir.path().c_str(), 1), 0);

    constexpr int kThreads = 8;
    std::mutex mutex;
    std::condition_variable cv;
    bool go = false;
    int ready = 0;
    std::vector<std::string> paths(kThreads);
    // -1 means the thread stored nothing and -2 that its lookup failed, so 0 can only be a face
    // index. Both vectors have their full size before the threads start, so no slot moves while it
    // is written.
    std::vector<int> found(kThreads, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++ready;
                cv.notify_all();
                // Waiting gives up the mutex, which lets the other threads count themselves in.
                cv.wait(lock, [&] { return go; });
            }
            int index = -1;
            const bool ok = t % 2 ? find_font_file(paths[t], index, "dejavu sans", 0x700)
                                  : find_font_file(paths[t], index, "times", 0);
            found[t] = ok ? index : -2;
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(60), [&] { return ready == kThreads; }));
        go = true;
        cv.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(found[t], 0) << "thread " << t;
        EXPECT_EQ(paths[t], dir.path() + (t % 2 ? "/DejaVuSans-Bold.ttf" : "/DejaVuSerif.ttf"))
            << "thread " << t;
    }
    // A second scan appended to the first would give eight faces instead of four.
    EXPECT_EQ(font_list_snapshot().size(), std::size(files));
}

} // namespace
} // namespace qorprt
