// The timer layer: the manual clock's ordering and the toolkit's timeout semantics it copies, and
// the 32-bit millisecond clock.
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using qorgui::ManualClock;

// Collects what fired and when. record() appends to both vectors together, so index i in each
// describes the same call.
struct Recorder {
    std::vector<std::string> fired;
    std::vector<int> at_ms;
};

// The data pointer armed with record(), which lets one callback tell several timeouts apart. Only
// its address is handed over, so a Tag must outlive its timeout.
struct Tag {
    Recorder* recorder;
    std::string name;
};

void record(void* data)
{
    auto* tag = static_cast<Tag*>(data);
    tag->recorder->fired.push_back(tag->name);
    // Read inside the callback, so it captures the deadline the manual clock is standing at, not
    // the end of the step.
    tag->recorder->at_ms.push_back(qorgui::now_ms());
}

std::string joined(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v)
        out += (out.empty() ? "" : " ") + s;
    return out;
}

TEST(ManualClockTest, FiresInDeadlineOrderAtTheirDeadlines)
{
    ManualClock clock(5000);
    Recorder rec;
    Tag a{&rec, "a"}, b{&rec, "b"}, c{&rec, "c"}, d{&rec, "d"};
    qorgui::add_timeout(0.3, record, &a);
    qorgui::add_timeout(0.1, record, &b);
    qorgui::add_timeout(0.3, record, &c); // equal deadline: after a, armed first
    qorgui::add_timeout(2.0, record, &d);
    // Counted from now, not absolute: b is due at 5100 and the clock stands at 5000.
    EXPECT_EQ(clock.next_due_ms(), 100);
    // advance() returns how many callbacks ran. Stopping at 5299 leaves a and c one millisecond
    // short.
    EXPECT_EQ(clock.advance(299), 1);
    EXPECT_EQ(joined(rec.fired), "b");
    EXPECT_EQ(clock.advance(1), 2);
    EXPECT_EQ(joined(rec.fired), "b a c");
    EXPECT_EQ(rec.at_ms, (std::vector<int>{5100, 5300, 5300}));
    EXPECT_EQ(qorgui::now_ms(), 5300);
    EXPECT_EQ(clock.pending(), 1u);
    // d fires at 5000 + 2000 = 7000 although the step goes on to 15300.
    EXPECT_EQ(clock.advance(10000), 1);
    EXPECT_EQ(rec.at_ms.back(), 7000);
    EXPECT_EQ(qorgui::now_ms(), 15300);
    EXPECT_EQ(clock.next_due_ms(), -1);
}

// A 0.05 s ticker that counts itself and stops after `limit` runs.
struct Ticker {
    int runs = 0;
    int limit = 0;
    std::vector<int> at_ms;
    static void tick(void* data)
    {
        auto* t = static_cast<Ticker*>(data);
        t->at_ms.push_back(qorgui::now_ms());
        // The run is counted before the comparison, so limit 4 re-arms after runs 1 to 3 and the
        // fourth ends the ticker.
        if (++t->runs < t->limit)
            qorgui::repeat_timeout(0.05, tick, t);
    }
};

TEST(ManualClockTest, RepeatAndTimeoutsArmedByCallbacks)
{
    ManualClock clock(0);
    Ticker ticker;
    ticker.limit = 4;
    qorgui::add_timeout(0.05, Ticker::tick, &ticker);
    // one step runs every run that falls due within it, each at its own deadline
    EXPECT_EQ(clock.advance(175), 3);
    EXPECT_EQ(ticker.at_ms, (std::vector<int>{50, 100, 150}));
    // The fourth run is due at 150 + 50 = 200, exactly where this step ends, so a deadline on the
    // boundary still fires.
    EXPECT_EQ(clock.advance(25), 1);
    EXPECT_EQ(ticker.at_ms.back(), 200);
    EXPECT_EQ(clock.pending(), 0u);

    // repeat_timeout outside a call-back counts from now
    Recorder rec;
    Tag a{&rec, "a"};
    clock.advance(7);
    // Armed at 200 + 7 = 207, hence due at 217.
    qorgui::repeat_timeout(0.01, record, &a);
    clock.advance(10);
    EXPECT_EQ(rec.at_ms, (std::vector<int>{217}));
}

// Re-arms itself with no delay, so the next run is already due and passing time alone would never
// end the advance() that runs it.
void rearm_now(void* data)
{
    ++*static_cast<int*>(data);
    qorgui::add_timeout(0.0, rearm_now, data);
}

// Calls advance() from inside a callback, which must run nothing and return 0.
void nested_advance(void* data)
{
    auto* clock = static_cast<ManualClock*>(data);
    EXPECT_EQ(clock->advance(1000), 0);
}

TEST(ManualClockTest, SelfRearmingAndNestedAdvanceCannotHang)
{
    ManualClock clock;
    int runs = 0;
    qorgui::add_timeout(0.0, rearm_now, &runs);
    EXPECT_EQ(clock.advance(1), ManualClock::kMaxRuns);
    EXPECT_EQ(runs, ManualClock::kMaxRuns);
    // The chain is still armed when the cap stops it. Leaving out the data removes the timeout
    // even though it was armed with &runs.
    qorgui::remove_timeout(rearm_now);
    EXPECT_EQ(clock.pending(), 0u);

    const int before = qorgui::now_ms();
    qorgui::add_timeout(0.5, nested_advance, &clock);
    EXPECT_EQ(clock.advance(500), 1);
    // Only the outer 500 ms passed; the nested request for 1000 moved nothing.
    EXPECT_EQ(qorgui::elapsed_ms(qorgui::now_ms(), before), 500);
}

void nothing(void*) {}

// The same removal and query sequence against the toolkit's timeouts and the manual clock: the
// manual clock must answer as the toolkit does (nothing fires; no display is needed).
TEST(ManualClockTest, RemoveAndHasMatchTheToolkit)
{
    // Only the addresses are used, as two distinct data pointers; the values are never read.
    int a = 0, b = 0;
    struct Step {
        char op; // 'a' add, 'r' remove
        void* data;
    };
    const std::vector<std::vector<Step>> sequences = {
        {{'a', &a}, {'a', &b}, {'a', nullptr}, {'r', nullptr}},
        {{'a', &a}, {'a', &b}, {'r', &a}},
        {{'a', &a}, {'a', &a}, {'r', &a}},
        {{'a', &a}},
        {{'a', nullptr}, {'r', &a}},
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        // Plays one sequence on the given clock, then answers a digit each for &a, &b and null:
        // arming both and removing &a gives "010". The 100 s delay keeps the timeouts from firing
        // meanwhile.
        auto run = [&](qorgui::Clock& clock) {
            for (const Step& s : sequences[i]) {
                if (s.op == 'a')
                    clock.add_timeout(100.0, nothing, s.data);
                else
                    clock.remove_timeout(nothing, s.data);
            }
            std::string answers;
            for (void* data : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(nullptr)})
                answers += clock.has_timeout(nothing, data) ? '1' : '0';
            // Null data clears whatever the sequence left armed. The toolkit's timeouts are
            // global, so leftovers would change the answers of the next sequence.
            clock.remove_timeout(nothing, nullptr);
            return answers;
        };
        const std::string toolkit = run(qorgui::toolkit_clock());
        ManualClock manual;
        EXPECT_EQ(run(manual), toolkit) << "sequence " << i;
        // Asks the toolkit directly, so a timeout that the manual run let through to it would show
        // here.
        EXPECT_FALSE(Fl::has_timeout(nothing, &a)) << "sequence " << i;
    }
}

// The inner scopes matter: each destructor must put back the clock that was current at
// construction, so clocks have to end in reverse order.
TEST(ManualClockTest, InstallsItselfAndPutsThePreviousClockBack)
{
    EXPECT_EQ(&qorgui::current_clock(), &qorgui::toolkit_clock());
    {
        ManualClock outer(1000, 2000);
        EXPECT_EQ(&qorgui::current_clock(), &outer);
        EXPECT_EQ(qorgui::wall_ms(), 2000);
        outer.advance(250);
        EXPECT_EQ(qorgui::wall_ms(), 2250);
        // 1000 + 250 = 1250 ms splits into 1 s and 250000000 ns. The wall clock starts at 2000 and
        // moves by the same step.
        EXPECT_EQ(qorgui::monotonic_now().sec, 1);
        EXPECT_EQ(qorgui::monotonic_now().nsec, 250000000);
        EXPECT_EQ(qorgui::monotonic_ms(), 1250);
        EXPECT_EQ(qorgui::realtime_now().sec, 2);
        {
            ManualClock inner;
            EXPECT_EQ(&qorgui::current_clock(), &inner);
        }
        EXPECT_EQ(&qorgui::current_clock(), &outer);
    }
    EXPECT_EQ(&qorgui::current_clock(), &qorgui::toolkit_clock());
    // the toolkit's clock is the system's
    EXPECT_GT(qorgui::wall_ms(), int64_t(1600000000000));
}

// now_ms() keeps the low 32 bits as a signed int, while monotonic_ms() keeps the full 64-bit
// count. Starting at 2^31 - 2 and stepping 4 goes from INT32_MAX - 1 to INT32_MIN + 2.
TEST(TimerTest, MillisecondsWrapIn32Bits)
{
    struct Case {
        int64_t start_ms;
        int step;
        int want_before, want_after;
    };
    const Case cases[] = {
        {1000, 5, 1000, 1005},
        {(int64_t(1) << 32) - 1, 1, -1, 0},                        // unsigned wrap
        {(int64_t(1) << 31) - 2, 4, INT32_MAX - 1, INT32_MIN + 2}, // signed boundary
        {(int64_t(3) << 32) + 7, 0, 7, 7},                         // only the low 32 bits
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        ManualClock clock(c.start_ms);
        const int before = qorgui::now_ms();
        clock.advance(c.step);
        const int after = qorgui::now_ms();
        EXPECT_EQ(before, c.want_before) << "case " << i;
        EXPECT_EQ(after, c.want_after) << "case " << i;
        // The difference must survive the wrap: from -1 to 0 is 1 ms, and across the signed
        // boundary it is still 4.
        EXPECT_EQ(qorgui::elapsed_ms(after, before), c.step) << "case " << i;
        EXPECT_EQ(qorgui::monotonic_ms(), c.start_ms + c.step) << "case " << i << ": no wrap";
    }
}

} // namespace
