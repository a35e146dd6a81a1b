// Text geometry from measurements: the text area, the fitted font size (also with measures of 0),
// alignment and scrolling, the baseline, the caret's shape and the caret placed by a pointer press.
#include "gui/textinput/text_input_state.h"
#include "gui/textinput/text_layout.h"
#include "text_field_harness.h"

#include "common/base/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qorgui::TextInputState;
using qortest::TextFieldHarness;

TEST(TextLayout, TextArea)
{
    const int border[4] = {1, 2, 3, 4};
    const int padding[4] = {5, 6, 7, 8};
    const qorgui::TextArea area = qorgui::text_area(10, 20, 100, 40, border, padding);
    EXPECT_EQ(10 + 4 + 8 + 1, area.x);
    EXPECT_EQ(20 + 1 + 5, area.y);
    EXPECT_EQ(100 - (4 + 8 + 2 + 6 + 2), area.w);
    EXPECT_EQ(40 - (1 + 5 + 3 + 7), area.h);
}

TEST(TextLayout, FittedFontSize)
{
    struct Case {
        int font_size;
        float zoom;
        int area_w, area_h;
        int height_add;  // line height = size + height_add
        double per_size; // text width = size x per_size
        int size;
    } cases[] = {
        {14, 1.5, 100, 20, 2, 1, 21},    // fixed: round(14 x 1.5)
        {15, 1.5, 100, 20, 2, 1, 23},    // 22.5 rounds away from zero
        {-10, 1.0, 1000, 20, 2, 1, 18},  // 20 x 20 / 22
        {-10, 1.0, 100, 20, 2, 10, 10},  // 18 x 100 / 180
        {-10, 1.0, 100, 20, 2, 100, 10}, // 18 x 100 / 1800 = 1: the floor
        {-10, 1.5, 100, 20, 2, 100, 15}, // floor round(10 x 1.5)
        {-6, 1.0, 100, 200, 2, 1, 100},  // height fits at 198, width 198 > 100
        {-10, 1.0, 1000, 20, 0, 1, 20},  // it fits at once
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        const int size = qorgui::fit_font_size(
            c.font_size, c.zoom, c.area_w, c.area_h, [&](int s) { return s + c.height_add; },
            [&](int s) { return s * c.per_size; });
        EXPECT_EQ(c.size, size) << "case " << i;
    }
}

TEST(TextLayout, FittedFontSizeEndsWhateverTheMeasures)
{
    int calls = 0;
    // a line height of 0 above a negative area: no proportion, the floor
    EXPECT_EQ(10, qorgui::fit_font_size(
                      -10, 1.0, 100, -4, [&](int) { return ++calls, 0; }, [](int) { return 1.0; }));
    // a height that never shrinks, with a floor of 0 and an empty area
    calls = 0;
    EXPECT_EQ(0, qorgui::fit_font_size(
                     -1, 0.2, 100, 0, [&](int) { return ++calls, 5; }, [](int) { return 1.0; }));
    EXPECT_LT(calls, 10);
    // a width that never shrinks, and a width of 0 in an area of no width
    EXPECT_EQ(3, qorgui::fit_font_size(
                     -3, 1.0, 10, 20, [](int s) { return s; }, [](int) { return 11.0; }));
    EXPECT_EQ(3, qorgui::fit_font_size(
                     -3, 1.0, -2, 20, [](int s) { return s; }, [](int) { return 0.0; }));
    // one pixel less each time is slow but ends
    calls = 0;
    EXPECT_EQ(7, qorgui::fit_font_size(
                     -7, 1.0, 100, 500, [&](int) { return ++calls, 501; }, [](int) { return 0.0; }));
    EXPECT_LE(calls, 500);
}

TEST(TextLayout, HorizontalPlacement)
{
    struct Case {
        int offset, align;
        bool rtl;
        int P, W, A, S;
        int offset_after, align_after;
    } cases[] = {
        {0, 3, false, 10, 50, 100, 1, 0, 0},   // start is left
        {0, 3, true, 10, 50, 100, 1, -49, 2},  // start is right when right to left: W + S - A
        {0, 1, false, 10, 50, 100, 1, -24, 1}, // centred: (W - A) / 2 + 1
        {0, 1, false, 10, 51, 100, 1, -23, 1},
        {0, 2, false, 10, 50, 100, 2, -48, 2},
        {0, 0, false, 190, 200, 100, 1, 91, 0},    // caret right of the view: P + S - A
        {150, 0, false, 190, 200, 100, 1, 101, 0}, // no empty space right of the text: W + S - A
        {120, 0, false, 0, 200, 100, 1, 0, 0},     // caret at 0 scrolls back
        {0, 0, false, 50, 200, 100, 1, 0, 0},
        {-30, 3, false, 50, 200, 100, 1, 0, 3}, // too wide: no negative offset, start kept
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        const qorgui::HorizontalPlacement placed =
            qorgui::place_horizontally(c.offset, c.align, c.rtl, c.P, c.W, c.A, c.S);
        EXPECT_EQ(c.offset_after, placed.scroll_offset) << "case " << i;
        EXPECT_EQ(c.align_after, placed.align) << "case " << i;
    }
}

TEST(TextLayout, BaselineAndCaret)
{
    // H 17, descent 4, area from 3 with a height of 30
    EXPECT_EQ(3 + 17 - 4, qorgui::text_baseline(0, 17, 4, 3, 30));
    EXPECT_EQ(3 + 6 + 17 - 4, qorgui::text_baseline(1, 17, 4, 3, 30));
    EXPECT_EQ(3 + 30 - 4, qorgui::text_baseline(2, 17, 4, 3, 30));
    EXPECT_EQ(3 + -1 + 14 - 4, qorgui::text_baseline(1, 14, 4, 3, 11)); // rounds toward zero

    const qorgui::CaretShape line = qorgui::caret_shape(40, 100, 20, 17, 4, 1);
    EXPECT_FALSE(line.filled);
    EXPECT_EQ(40, line.x);
    EXPECT_EQ(100 + 20 - 17 + 4 + 1, line.y);
    EXPECT_EQ(17 - 3, line.h); // to widget y + baseline + d - 2
    EXPECT_EQ(100 + 20 + 4 - 2, line.y + line.h);
    const qorgui::CaretShape box = qorgui::caret_shape(40, 100, 20, 17, 4, 2);
    EXPECT_TRUE(box.filled);
    EXPECT_EQ(2, box.w);
    EXPECT_EQ(14, box.h);
}

TEST(TextLayout, PointerPlacesTheCaret)
{
    const std::string alef = "\xD7\x90", bet = "\xD7\x91", gimel = "\xD7\x92", dalet = "\xD7\x93";
    struct Case {
        std::string text;
        std::string prefix;
        const char* mask;
        bool right_fill;
        bool rtl;
        int x; // pixels into the line, 10 per character
        int caret;
    } cases[] = {
        {"abcdef", "", "", false, false, 25, 2},
        {"abcdef", "", "", false, false, 30, 3},
        {"abcdef", "", "", false, false, 999, 6},
        {"abcdef", "", "", false, false, -5, 0},
        {"abcdef", "$ ", "", false, false, 45, 2},
        {"abcdef", "$ ", "", false, false, 5, 0},
        {"1234", "", "**-**", false, false, 35, 2},
        {"1234", "", "**-**", false, false, 25, 1}, // on the '-': the caret stays in front of it
        {"12", "", "**-**", true, false, 45, 1},
        {alef + bet + gimel + dalet, "", "", false, true, 15, 2},
        {alef + bet + gimel + dalet, "", "", false, true, 0, 3},
        {alef + bet + gimel + dalet, "", "", false, true, 100, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        TextFieldHarness h;
        h.field.rtl = cases[i].rtl;
        h.field.prefix = qorhtml::utf8ToUcs4(cases[i].prefix);
        h.field.right_fill = cases[i].right_fill;
        h.field.set_mask(cases[i].mask, 0);
        h.field.set_value(cases[i].text);
        h.field.pending_keys = U"2";
        const int before = h.field.cursor;
        h.press(cases[i].x);
        EXPECT_EQ(cases[i].caret, h.field.cursor) << "case " << i;
        // only a caret that moved forgets the pending multi-tap key
        EXPECT_EQ(before == cases[i].caret ? U"2" : U"", h.field.pending_keys) << "case " << i;
    }
    // the scroll offset counts
    TextFieldHarness s;
    s.field.set_value("abcdefghij");
    s.field.scroll_offset = 40;
    s.press(25);
    EXPECT_EQ(6, s.field.cursor);
    // an empty or append-only field, and an amount
    TextFieldHarness e;
    e.press(50);
    EXPECT_EQ(0, e.field.cursor);
    e.field.set_value("abc");
    e.field.append_only = true;
    e.field.cursor = 1;
    e.press(0);
    EXPECT_EQ(3, e.field.cursor);
    TextFieldHarness n;
    n.field.input_mode = TextInputState::MODE_NUMBER;
    n.field.precision = 2;
    n.field.cursor = -1;
    n.press(0);
    EXPECT_EQ(0, n.field.cursor);
    n.field.decimal_key = '.';
    n.press(0);
    EXPECT_EQ(2, n.field.cursor);
}

} // namespace
