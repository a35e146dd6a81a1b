/*
 * Pins the exact text performance_report builds from two sets of dialog stamps, the PC's first and
 * the terminal's second. Each printed duration is the gap between a stamp and the one before it,
 * in the order start, css, html, draw. A side left at its defaults gets no section.
 */
#include "viewer/results/performance_report.h"

#include <gtest/gtest.h>

using namespace panelscope;

namespace {

DialogStatistics stats(int64_t s0, int32_t n0, int64_t s1, int32_t n1, int64_t s2, int32_t n2, int64_t s3,
                       int32_t n3)
{
    DialogStatistics out;
    out.start = {s0, n0};
    out.css = {s1, n1};
    out.html = {s2, n2};
    out.draw = {s3, n3};
    return out;
}

TEST(PerformanceReport, Text)
{
    const DialogStatistics none;
    // nanoseconds that go back across a second boundary still give the right milliseconds
    const DialogStatistics pc = stats(100, 900000000, 101, 100000000, 101, 150000000, 102, 0);
    // Draw runs from 10 ms to 10.999999 ms, and the 0.999999 ms between prints as 0: fractions are
    // cut, not rounded.
    const DialogStatistics terminal = stats(5, 0, 5, 3000000, 5, 10000000, 5, 10999999);
    EXPECT_EQ(performance_report(none, none), "**** Statistics ****\nNo dialog");
    EXPECT_EQ(performance_report(pc, none),
              "**** Statistics ****\nPC:\n   CSS\t200ms\n   HTML\t50ms\n   Draw\t850ms\n");
    EXPECT_EQ(performance_report(none, terminal),
              "**** Statistics ****\n\nTerminal:\n   CSS\t3ms\n   HTML\t7ms\n   Draw\t0ms\n");
    EXPECT_EQ(performance_report(pc, terminal),
              "**** Statistics ****\nPC:\n   CSS\t200ms\n   HTML\t50ms\n   Draw\t850ms\n"
              "\nTerminal:\n   CSS\t3ms\n   HTML\t7ms\n   Draw\t0ms\n");
    // a stamp never set (0) against a set one does not overflow
    const DialogStatistics partial = stats(INT64_C(9000000000000), 0, 0, 0, 0, 0, 0, 0);
    EXPECT_NE(performance_report(partial, none).find("CSS\t-2147483648ms"), std::string::npos);
}

} // namespace
