/*
 * Polls a condition with 20 ms sleeps until it holds or the deadline passes, with one last test
 * after the deadline.
 */
#pragma once

#include <chrono>
#include <thread>

namespace qortest {

template <typename Condition> bool waitFor(Condition condition, int deadlineMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMs);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace qortest
