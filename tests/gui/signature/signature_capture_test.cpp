/*
 * Checks how SignatureInputState turns mouse events into signature points, and what it derives
 * from them: damage rectangles, screen lines, bitmaps, the stroke callback and the value handed
 * out. Most tests run a table of cases, feed each one's events to handle() and compare the outcome
 * as text. Points are held in content coordinates, with origin and zoom removed, and a marker of
 * -1,-1 ends each released stroke. Settings such as line width, trigger and output mode are plain
 * fields that a test sets before the call that depends on them.
 */
#include "common/image/mono_bitmap.h"
#include "gui/signature/signature_input_state.h"
#include "support/log_capture.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qorgui::CaptureGeometry;
using qorgui::SignatureInputState;

// One call of handle(): an FLTK event number and the mouse position in screen pixels, before
// origin and zoom are taken off.
struct Event {
    int type;
    int x;
    int y;
};

// The points as "x,y" words, "-" for a marker.
std::string shown(const std::vector<qorgui::SigPoint>& points)
{
    std::string out;
    for (const qorgui::SigPoint& p : points) {
        if (!out.empty())
            out += ' ';
        // Both coordinates must be -1 to print as "-"; a point with just one of them negative
        // would show its numbers, so a half-made marker fails the comparison.
        out += p.x == -1 && p.y == -1 ? "-" : std::to_string(p.x) + "," + std::to_string(p.y);
    }
    return out;
}

std::string shown(const qorgui::DamageRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" +
           std::to_string(r.h);
}

// A point is dropped only once later ones show it lies on a straight run, so an unfinished stroke
// keeps its last two points: after 0, 1, 2, 3 on a line, 0, 2 and 3 remain. The release then
// reduces such a run to its two ends and adds the marker.
TEST(SignatureCapture, Strokes)
{
    struct Case {
        double zoom;
        int ox, oy;
        std::vector<Event> events;
        const char* want;
    };
    // Positions convert as (mouse - origin) / zoom, negatives becoming 0. With origin 10,10 and
    // zoom 2, a release at 13,14 gives 1.5 and 2, stored as 2,2. Results too large for int stop at
    // 2147483647, as in the 1e-300 case.
    const Case cases[] = {
        // a tap: the second point equals the first and goes, the marker stays
        {1, 0, 0, {{FL_PUSH, 5, 5}, {FL_RELEASE, 5, 5}}, "5,5 -"},
        // straight on: (1,0) goes when (3,0) comes
        {1, 0, 0, {{FL_PUSH, 0, 0}, {FL_DRAG, 1, 0}, {FL_DRAG, 2, 0}, {FL_DRAG, 3, 0}}, "0,0 2,0 3,0"},
        {1,
         0,
         0,
         {{FL_PUSH, 0, 0},
          {FL_DRAG, 1, 0},
          {FL_DRAG, 2, 0},
          {FL_DRAG, 3, 0},
          {FL_DRAG, 4, 0},
          {FL_RELEASE, 4, 0}},
         "0,0 4,0 -"},
        {1, 0, 0, {{FL_PUSH, 0, 0}, {FL_DRAG, 1, 1}, {FL_DRAG, 2, 2}, {FL_DRAG, 3, 3}}, "0,0 2,2 3,3"},
        // one pixel off the line still counts as straight, two do not
        {1, 0, 0, {{FL_PUSH, 0, 0}, {FL_DRAG, 1, 0}, {FL_DRAG, 2, 1}, {FL_DRAG, 3, 1}}, "0,0 2,1 3,1"},
        {1, 0, 0, {{FL_PUSH, 0, 0}, {FL_DRAG, 2, 0}, {FL_DRAG, 4, 3}, {FL_DRAG, 6, 3}}, "0,0 2,0 4,3 6,3"},
        // turning back is kept
        {1, 0, 0, {{FL_PUSH, 0, 0}, {FL_DRAG, 1, 0}, {FL_DRAG, 0, 0}, {FL_DRAG, 5, 5}}, "0,0 1,0 0,0 5,5"},
        // two strokes
        {1,
         0,
         0,
         {{FL_PUSH, 1, 1}, {FL_DRAG, 5, 1}, {FL_RELEASE, 5, 1}, {FL_PUSH, 7, 7}, {FL_RELEASE, 7, 7}},
         "1,1 5,1 - 7,7 -"},
        // zoom 2: 40 pixels right of the content origin is x 20; left of it 0; halves round away
        {2, 10, 10, {{FL_PUSH, 50, 10}, {FL_RELEASE, 50, 10}}, "20,0 -"},
        {2, 10, 10, {{FL_PUSH, 5, 15}, {FL_RELEASE, 5, 15}}, "0,3 -"},
        {2, 10, 10, {{FL_PUSH, -100000, -3}, {FL_RELEASE, 13, 14}}, "0,0 2,2 -"},
        // no upper bound: beyond the box gives coordinates beyond its size
        {0.5, 0, 0, {{FL_PUSH, 1000, 2000}}, "2000,4000"},
        // a zoom that is not a zoom counts as 1
        {0, 0, 0, {{FL_PUSH, 7, 8}}, "7,8"},
        {-3, 0, 0, {{FL_PUSH, 7, 8}}, "7,8"},
        {1e-300, 0, 0, {{FL_PUSH, 7, 0}}, "2147483647,0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SignatureInputState sig;
        // The table lists the zoom first, but CaptureGeometry takes it last, after the origin.
        const CaptureGeometry geometry{c.ox, c.oy, c.zoom};
        for (const Event& e : c.events) {
            const qorgui::StrokeResult result = sig.handle(e.type, e.x, e.y, geometry);
            // Holds for every event in the table, even a release on the spot of the press: its
            // repeated point goes, but the marker is still a change.
            EXPECT_EQ(result.handled, 1) << "case " << i;
            EXPECT_TRUE(result.changed) << "case " << i;
        }
        EXPECT_EQ(shown(sig.points), c.want) << "case " << i;
    }
}

TEST(SignatureCapture, OtherEventsAreNotTaken)
{
    SignatureInputState sig;
    // Keys, the wheel and moves without a button must come back unhandled, and they must leave no
    // point behind.
    for (int event : {FL_MOVE, FL_ENTER, FL_LEAVE, FL_KEYDOWN, FL_MOUSEWHEEL}) {
        const qorgui::StrokeResult result = sig.handle(event, 3, 3, CaptureGeometry());
        EXPECT_EQ(result.handled, 0) << event;
        EXPECT_FALSE(result.changed) << event;
    }
    EXPECT_TRUE(sig.points.empty());
}

TEST(SignatureCapture, Damage)
{
    struct Case {
        CaptureGeometry geometry;
        int line_width;
        std::vector<Event> events;
        std::vector<std::string> last; // the rectangles of the last event
    };
    // A rectangle spans both ends of the new segment plus a margin for the pen. From 110,210 to
    // 120,215 with margin 1 it starts at 109,209 and measures 10 + 1 + 2 = 13 by 5 + 1 + 2 = 8.
    // With width 3 at zoom 2 the margin is 3, so 20 by 10 grows to 27 by 17.
    const Case cases[] = {
        {{100, 200, 1}, 1, {{FL_PUSH, 110, 210}}, {}},
        {{100, 200, 1}, 1, {{FL_PUSH, 110, 210}, {FL_DRAG, 120, 215}}, {"109,209 13x8"}},
        {{100, 200, 2}, 3, {{FL_PUSH, 120, 220}, {FL_DRAG, 140, 230}}, {"117,217 27x17"}},
        // the straight run: the new segment widened, then the span of the points around the one removed
        {{0, 0, 1},
         1,
         {{FL_PUSH, 0, 0}, {FL_DRAG, 1, 0}, {FL_DRAG, 2, 0}, {FL_DRAG, 3, 0}},
         {"1,-1 4x3", "0,0 3x1"}},
        // a press after a marker damages nothing
        {{0, 0, 1}, 1, {{FL_PUSH, 0, 0}, {FL_RELEASE, 0, 0}, {FL_PUSH, 9, 9}}, {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SignatureInputState sig;
        sig.line_width = cases[i].line_width;
        qorgui::StrokeResult result;
        // result is overwritten by each event, so only the damage of the last one is compared.
        for (const Event& e : cases[i].events)
            result = sig.handle(e.type, e.x, e.y, cases[i].geometry);
        std::vector<std::string> got;
        for (const qorgui::DamageRect& r : result.damage)
            got.push_back(shown(r));
        EXPECT_EQ(got, cases[i].last) << "case " << i;
    }
}

// A loaded point far away next to a new one: the rectangle is clamped, not overflowed.
TEST(SignatureCapture, DamageNextToAFarPoint)
{
    SignatureInputState sig;
    // Without this flag load_points refuses the text, as the LoadPoints test shows.
    sig.load_allowed = true;
    ASSERT_TRUE(sig.load_points(R"([{"x":2147483647,"y":2147483647}])"));
    // The drag needs no press before it: it joins the loaded point, which gives one segment. Its
    // own position is (0 + 5) / 1e6, which rounds to 0, while the far end lies near 2.1e15 on
    // screen.
    const qorgui::StrokeResult result = sig.handle(FL_DRAG, 0, 0, CaptureGeometry{-5, -5, 1e6});
    ASSERT_EQ(result.damage.size(), 1u);
    EXPECT_EQ(result.damage[0].w, INT_MAX);
    EXPECT_EQ(result.damage[0].h, INT_MAX);
    const std::vector<qorgui::ScreenLine> lines = sig.screen_lines(CaptureGeometry{0, 0, 1e6});
    ASSERT_EQ(lines.size(), 1u);
    // Screen lines, unlike damage rectangles, are not cut to int: 2147483647 * 1e6 is about
    // 2.147e15 and must arrive whole.
    EXPECT_GT(lines[0].x1, 2000000000000000LL);
}

TEST(SignatureCapture, Trigger)
{
    struct Case {
        int trigger;
        std::vector<bool> fires; // per stroke
    };
    // The callback fires at the stroke whose number equals the trigger, not at its multiples: with
    // 2 it comes at the second stroke and not at the fourth. A trigger of 0 never fires.
    const Case cases[] = {
        {2, {false, true, false, false}}, {0, {false, false, false, false}}, {1, {true, false}}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SignatureInputState sig;
        sig.trigger = cases[i].trigger;
        for (size_t s = 0; s < cases[i].fires.size(); ++s) {
            const int x = int(s) * 10;
            EXPECT_FALSE(sig.handle(FL_PUSH, x, 0, CaptureGeometry()).fire_callback) << "case " << i;
            EXPECT_FALSE(sig.handle(FL_DRAG, x + 5, 5, CaptureGeometry()).fire_callback) << "case " << i;
            // Only the release may fire, since that is what completes a stroke; the press and drag
            // above must not.
            EXPECT_EQ(sig.handle(FL_RELEASE, x + 5, 5, CaptureGeometry()).fire_callback, cases[i].fires[s])
                << "case " << i << " stroke " << s;
        }
        // Counting goes on after the callback has fired, and also when the trigger is 0.
        EXPECT_EQ(sig.stroke_count, int(cases[i].fires.size())) << "case " << i;
    }
}

// Line width 0 draws nothing on screen, but the files still get one-pixel strokes.
TEST(SignatureCapture, LineWidth)
{
    SignatureInputState sig;
    sig.line_width = 0;
    sig.handle(FL_PUSH, 1, 3, CaptureGeometry());
    sig.handle(FL_DRAG, 8, 3, CaptureGeometry());
    sig.handle(FL_RELEASE, 8, 3, CaptureGeometry());
    EXPECT_TRUE(sig.screen_lines(CaptureGeometry()).empty());
    EXPECT_EQ(sig.pen_width(1), 0);
    const qorhtml::MonoBitmap thin = sig.render(10, 7);
    // Both end points are painted, so x runs from 1 to 8 inclusive on row 3, and no other pixel
    // may be set.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(thin.getPixel(x, y), y == 3 && x >= 1 && x <= 8 ? 1 : 0) << x << "," << y;

    // The width is applied when drawing, not when recording, so the stroke made above at width 0
    // now comes out thicker without new events.
    sig.line_width = 3;
    EXPECT_EQ(sig.pen_width(2), 6);
    EXPECT_EQ(sig.pen_width(1.5), 5); // 4.5 rounds away from zero
    const qorhtml::MonoBitmap thick = sig.render(10, 7);
    // The sum is 3 only if rows 2, 3 and 4 are all set: a width of 3 is centred on row 3. Rows 0
    // and 6 must stay clear.
    EXPECT_EQ(thick.getPixel(4, 2) + thick.getPixel(4, 3) + thick.getPixel(4, 4), 3);
    EXPECT_EQ(thick.getPixel(4, 0) + thick.getPixel(4, 6), 0);
    // The way back to the screen is origin + point * zoom: 10 + 1 * 2 = 12 and 10 + 8 * 2 = 26
    // across, 20 + 3 * 2 = 26 down.
    const std::vector<qorgui::ScreenLine> lines = sig.screen_lines(CaptureGeometry{10, 20, 2});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x1, 12);
    EXPECT_EQ(lines[0].y1, 26);
    EXPECT_EQ(lines[0].x2, 26);
    EXPECT_EQ(lines[0].y2, 26);
    sig.line_width = 1;
    // Width 1 is not scaled like the others: the pen stays 0 at zoom 3 instead of becoming 3.
    EXPECT_EQ(sig.pen_width(3), 0);
    // nothing beyond the largest file
    EXPECT_TRUE(sig.render(SignatureInputState::kMaxBitmapSide + 1, 5).bits.empty());
    EXPECT_TRUE(sig.render(0, 5).bits.empty());
}

TEST(SignatureCapture, LoadPoints)
{
    struct Case {
        bool allowed;
        const char* text;
        bool loaded;
        const char* want;
    };
    // After clamping, any negative coordinate turns the whole element into a marker:
    // 3000000000,-3000000000 ends as "-". An empty list is a valid load and clears the points,
    // whereas a lone object or broken text is refused.
    const Case cases[] = {
        {true, R"([{"x":10,"y":10},{"x":20,"y":20},{"x":-1,"y":-1}])", true, "10,10 20,20 -"},
        {false, R"([{"x":10,"y":10},{"x":20,"y":20},{"x":-1,"y":-1}])", false, "1,1 -"},
        {true, R"([{"x":-5,"y":3}])", true, "-"},
        {true, R"([{"x":5,"y":-3},{"x":-2147483648,"y":0}])", true, "- -"},
        {true, R"({"x":1,"y":2})", false, "1,1 -"},
        {true, "nonsense", false, "1,1 -"},
        {true, "", false, "1,1 -"},
        {true, "[]", true, ""},
        // numbers beyond int clamp; strings and fractions read as integers
        {true, R"([{"x":1e12,"y":5},{"x":3000000000,"y":-3000000000},{"x":"12","y":2.9}])", true,
         "2147483647,5 - 12,2"},
        {true, R"([{"x":-1e300,"y":1e300},{"x":1e999,"y":0}])", true, "- 2147483647,0"},
        // members missing, or elements that are not objects, read as 0
        {true, R"([{},7,"a",null,{"x":4}])", true, "0,0 0,0 0,0 0,0 4,0"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SignatureInputState sig;
        // This stroke leaves "1,1 -", so a refused load shows as unchanged points and an accepted
        // one as a full replacement, not an addition.
        sig.handle(FL_PUSH, 1, 1, CaptureGeometry());
        sig.handle(FL_RELEASE, 1, 1, CaptureGeometry());
        sig.load_allowed = cases[i].allowed;
        EXPECT_EQ(sig.load_points(cases[i].text), cases[i].loaded) << "case " << i;
        EXPECT_EQ(shown(sig.points), cases[i].want) << "case " << i;
        // Loading touches the points only: markers in the text do not count as strokes, and the
        // stroke made by hand is not forgotten.
        EXPECT_EQ(sig.stroke_count, 1) << "case " << i;
    }
}

TEST(SignatureCapture, OutputModes)
{
    struct Case {
        const char* attribute;
        int mode;
    };
    // Names must match exactly, including case; whatever is not recognised falls back to mode 0,
    // the same as "raw".
    const Case cases[] = {{"raw", 0},  {"", 0},    {"screenshot", 1}, {"file", 2},
                          {"tiff", 3}, {"png", 4}, {"PNG", 0},        {"tif", 0}};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(SignatureInputState::output_mode_of(cases[i].attribute), cases[i].mode) << "case " << i;
}

// "raw" and "file" both give the JSON list; without points every mode gives "".
TEST(SignatureCapture, ListValue)
{
    SignatureInputState sig;
    for (int mode = 0; mode <= 4; ++mode) {
        sig.output_mode = mode;
        EXPECT_EQ(sig.value(10, 10, [] { return qorgui::ScreenGrab(); }), "") << mode;
    }
    sig.handle(FL_PUSH, 12, 30, CaptureGeometry());
    sig.handle(FL_DRAG, 13, 31, CaptureGeometry());
    sig.handle(FL_RELEASE, 13, 31, CaptureGeometry());
    // The release repeats the last drag position, so it adds just the marker, which is written out
    // as an ordinary element with -1,-1.
    const std::string want = R"([{"x":12,"y":30},{"x":13,"y":31},{"x":-1,"y":-1}])";
    sig.output_mode = SignatureInputState::OUTPUT_RAW;
    // These two modes build their text from the points alone, so no grab function is needed and
    // null will do.
    EXPECT_EQ(sig.value(10, 10, nullptr), want);
    sig.output_mode = SignatureInputState::OUTPUT_FILE;
    EXPECT_EQ(sig.value(10, 10, nullptr), want);
}

TEST(SignatureCapture, FailedScreenGrab)
{
    // The folder is declared before the capture, so it is destroyed after it and the log file's
    // directory outlasts the capture.
    qortest::TempDir dir;
    qortest::LogCapture log(dir.path() + "/log");
    SignatureInputState sig;
    sig.output_mode = SignatureInputState::OUTPUT_SCREENSHOT;
    sig.handle(FL_PUSH, 1, 1, CaptureGeometry());
    // Only the rectangle is filled in and no image is given, which value() treats as a failed
    // grab: it returns "" and logs the four numbers.
    qorgui::ScreenGrab failed;
    failed.x = 11;
    failed.y = 12;
    failed.width = 13;
    failed.height = 14;
    EXPECT_EQ(sig.value(5, 5, [&] { return failed; }), "");
    EXPECT_EQ(log.count("|siginput:"), 1) << log.text();
    EXPECT_EQ(log.count("Couldn't create screenshot image (11,12,13,14)!\n"), 1) << log.text();
}

} // namespace
