// The rounded text field on an X display (ctest label x11): where a press puts the caret (plain,
// masked, with a prefix, right to left), the fitted font's floor, the caret's two shapes, scrolling
// to the caret and back, the centred offset, goldens of number, mask, password and right-to-left
// fields, the adapter's measures, and real key presses from xdotool (held Enter, a typed amount).
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include "common/base/encoding.h"
#include "gui/widgets/rounded_input.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using qorgui::RoundedInput;
using qortest::Picture;

constexpr uint32_t kWindowRgb = 0x203040;
constexpr uint32_t kFillRgb = 0xFFFFFF;
constexpr uint32_t kCaretRgb = 0xFF0000;

// A window holding one field on a dark background; the field is white with a red caret.
class FieldWindow {
public:
    FieldWindow(int ww, int wh, int x, int y, int w, int h) : window(ww, wh), field(x, y, w, h)
    {
        window.end();
        window.color(fl_rgb_color(0x20, 0x30, 0x40));
        field.color(0xFFFFFF00);
        field.caret_color = 0xFF000000;
    }
    ~FieldWindow() { Fl::focus(nullptr); }

    // Shows the window (once), draws it again and reads it back.
    Picture draw()
    {
        if (!window.shown()) {
            EXPECT_TRUE(qortest::show_and_wait(window));
        } else {
            EXPECT_TRUE(qortest::redraw_and_wait(window));
        }
        return qortest::read_window(window);
    }
    // Keys as the toolkit delivers them to the focused field.
    int key(int code, const std::string& text = std::string())
    {
        Fl::e_keysym = code;
        Fl::e_original_keysym = code;
        Fl::e_state = 0;
        text_ = text;
        Fl::e_text = const_cast<char*>(text_.c_str());
        Fl::e_length = static_cast<int>(text_.size());
        Fl::e_number = FL_KEYBOARD;
        return field.handle(FL_KEYBOARD);
    }
    void type(const std::string& ascii)
    {
        for (char c : ascii)
            key(static_cast<unsigned char>(c), std::string(1, c));
    }
    // A press at window coordinates.
    int press(int x, int y)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_number = FL_PUSH;
        return field.handle(FL_PUSH);
    }
    // The text area's left edge and middle row (borders of 2, no padding).
    int area_left() const { return field.x() + 2 + 1; }
    int area_middle() const { return field.y() + field.h() / 2; }
    // The caret's line height and descent in the field's font at its last size.
    void metrics(int& height, int& descent) const
    {
        fl_font(static_cast<Fl_Font>(field.font), field.applied_font_size);
        height = fl_height();
        descent = fl_descent();
    }

    Fl_Double_Window window;
    RoundedInput field;

private:
    std::string text_;
};

// The columns of the row whose pixel is the caret's colour.
std::vector<int> caret_columns(const Picture& picture, int row)
{
    std::vector<int> columns;
    for (int x = 0; x < static_cast<int>(picture.width()); ++x)
        if (qortest::rgb_at(picture, x, row) == kCaretRgb)
            columns.push_back(x);
    return columns;
}

// The rows of a column whose pixel is the caret's colour.
std::vector<int> caret_rows(const Picture& picture, int column)
{
    std::vector<int> rows;
    for (int y = 0; y < static_cast<int>(picture.height()); ++y)
        if (qortest::rgb_at(picture, column, y) == kCaretRgb)
            rows.push_back(y);
    return rows;
}

std::string join(const std::vector<int>& values)
{
    std::string out;
    for (int v : values)
        out += (out.empty() ? "" : ",") + std::to_string(v);
    return out;
}

TEST(RoundedInputDrawX11Test, CaretIsALineOrARectangleHMinus3Long)
{
    struct Case {
        float zoom;
        int want_width;
        bool want_rectangle;
    } cases[] = {{1.0f, 1, false}, {1.4f, 1, false}, {1.5f, 2, true}, {2.0f, 2, true}};
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        FieldWindow fw(240, 80, 10, 10, 200, 50);
        fw.field.zoom = c.zoom;
        fw.field.take_focus();
        const Picture picture = fw.draw();
        int height = 0, descent = 0;
        fw.metrics(height, descent);
        // the caret of an empty left-aligned field stands at the text area's left edge
        const std::vector<int> columns = caret_columns(picture, fw.area_middle());
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(c.want_width))
            << "case " << i << ": " << join(columns);
        EXPECT_EQ(columns[0], fw.area_left()) << "case " << i;
        const int area_top = 2, area_h = 50 - 4;
        const int baseline = area_top + (area_h - height) / 2 + height - descent;
        const int top = fw.field.y() + baseline - height + descent + 1;
        // a line from top to top + H - 3 (both ends drawn), a rectangle H - 3 rows high
        const int rows = c.want_rectangle ? height - 3 : height - 2;
        for (int column : columns) {
            const std::vector<int> got = caret_rows(picture, column);
            ASSERT_FALSE(got.empty()) << "case " << i;
            EXPECT_EQ(got.front(), top) << "case " << i << " column " << column;
            EXPECT_EQ(static_cast<int>(got.size()), rows) << "case " << i << ": " << join(got);
            EXPECT_EQ(got.back() - got.front() + 1, rows) << "case " << i;
        }
    }
}

// The width of the first `count` characters of a UTF-8 line in the field's font at its last size.
int prefix_width(const RoundedInput& field, const std::string& line, int count)
{
    fl_font(static_cast<Fl_Font>(field.font), field.applied_font_size);
    const std::u32string chars = qorhtml::utf8ToUcs4(line);
    return static_cast<int>(
        fl_width(qorhtml::ucs4ToUtf8(chars.substr(0, static_cast<std::size_t>(count))).c_str()));
}

TEST(RoundedInputDrawX11Test, PressPutsTheCaretAtTheLogicalIndexUnderThePointer)
{
    struct Case {
        const char* text;
        const char* prefix;
        const char* mask;
        bool rtl;
        const char* visual; // the line as drawn, left to right
        int column;         // the press lands on this character of the visual line
        int want;           // the caret after the press, an index into the text
    } cases[] = {
        {"hello world", "", "", false, "hello world", 4, 4},
        {"hello world", "", "", false, "hello world", 0, 0},
        {"hello world", "", "", false, "hello world", 10, 10},
        // the prefix is drawn but holds no caret place
        {"abcd", "ID: ", "", false, "ID: abcd", 6, 2},
        {"abcd", "ID: ", "", false, "ID: abcd", 1, 0},
        // mask characters are no places of the text either
        {"1234", "", "**-**", false, "12-34", 3, 2},
        {"1234", "", "**-**", false, "12-34", 4, 3},
        {"1234", "", "**-**", false, "12-34", 1, 1},
        // right to left: the character under the pointer is the one the caret stands before
        {"\u05e9\u05dc\u05d5\u05dd", "", "", true, "\u05dd\u05d5\u05dc\u05e9", 1, 2},
        {"\u05e9\u05dc\u05d5\u05dd", "", "", true, "\u05dd\u05d5\u05dc\u05e9", 0, 3},
        {"\u05e9\u05dc\u05d5\u05dd", "", "", true, "\u05dd\u05d5\u05dc\u05e9", 3, 0},
        // digits keep their order inside a right-to-left line
        {"\u05d0\u05d1 12", "", "", true, "12 \u05d1\u05d0", 1, 4},
        {"\u05d0\u05d1 12", "", "", true, "12 \u05d1\u05d0", 3, 1},
        // a prefix in a right-to-left line
        {"\u05d0\u05d1", "\u05e9: ", "", true, "\u05d1\u05d0 :\u05e9", 0, 1},
    };
    FieldWindow fw(260, 60, 10, 10, 240, 40);
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        // a fresh start: no caret place remembered, alignment not yet resolved
        fw.field.align = 3;
        fw.field.scroll_offset = 0;
        fw.field.prefix = qorhtml::utf8ToUcs4(c.prefix);
        fw.field.set_mask(c.mask, 0);
        fw.field.rtl = c.rtl;
        fw.field.set_value(c.text);
        fw.field.take_focus();
        // the drawing fixes the font size and the scroll offset that the press measures with
        fw.draw();
        std::string shown;
        fw.field.display_text(shown, -1);
        ASSERT_EQ(shown, c.visual) << "case " << i;
        // the first and the last pixel column of the character
        const int line_left = fw.area_left() - fw.field.scroll_offset;
        for (int x : {line_left + prefix_width(fw.field, c.visual, c.column),
                      line_left + prefix_width(fw.field, c.visual, c.column + 1) - 1}) {
            fw.field.set_cursor(-1, true);
            EXPECT_EQ(fw.press(x, fw.area_middle()), 1) << "case " << i;
            EXPECT_EQ(fw.field.cursor, c.want) << "case " << i << " at x " << x;
        }
    }
}

TEST(RoundedInputDrawX11Test, FittedFontNeverGoesBelowItsFloor)
{
    const std::string long_text = "Thequickbrownfoxjumpsoverthelazydog";
    struct Case {
        int font_size;
        float zoom;
        std::string text;
        int h;
        int want; // the size, or 0: the largest that fits (above the floor)
    } cases[] = {
        {-10, 1.0f, long_text, 40, 10},
        {-10, 1.5f, long_text, 40, 15},
        {-10, 2.0f, long_text, 40, 20},
        {-10, 1.24f, long_text, 40, 12},
        {-10, 1.25f, long_text, 40, 13},
        // even when the line height alone is too tall for the field
        {-12, 1.0f, "ab", 8, 12},
        {-10, 1.0f, "ab", 40, 0},
        {-10, 1.5f, "Hello", 60, 0},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        FieldWindow fw(200, c.h + 20, 10, 10, 180, c.h);
        fw.field.font_size = c.font_size;
        fw.field.zoom = c.zoom;
        fw.field.set_value(c.text);
        fw.field.move_cursor(0);
        const Picture picture = fw.draw();
        const int size = fw.field.applied_font_size;
        const int area_w = 180 - 6, area_h = c.h - 4;
        if (c.want != 0) {
            EXPECT_EQ(size, c.want) << "case " << i;
        } else {
            // fitted: the line and the text fit, and the floor is not reached
            EXPECT_GT(size, -c.font_size * c.zoom) << "case " << i;
            fl_font(static_cast<Fl_Font>(fw.field.font), size);
            EXPECT_LE(fl_height(), area_h) << "case " << i;
            EXPECT_LE(fl_width(c.text.c_str()), area_w) << "case " << i;
        }
        // text drawn at the floor is wider than the field: its ink reaches the area's last columns
        // and stops there
        bool ink_at_edge = false;
        for (int y = 12; y < 10 + c.h - 2; ++y) {
            for (int x = fw.area_left() + area_w - 3; x < fw.area_left() + area_w; ++x)
                ink_at_edge = ink_at_edge || qortest::rgb_at(picture, x, y) != kFillRgb;
            EXPECT_EQ(qortest::rgb_at(picture, fw.area_left() + area_w, y), kFillRgb)
                << "case " << i << " row " << y;
        }
        EXPECT_EQ(ink_at_edge, c.want != 0 && c.h > 8) << "case " << i;
    }
}

TEST(RoundedInputDrawX11Test, LongTextKeepsTheCaretInViewAndScrollsBackAtHome)
{
    FieldWindow fw(160, 60, 10, 10, 126, 40);
    const int area_w = 126 - 6;
    fw.field.take_focus();
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123";
    fw.type(text);
    ASSERT_EQ(fw.field.value(), text);
    Picture picture = fw.draw();
    fl_font(static_cast<Fl_Font>(fw.field.font), fw.field.applied_font_size);
    const int width = static_cast<int>(fl_width(text.c_str()));
    ASSERT_GT(width, area_w);
    // the end of the text and the caret behind it stand at the area's right edge
    EXPECT_EQ(fw.field.scroll_offset, width + 1 - area_w);
    EXPECT_EQ(join(caret_columns(picture, fw.area_middle())), std::to_string(fw.area_left() + area_w - 1));
    // the caret moves left through the text without scrolling while it is in view
    for (int i = 0; i < 5; ++i)
        fw.key(FL_Left);
    picture = fw.draw();
    EXPECT_EQ(fw.field.scroll_offset, width + 1 - area_w);
    const int caret_at = fw.area_left() + prefix_width(fw.field, text, 25) - fw.field.scroll_offset;
    EXPECT_EQ(join(caret_columns(picture, fw.area_middle())), std::to_string(caret_at));
    // Home: back to the start of the text
    fw.key(FL_Home);
    picture = fw.draw();
    EXPECT_EQ(fw.field.scroll_offset, 0);
    EXPECT_EQ(join(caret_columns(picture, fw.area_middle())), std::to_string(fw.area_left()));
    // End scrolls to the end again
    fw.key(FL_End);
    picture = fw.draw();
    EXPECT_EQ(join(caret_columns(picture, fw.area_middle())), std::to_string(fw.area_left() + area_w - 1));
}

TEST(RoundedInputDrawX11Test, CentredTextStandsAtHalfTheSpacePlusOne)
{
    struct Case {
        const char* text;
        int field_w;
    } cases[] = {{"abc", 200}, {"abc", 201}, {"Centre", 150}, {"W", 40}};
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        FieldWindow fw(c.field_w + 20, 60, 10, 10, c.field_w, 40);
        fw.field.align = 1;
        fw.field.set_value(c.text);
        fw.field.take_focus();
        Picture picture = fw.draw();
        fl_font(static_cast<Fl_Font>(fw.field.font), fw.field.applied_font_size);
        const int W = static_cast<int>(fl_width(c.text));
        const int A = c.field_w - 6;
        const int offset = (W - A) / 2 + 1;
        EXPECT_EQ(fw.field.scroll_offset, offset) << "case " << i;
        // the caret behind the text, then in front of it
        EXPECT_EQ(join(caret_columns(picture, fw.area_middle())), std::to_string(fw.area_left() - offset + W))
            << "case " << i;
        fw.key(FL_Home);
        picture = fw.draw();
        EXPECT_EQ(join(caret_columns(picture, fw.area_middle())), std::to_string(fw.area_left() - offset))
            << "case " << i;
        // the ink lies within the text's own width from there
        for (int y = 12; y < 48; ++y) {
            for (int x = fw.area_left(); x < fw.area_left() - offset - 1; ++x)
                ASSERT_EQ(qortest::rgb_at(picture, x, y), kFillRgb)
                    << "case " << i << " at " << x << "," << y;
            for (int x = fw.area_left() - offset + W + 2; x < fw.area_left() + A; ++x)
                ASSERT_EQ(qortest::rgb_at(picture, x, y), kFillRgb)
                    << "case " << i << " at " << x << "," << y;
        }
    }
}

// The golden picture of a field under tests/data/widgets.
std::string golden(const std::string& name)
{
    return "tests/data/widgets/input_" + name + ".screen.png";
}

// The look of the golden fields: rounded corners in two border colours, padding left and right,
// a bold face, in a window of 220 x 56.
class GoldenWindow : public FieldWindow {
public:
    GoldenWindow() : FieldWindow(220, 56, 8, 8, 204, 40)
    {
        field.rounded_box.set_radii(10, 10, 10, 10, 10, 10, 10, 10);
        field.border_colors[0] = field.border_colors[3] = 0x3060C000;
        field.border_colors[1] = field.border_colors[2] = 0x80808000;
        field.padding[1] = field.padding[3] = 6;
        field.font = FL_HELVETICA_BOLD;
        field.font_size = 16;
        field.text_color = 0x10204000;
    }
};

// An empty amount field with two decimals and the separators "." and "," (a page's number input).
void make_amount_field(RoundedInput& f)
{
    f.input_mode = RoundedInput::MODE_NUMBER;
    f.precision = 2;
    f.max_length = 10;
    f.set_separators(".", ",");
    f.align = 2;
}

TEST(RoundedInputDrawX11Test, GoldenNumberMaskPasswordAndRightToLeftFields)
{
    struct Case {
        const char* name;
        std::function<void(RoundedInput&)> set_up;
    } cases[] = {
        {"number",
         [](RoundedInput& f) {
             make_amount_field(f);
             f.set_value("1234567");
         }},
        {"mask",
         [](RoundedInput& f) {
             f.set_mask("(***) ***-****", 0);
             f.set_value("0301234");
         }},
        {"password",
         [](RoundedInput& f) {
             f.input_mode = RoundedInput::MODE_PASSWORD;
             f.set_value("secret-words");
             f.reveal_last = true;
         }},
        {"rtl",
         [](RoundedInput& f) {
             f.rtl = true;
             f.prefix = U"\u05e1\u05db\u05d5\u05dd: ";
             f.set_value("\u05e9\u05dc\u05d5\u05dd 42");
         }},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        GoldenWindow gw;
        cases[i].set_up(gw.field);
        gw.field.take_focus();
        EXPECT_TRUE(qortest::matches_golden(gw.draw(), golden(cases[i].name), 2.0, 8)) << cases[i].name;
    }
}

TEST(RoundedInputDrawX11Test, AdapterMeasuresTheFontAtItsAbsoluteSize)
{
    struct Case {
        int font;
        int font_size; // negative: autosize
        int size;      // the element's "size"
    } cases[] = {{FL_HELVETICA, 14, 10}, {FL_HELVETICA, 16, 4},      {FL_COURIER, 12, 20},
                 {FL_TIMES, 18, 1},      {FL_HELVETICA, -14, 10},    {FL_HELVETICA_BOLD, -20, 3},
                 {FL_HELVETICA, 14, 0},  {FL_HELVETICA, 14, 1 << 30}};
    RoundedInput field(0, 0, 100, 30);
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        field.font = c.font;
        field.font_size = c.font_size;
        fl_font(static_cast<Fl_Font>(c.font), c.font_size < 0 ? -c.font_size : c.font_size);
        const int m = static_cast<int>(fl_width("m"));
        const long long want = static_cast<long long>(c.size) * m + 3;
        const int height = fl_height(), descent = fl_descent();
        EXPECT_EQ(field.measure_preferred_width(c.size), want > INT32_MAX ? INT32_MAX : want) << "case " << i;
        EXPECT_EQ(field.measure_line_height(), height) << "case " << i;
        EXPECT_EQ(field.measure_baseline(), height - descent) << "case " << i;
    }
}

TEST(RoundedInputDrawX11Test, PageColoursOfZeroKeepTheTextColourAndPaintNoBackground)
{
    struct Case {
        uint32_t background, text;
        Fl_Color want_color, want_text;
    } cases[] = {
        {0x336699FF, 0x102030FF, 0x336699FF, 0x102030FF},
        // a text colour of 0 keeps the previous one; a background of 0 is no colour
        {0, 0, 255, 0x0000FF00},
        {0x33669900, 0x000000FF, 255, 56},
        {0x80, 0x10, 56, 56},
        {0xFF, 0x12345600, 56, 255},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        FieldWindow fw(140, 60, 10, 10, 120, 40);
        fw.field.text_color = fw.field.caret_color = 0x0000FF00;
        fw.field.apply_style_colors(c.background, c.text);
        EXPECT_EQ(fw.field.color(), c.want_color) << "case " << i;
        EXPECT_EQ(fw.field.text_color, c.want_text) << "case " << i;
        EXPECT_EQ(fw.field.caret_color, c.want_text) << "case " << i;
    }
    // the field without a background shows what lies behind it; the text keeps its blue
    FieldWindow fw(140, 60, 10, 10, 120, 40);
    fw.field.text_color = 0x0000FF00;
    fw.field.apply_style_colors(0, 0);
    fw.field.set_value("IIII");
    fw.field.font_size = 24;
    const Picture picture = fw.draw();
    EXPECT_TRUE(qortest::expect_pixel(picture, 100, 30, kWindowRgb));
    bool blue = false;
    for (int x = fw.area_left(); x < 80; ++x)
        blue = blue || qortest::rgb_at(picture, x, 30) == 0x0000FF;
    EXPECT_TRUE(blue);
}

// Runs xdotool on the window (focused first, so that the keys reach it); true when it succeeded.
bool xdotool(Fl_Window& window, const std::string& args)
{
    const auto r =
        qortest::runCommand("xdotool windowfocus --sync " + std::to_string(fl_xid(&window)) + " " + args);
    return r.status == 0;
}

// Counts the key presses of one key that reach the field.
class CountingInput : public RoundedInput {
public:
    using RoundedInput::RoundedInput;
    int handle(int event) override
    {
        if (event == FL_KEYBOARD && Fl::event_key() == watched)
            ++seen;
        return RoundedInput::handle(event);
    }
    int watched = 0;
    int seen = 0;
};

TEST(RoundedInputDrawX11Test, RealKeyboardDigitWhileEnterIsHeldIsRefused)
{
    Fl_Double_Window window(220, 60);
    CountingInput field(10, 10, 200, 40);
    window.end();
    field.watched = '5';
    ASSERT_TRUE(qortest::show_and_wait(window));
    field.take_focus();
    ASSERT_TRUE(xdotool(window, "type --delay 1 -- 1"));
    ASSERT_TRUE(qortest::wait_until([&] { return field.value() == "1"; })) << field.value();
    // Enter goes down and stays down: the toolkit's keyboard state says so, the events do not
    ASSERT_TRUE(xdotool(window, "keydown Return"));
    ASSERT_TRUE(qortest::wait_until([&] { return Fl::event_key(FL_Enter) != 0; }));
    ASSERT_TRUE(xdotool(window, "type --delay 1 -- 5"));
    ASSERT_TRUE(qortest::wait_until([&] { return field.seen == 1; }));
    EXPECT_EQ(field.value(), "1");
    ASSERT_TRUE(xdotool(window, "keyup Return"));
    ASSERT_TRUE(qortest::wait_until([&] { return Fl::event_key(FL_Enter) == 0; }));
    ASSERT_TRUE(xdotool(window, "type --delay 1 -- 5"));
    ASSERT_TRUE(qortest::wait_until([&] { return field.seen == 2; }));
    EXPECT_EQ(field.value(), "15");
    Fl::focus(nullptr);
}

TEST(RoundedInputDrawX11Test, RealKeyboardTypesAnAmount)
{
    GoldenWindow gw;
    RoundedInput& field = gw.field;
    make_amount_field(field);
    gw.draw();
    field.take_focus();
    std::string shown;
    field.display_text(shown, -1);
    EXPECT_EQ(shown, "0,00");
    ASSERT_TRUE(xdotool(gw.window, "type --delay 1 -- 1234567"));
    ASSERT_TRUE(qortest::wait_until([&] { return field.value() == "1234567"; })) << field.value();
    field.display_text(shown, -1);
    EXPECT_EQ(shown, "12.345,67");
    // on the screen exactly as the amount set as a value
    EXPECT_TRUE(qortest::matches_golden(gw.draw(), golden("number"), 2.0, 8));
}

} // namespace
