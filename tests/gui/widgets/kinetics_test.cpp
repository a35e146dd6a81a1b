// The velocity tracker and the kinetic curve on the manual clock.
#include "gui/widgets/kinetic_curve.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/velocity_tracker.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

using qorgui::KineticCurve;
using qorgui::ManualClock;
using qorgui::VelocityTracker;

TEST(VelocityTrackerTest, TravelledDistance)
{
    struct Case {
        int dx, dy;
        int want;
    };
    const Case cases[] = {{30, 0, 30}, {0, -30, 30}, {30, 30, 40}, {-30, 30, 40}, {3, 4, 5}, {0, 0, 0}};
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ManualClock clock;
        VelocityTracker t;
        t.reset(100, 100);
        clock.advance(10);
        t.add_sample(100 + cases[i].dx, 100 + cases[i].dy);
        EXPECT_EQ(t.travelled, cases[i].want) << "case " << i;
        EXPECT_EQ(t.newest().dx, cases[i].dx) << "case " << i;
        EXPECT_EQ(t.newest().dt, 10) << "case " << i;
    }
}

// Samples of (dx, dt) along x, then the velocity over a window.
TEST(VelocityTrackerTest, Velocity)
{
    struct Case {
        std::vector<std::pair<int, int>> moves; // dx, dt
        int window;
        int want_vx;
        int want_used;
    };
    std::vector<std::pair<int, int>> twenty(20, {10, 5});
    twenty[0] = {1000, 5}; // the oldest four fall out of the ring
    const Case cases[] = {
        {{{10, 10}, {20, 10}, {30, 10}}, 200, 2000, 3},
        // the newest sample counts even when it alone exceeds the window
        {{{10, 10}, {500, 300}}, 200, 1666, 1},
        // older samples count only while the sum has not yet exceeded the window
        {{{100, 100}, {100, 100}, {100, 150}}, 200, 800, 2},
        {{{100, 100}, {100, 100}, {100, 100}}, 200, 1000, 3},
        {twenty, 200, 2000, 16},
        // a negative window uses none; no motion or no time gives 0
        {{{10, 10}}, -1, 0, 0},
        {{{0, 10}, {0, 10}}, 200, 0, 2},
        {{{10, 0}}, 200, 0, 1},
        {{}, 200, 0, 0},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        ManualClock clock;
        VelocityTracker t;
        int x = 0;
        t.reset(x, 0);
        for (const auto& m : cases[i].moves) {
            clock.advance(m.second);
            x += m.first;
            t.add_sample(x, 0);
        }
        int vx = -1, vy = -1;
        EXPECT_EQ(t.velocity(vx, vy, cases[i].window), cases[i].want_used) << "case " << i;
        EXPECT_EQ(vx, cases[i].want_vx) << "case " << i;
        EXPECT_EQ(vy, 0) << "case " << i;
        EXPECT_EQ(t.count, int(cases[i].moves.size())) << "case " << i;
    }
}

// A scroller as the dialog, its scroll areas and menu lists drive one: drag samples every 10 ms,
// a release, then the kinetic step every 0.05 s on the layer's timers.
struct Scroller {
    VelocityTracker tracker;
    KineticCurve curve;
    int offset = 0;
    int largest = INT_MAX;
    std::vector<int> steps;

    void fling(int start_y, int speed, int moves)
    {
        int y = start_y;
        tracker.reset(0, y);
        for (int i = 0; i < moves; ++i) {
            static_cast<ManualClock&>(qorgui::current_clock()).advance(10);
            y += speed / 100;
            tracker.add_sample(0, y);
        }
        int vx = 0, vy = 0;
        tracker.velocity(vx, vy, 200);
        if (vy == 0)
            return;
        curve.start(offset, vy);
        qorgui::add_timeout(KineticCurve::kStepSeconds, step, this);
    }
    static void step(void* data)
    {
        auto* s = static_cast<Scroller*>(data);
        const double t = qorgui::kinetic_progress(s->tracker.last_time, qorgui::now_ms());
        s->offset = qorgui::kinetic_limit(s->curve.at(t), s->largest);
        s->steps.push_back(s->offset);
        if (t < 1)
            qorgui::repeat_timeout(KineticCurve::kStepSeconds, step, s);
    }
};

TEST(KineticCurveTest, FlingOf1000PixelsPerSecondUpwardMoves281)
{
    // also across both wraps of now_ms: its unsigned difference keeps the movement going
    const int64_t starts[] = {1000000, (int64_t(1) << 32) - 400, (int64_t(1) << 31) - 400,
                              (int64_t(1) << 32) - 800};
    for (int64_t start : starts) {
        ManualClock clock(start);
        Scroller s;
        s.fling(500, -1000, 10); // the content moves up 10 px every 10 ms
        EXPECT_EQ(s.curve.p[0], 0) << start;
        EXPECT_EQ(s.curve.p[1], 250) << start;
        EXPECT_EQ(s.curve.p[3], 281) << start;
        clock.advance(2000);
        // 750 ms after the release, one step every 50 ms
        ASSERT_EQ(s.steps.size(), 15u) << start;
        EXPECT_EQ(s.offset, 281) << start;
        for (std::size_t i = 1; i < s.steps.size(); ++i) {
            EXPECT_GE(s.steps[i], s.steps[i - 1]) << start << " step " << i;
            // decelerating
            if (i >= 2) {
                EXPECT_LE(s.steps[i] - s.steps[i - 1], s.steps[i - 1] - s.steps[i - 2] + 1)
                    << start << " step " << i;
            }
        }
        EXPECT_EQ(clock.pending(), 0u) << start;
    }
}

TEST(KineticCurveTest, LimitsAndNoMotion)
{
    {
        // stops at the end of the document
        ManualClock clock;
        Scroller s;
        s.offset = 100;
        s.largest = 200;
        s.fling(500, -1000, 10);
        clock.advance(2000);
        EXPECT_EQ(s.offset, 200);
        // and at 0 going the other way
        Scroller back;
        back.offset = 100;
        back.fling(0, 1000, 10);
        clock.advance(2000);
        EXPECT_EQ(back.offset, 0);
        EXPECT_EQ(back.curve.p[3], 100 - 281);
    }
    {
        // a release without motion starts nothing
        ManualClock clock;
        Scroller s;
        s.offset = 40;
        s.fling(0, 0, 5);
        EXPECT_EQ(clock.pending(), 0u);
        EXPECT_EQ(s.offset, 40);
    }
}

TEST(KineticCurveTest, CurveValues)
{
    struct Case {
        int offset, velocity;
        double t;
        int want;
    };
    const Case cases[] = {
        {0, -1000, 0.0, 0},
        {0, -1000, 1.0, 281},
        {0, -1000, 0.5, 234},   // 3/8 x 250 + 3/8 x 281 + 1/8 x 281 = 234.25
        {100, 1000, 1.0, -181}, // the curve itself is not limited
        {7, 0, 0.3, 7},         // equal control values stay put whatever the rounding
        {-7, 0, 0.7, -7},
        {INT_MAX, -INT_MAX, 1.0, INT_MAX}, // truncation saturates
        {INT_MIN, INT_MAX, 1.0, INT_MIN},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KineticCurve c;
        c.start(cases[i].offset, cases[i].velocity);
        EXPECT_EQ(c.at(cases[i].t), cases[i].want) << "case " << i;
    }
    EXPECT_EQ(qorgui::kinetic_limit(250, 200), 200);
    EXPECT_EQ(qorgui::kinetic_limit(-5, 200), 0);
    EXPECT_EQ(qorgui::kinetic_limit(50, -10), 0);
    EXPECT_DOUBLE_EQ(qorgui::kinetic_progress(-100, 275), 0.5);
    EXPECT_DOUBLE_EQ(qorgui::kinetic_progress(INT32_MAX - 100, INT32_MIN + 274), 0.5);
    EXPECT_DOUBLE_EQ(qorgui::kinetic_progress(0, 5000), 1.0);
}

} // namespace
