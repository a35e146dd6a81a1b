// The id counter of transactions and message ids: it wraps to 0 after the largest int instead of
// overflowing, and threads taking ids at once never get the same one.
#include "service/id_counter.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

TEST(IdCounter, StartsAtZeroAndWrapsToZeroAfterTheLargestInt)
{
    qorgui::IdCounter ids;
    EXPECT_EQ(ids.take(), 0);
    EXPECT_EQ(ids.take(), 1);
    ids.reset(INT_MAX - 1);
    const int32_t want[] = {INT_MAX - 1, INT_MAX, 0, 1};
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(ids.take(), want[i]) << "take " << i;
    ids.reset(-5); // a negative start counts as 0
    EXPECT_EQ(ids.take(), 0);
}

TEST(IdCounter, ThreadsNeverShareAnId)
{
    qorgui::IdCounter ids;
    ids.reset(INT_MAX - 200); // the wrap falls inside the run
    constexpr int kThreads = 4, kEach = 100;
    std::vector<std::vector<int32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, &mine = taken[t]] {
            for (int i = 0; i < kEach; ++i)
                mine.push_back(ids.take());
        });
    for (std::thread& t : threads)
        t.join();
    std::set<int32_t> all;
    for (const auto& mine : taken)
        for (int32_t id : mine) {
            EXPECT_GE(id, 0);
            all.insert(id);
        }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}
