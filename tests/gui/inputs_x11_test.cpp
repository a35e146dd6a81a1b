// The element adapters on an X display (label x11): buttons (long press, release position, the
// pressed look, refreshes), check boxes and radios, the focus rules, menu lists (taps, flings,
// keys, right-to-left rows), drop-down choices, the dialog's commands on them, goldens of the
// sample dialogs' pressed and focused looks, and actions that delete the dialog (ASan).
// The window's damage region is read from the toolkit's X data.
#define FL_INTERNALS
#include "dialog_screen.h"

#include "common/base/log.h"
#include "common/image/png_io.h"
#include "gui/html_buttons.h"
#include "gui/html_choices.h"
#include "gui/html_menu.h"
#include "gui/html_pin.h"
#include "gui/html_signature.h"
#include "gui/html_text_input.h"
#include "gui/textinput/key_codes.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/sound_sink.h"
#include "gui/widgets/timer.h"
#include "support/test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qorgui::EventDriver;
using qorgui::HtmlWidget;
using qortest::ActionRecorder;
using qortest::expect_pixel;
using qortest::page;
using qortest::Picture;
using qortest::record_action;

// A screen whose dialog builds the real adapters and records its actions.
struct InputScreen : qortest::Screen {
    // The base Screen is built first, so its window and dialog exist when the driver takes the
    // window's address and the recorder takes the dialog's log. The settings are made here, before
    // a test calls show() or load_html(), because the page's elements are built from them; changed
    // later they would miss the inputs already made.
    InputScreen(int w = 240, int h = 320) : Screen(w, h), driver(&window)
    {
        dialog->real_inputs = true;
        dialog->default_font = "dejavu sans";
        dialog->default_font_size = 16;
        dialog->callback(record_action, &recorder);
    }
    // The element at an index in page order, as one adapter type. An index past the end throws
    // from at(); an element of another type gives null, which is why tests check the pointer
    // before they use it.
    template <class T> T* input(size_t i) const { return dynamic_cast<T*>(dialog->inputs.at(i)); }
    // A cross-cast: inputs are held as HtmlWidget::Input, and the toolkit side is another base of
    // the same object. The result is null for an input that is no Fl_Widget.
    Fl_Widget* widget(size_t i) const { return dynamic_cast<Fl_Widget*>(dialog->inputs.at(i)); }
    // The centre of an element's widget.
    void press_in(Fl_Widget* w) { driver.press(w->x() + w->w() / 2, w->y() + w->h() / 2); }
    // Reads the widget's position anew, so a redraw between press and release may have moved it.
    // The widget must still be alive: where the press itself runs an action that deletes the
    // dialog, a test must not call this.
    void release_in(Fl_Widget* w) { driver.release(w->x() + w->w() / 2, w->y() + w->h() / 2); }
    // Goes through the dialog, so it may be used only while the dialog exists. The deletion test
    // keeps its own copy of the log pointer for this reason.
    const qortest::EventLog& log() const { return *dialog->log; }

    // Shares the dialog's log, so the lines record_action writes appear in log() in the order the
    // actions ran.
    ActionRecorder recorder{dialog->log};
    EventDriver driver;
};

// The bounding box of the pixels of one colour in a rectangle, as "x y w h" ("" when none).
std::string ink_box(const Picture& p, int x0, int y0, int w, int h, uint32_t rgb)
{
    // The minima start above and the maxima below any pixel, so the first match sets all four. The
    // colour must match exactly: the blended edge pixels of smoothed text are not counted, and a
    // box can be slightly smaller than the glyphs look.
    int x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (qortest::rgb_at(p, x, y) == rgb) {
                x1 = std::min(x1, x);
                y1 = std::min(y1, y);
                x2 = std::max(x2, x);
                y2 = std::max(y2, y);
            }
    // x2 still at -1 means that no pixel matched, since a match in the picture sets it to 0 or
    // more.
    if (x2 < 0)
        return "";
    // Both ends belong to the box, hence the + 1: pixels at (5,7) and (9,8) give "5 7 5 2".
    return std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2 - x1 + 1) + " " +
           std::to_string(y2 - y1 + 1);
}

// ---- buttons

TEST(ButtonAdapter, LongPressChoosesAction2AndReleasesReportTheirPosition)
{
    // One press: the second action of the button, the time it is held, and the single log line
    // expected after the release.
    struct Case {
        const char* action2;
        int held_ms;
        const char* want;
    };
    // 749 and 750 stand on both sides of the limit, which itself counts as long; 3000 shows that
    // there is no upper end. With an empty action2 a long press falls back to the plain action.
    const Case cases[] = {
        {"long", 749, "action short"},
        {"long", 750, "action long"},
        {"long", 3000, "action long"},
        {"", 750, "action short"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock; // even milliseconds: the stamps' bit 0 takes nothing away
        InputScreen s;
        s.show(page("button { width: 100px; height: 40px }",
                    std::string("<button action=short action2='") + cases[i].action2 + "'>B</button>"));
        auto* b = s.input<HtmlWidget::HtmlButton>(0);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->value(), "") << "no release inside yet";
        // The offsets are from the button's own corner, so the value after the release is "12 7"
        // wherever the layout puts the button.
        s.driver.press(b->x() + 12, b->y() + 7);
        EXPECT_EQ(b->action(), "short") << "held: the action, case " << i;
        // Moves the held time at once, without waiting. The action is decided from this clock, so
        // the limit can be tested to the millisecond.
        clock.advance(cases[i].held_ms);
        s.driver.release(b->x() + 12, b->y() + 7);
        EXPECT_EQ(s.log(), qortest::EventLog{cases[i].want}) << "case " << i;
        EXPECT_EQ(b->value(), "12 7") << "case " << i;
    }
}

TEST(ButtonAdapter, RefreshDamagesOnlyTheDialogsRectangle)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(page("button { margin-left: 30px; width: 60px; height: 20px }", "<p>x</p><button>B</button>"));
    auto* b = s.input<HtmlWidget::HtmlButton>(0);
    // The first drawing has to be finished: damage still pending from it would be joined to the
    // region, and the box read below would be larger than the button.
    ASSERT_TRUE(qortest::wait_until([&] { return !s.window.damage(); }));
    b->refresh();
    // The dialog is marked for a full redraw while the window's region limits what reaches the
    // screen; the two together repaint just the button's area with the page behind it.
    EXPECT_EQ(s.dialog->damage(), FL_DAMAGE_ALL);
    EXPECT_EQ(b->damage(), 0) << "the dialog repaints the button within its document";
    Fl_X* x = Fl_X::i(&s.window);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->region, nullptr);
    // The region may be made of several rectangles; XClipBox gives the one that encloses them, in
    // window coordinates like x() and y() of the button.
    XRectangle r;
    XClipBox(x->region, &r);
    EXPECT_EQ(r.x, b->x());
    EXPECT_EQ(r.y, b->y());
    EXPECT_EQ(r.width, b->w());
    EXPECT_EQ(r.height, b->h());
}

// The pressed look takes the page's :active style for the drawing only; a button without a
// horizontal padding moves its content down and right, one with a left padding keeps it.
TEST(ButtonAdapter, PressedLookAndPaddedContent)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(
        page("button { display: block; width: 100px; height: 30px; color: #0000ff; background-color: #ffffff;"
             " border: 2px solid #808080; margin: 4px 0 0 4px; text-align: left }"
             "button:active { background-color: #ffd0d0 }"
             ".padded { padding-left: 10px }",
             "<button>MM</button><button class=padded>MM</button>"));
    // Taken before the buttons are set to pressed, so both looks come from the same layout and can
    // be compared pixel by pixel.
    const Picture up = qortest::read_window(s.window);
    for (size_t i = 0; i < 2; ++i)
        s.input<HtmlWidget::HtmlButton>(i)->RoundedButton::value = 1;
    // Setting RoundedButton::value directly gives the pressed look without an event, so no action
    // runs. The qualified name is needed because HtmlButton has a value() of its own, which
    // returns the release position as text.
    const Picture down = s.redraw();
    // The :active state is held in the dialog while a pressed button draws. If it stayed set,
    // elements drawn afterwards would take their :active style too.
    EXPECT_EQ(s.dialog->state, 0) << "the dialog's drawing state is back";
    auto* plain = s.widget(0);
    auto* padded = s.widget(1);
    EXPECT_TRUE(expect_pixel(down, plain->x() + 90, plain->y() + 5, 0xFFD0D0)) << "the :active background";
    EXPECT_TRUE(expect_pixel(up, plain->x() + 90, plain->y() + 5, 0xFFFFFF));
    // Leaves out the 2 pixel border on each side and looks for pure blue, the text colour, which
    // neither the backgrounds nor the grey border contain.
    const auto ink = [](const Picture& p, Fl_Widget* w) {
        return ink_box(p, w->x() + 2, w->y() + 2, w->w() - 4, w->h() - 4, 0x0000FF);
    };
    const std::string plain_up = ink(up, plain), padded_up = ink(up, padded);
    ASSERT_NE(plain_up, "");
    int x, y, w, h;
    // Splits the box again so that the moved one can be written from it: if the released text is
    // at "10 12 20 9", the pressed one has to be at "11 13 20 9", moved by one pixel each way with
    // its size unchanged.
    ASSERT_EQ(std::sscanf(plain_up.c_str(), "%d %d %d %d", &x, &y, &w, &h), 4);
    EXPECT_EQ(ink(down, plain), std::to_string(x + 1) + " " + std::to_string(y + 1) + " " +
                                    std::to_string(w) + " " + std::to_string(h));
    EXPECT_EQ(ink(down, padded), padded_up) << "padding-left: the content stays";
    EXPECT_TRUE(qortest::matches_golden(down, "tests/data/widgets/button_pressed.screen.png", 4.0, 20));
}

// Only the button's own rectangle and the engine's state for its drawing: a check box paints its
// inside in the element's colour, and the toolkit's colour is back afterwards.
TEST(LightButtons, InsideInTheElementsColour)
{
    qorgui::ManualClock clock;
    InputScreen s;
    // Kept for the comparison at the end. The colour table belongs to the whole toolkit, so an
    // entry left changed by one check box would recolour other widgets.
    const unsigned field = Fl::get_color(FL_BACKGROUND2_COLOR);
    s.show(page("input { height: 24px } .g { background-color: #00ff00 }",
                "<input type=checkbox class=g><input type=checkbox>"));
    const Picture p = qortest::read_window(s.window);
    Fl_Widget* green = s.widget(0);
    Fl_Widget* plain = s.widget(1);
    // Only the height is given in the style; a width of 24 shows that the box is made square from
    // it. The offset 12 below is therefore its middle.
    EXPECT_EQ(green->w(), 24);
    EXPECT_TRUE(expect_pixel(p, green->x() + 12, green->y() + 12, 0x00FF00));
    // Drawn after the green box and without a colour of its own: white here shows that the first
    // box's colour does not carry over to the next.
    EXPECT_TRUE(expect_pixel(p, plain->x() + 12, plain->y() + 12, 0xFFFFFF));
    EXPECT_EQ(Fl::get_color(FL_BACKGROUND2_COLOR), field);
    EXPECT_EQ(s.dialog->state, 0);
}

// ---- focus

TEST(AdapterFocus, AcceptedFocusScrollsTheElementIntoView)
{
    struct Case {
        const char* element;
    };
    // One element of each focusable kind, since each adapter has its own way of accepting the
    // focus and each has to bring itself into view.
    const Case cases[] = {{"<button>late</button>"},
                          {"<input type=checkbox>"},
                          {"<input type=radio>"},
                          {"<input type=range>"},
                          {"<select><option>a</option><option>b</option></select>"},
                          {"<select size=3><option>a</option><option>b</option></select>"},
                          {"<input type=text>"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        InputScreen s;
        // The block of 600 pixels is taller than the window's 320, so the element starts below the
        // visible part and the dialog has to scroll to show it.
        s.show(page("", std::string("<div style='height:600px'>x</div>") + cases[i].element));
        ASSERT_EQ(s.dialog->scroll_y, 0);
        EXPECT_TRUE(s.dialog->inputs.at(0)->take_focus()) << "case " << i;
        EXPECT_GT(s.dialog->scroll_y, 0) << "case " << i;
        // The scroll offset changes at once, but the widget's place is read only after a redraw
        // has laid it out at the new offset.
        s.redraw();
        Fl_Widget* w = s.widget(0);
        // 320 is the default height of InputScreen; the element's lower edge must be inside it,
        // not just its top.
        EXPECT_LE(w->y() + w->h(), 320) << "case " << i;
    }
}

TEST(AdapterFocus, FocusFirstInput)
{
    qorgui::ManualClock clock;
    {
        InputScreen s;
        s.show(page("", "<button>a</button><input type=checkbox autofocus><button autofocus>c</button>"));
        // The focus is put on the window itself, so no widget of the application holds it and
        // focus_first_input() is free to choose. The last block shows the other case.
        Fl::focus(&s.window);
        s.dialog->focus_first_input();
        // Autofocus wins over page order, so the plain button at index 0 is passed over; among two
        // elements with autofocus the earlier one, index 1, is taken.
        EXPECT_EQ(Fl::focus(), s.widget(1)) << "the first autofocus element";
    }
    {
        // no text field: the first input that can hold the focus, never an access key
        InputScreen s;
        s.show(page("", "<button style='visibility:hidden' accesskey=1>k</button><input type=radio>"));
        Fl::focus(&s.window);
        s.dialog->focus_first_input();
        EXPECT_EQ(Fl::focus(), s.widget(1));
    }
    {
        // a widget of the application outside the dialog keeps the focus
        InputScreen s;
        s.show(page("", "<button>a</button>"));
        // The window owns the box once it is added and deletes it with its other children. The
        // focus is set through Fl::focus() directly, because a plain box does not ask for it.
        Fl_Widget* outside = new Fl_Box(0, 0, 1, 1);
        s.window.add(outside);
        Fl::focus(outside);
        s.dialog->focus_first_input();
        EXPECT_EQ(Fl::focus(), outside);
    }
}

// ---- commands on the adapters

TEST(AdapterCommands, ToggleOnAFocusedCheckBoxRunsToTheBudget)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(page("", "<input type=checkbox name=c action='call active.toggle()'>"));
    HtmlWidget::Input* box = s.dialog->inputs.at(0);
    // The command names "active", the element with the focus. Without this line the toggle would
    // have no element to work on.
    ASSERT_TRUE(box->take_focus());
    // The event number is global to the toolkit and may be left over from an earlier test. Zero
    // makes the command run as one started by code and not by a key or a pointer event.
    Fl::e_number = 0;
    // Each toggle runs the box's action, which is the same toggle again, so the command calls
    // itself until the budget stops it. From unchecked, 101 inversions end on checked; an even
    // number would have ended on an empty value.
    s.dialog->do_command(box);
    // the first call and 100 more: an odd number of inversions
    EXPECT_EQ(box->value(), "1");
    // A "call" action is carried out inside the dialog and does not reach the recorder, not even
    // when the budget ends the chain.
    EXPECT_TRUE(s.log().empty());
}

TEST(AdapterCommands, SelectChecksTheMatchingRadiosOfEveryGroup)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(page("", "<input type=radio name=grp value=a checked action='return a'>"
                    "<input type=radio name=grp value=b action='return b'>"
                    "<input type=radio name=other value=c checked action='return c'>"
                    "<button action='call grp.select(b)'>go</button>"));
    Fl::e_number = 0;
    // Index 3 is the button after the three radios. Its command names grp, but radio c in the
    // group "other" is unchecked as well, because its value is not b.
    s.dialog->do_command(s.dialog->inputs.at(3));
    EXPECT_EQ(s.dialog->inputs[0]->value(), "");
    EXPECT_EQ(s.dialog->inputs[1]->value(), "b");
    EXPECT_EQ(s.dialog->inputs[2]->value(), "") << "a checked radio of another group whose value is not b";
    // Just the newly checked radio runs its action. The two that lose their mark do so silently,
    // or "return a" or "return c" would be in the log.
    EXPECT_EQ(s.log(), qortest::EventLog{"action return b"});
}

TEST(AdapterCommands, ClickedRadioChecksItselfAndUnchecksItsGroup)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(page("input { height: 20px }",
                "<input type=radio name=g value=a checked><input type=radio name=g value=b>"
                "<input type=radio name=h value=c checked>"));
    s.press_in(s.widget(1));
    s.release_in(s.widget(1));
    // Checking b clears a, which has the same name; c keeps its mark because its name is h. A
    // click thus stays within its group, unlike the select command in the test before.
    EXPECT_EQ(s.dialog->inputs[0]->value(), "");
    EXPECT_EQ(s.dialog->inputs[1]->value(), "b");
    EXPECT_EQ(s.dialog->inputs[2]->value(), "c");
    // clicking a checked radio leaves it checked
    s.press_in(s.widget(1));
    s.release_in(s.widget(1));
    EXPECT_EQ(s.dialog->inputs[1]->value(), "b");
}

TEST(AdapterCommands, PressedButtonRestartsTheIdleTimer)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(page(
        "", "<input type=idletimeout value=10 action=idle><button action='call document.down()'>B</button>"));
    // The limit is 10 seconds. After 9 of them the press starts the count again, so the action is
    // due 10000 ms after the press and not 1000 ms after it: nothing at 9999, then the action one
    // millisecond later.
    clock.advance(9000);
    // The button is widget 0 although the idletimeout element stands before it in the page: that
    // element makes no entry in the inputs.
    s.press_in(s.widget(0));
    s.release_in(s.widget(0));
    clock.advance(9999);
    EXPECT_TRUE(s.log().empty());
    clock.advance(1);
    EXPECT_EQ(s.log(), qortest::EventLog{"action idle"});
}

TEST(AdapterCommands, MenusAndChoicesMoveForCursorCommands)
{
    qorgui::ManualClock clock;
    InputScreen s;
    // Property 7 turns on wrapping at the ends of a list. It is set before show(), so the adapters
    // find it when they are built.
    s.dialog->set_property(7, 1);
    s.show(page("",
                "<select size=3 name=m><option value=1>a</option><option value=2>b</option></select>"
                "<select name=c><option value=x>x</option><option value=y>y</option></select>"
                "<button action='call cursor.up()'>up</button><button action='call c.down()'>down</button>"));
    auto* menu = s.input<HtmlWidget::HtmlMenu>(0);
    ASSERT_NE(menu, nullptr);
    // "cursor" in the first button's action means the focused list, so the menu has to hold the
    // focus before the command runs.
    ASSERT_TRUE(menu->take_focus());
    Fl::e_number = 0;
    s.dialog->do_command(s.dialog->inputs[2]);
    // With two rows, moving up past the top ends on the last row, index 1.
    EXPECT_EQ(menu->selected, 1) << "wraps with property 7";
    // This command names the choice c, so it works on that element although the focus is still on
    // the menu. Two calls step from no selection to x and then to y.
    s.dialog->do_command(s.dialog->inputs[3]);
    EXPECT_EQ(s.dialog->inputs[1]->value(), "x") << "nothing selected: down selects the first";
    s.dialog->do_command(s.dialog->inputs[3]);
    EXPECT_EQ(s.dialog->inputs[1]->value(), "y");
}

// ---- menu lists

const char* const kMenuStyle = "select { width: 200px; font-size: 16px; border: 2px solid #808080; margin: 0;"
                               " background-color: #ffffff; color: #000000 } body { margin: 0 }";

std::string menu_page(int rows, int size, const std::string& attributes = "")
{
    // Row i has the value "vi", the action "return i" and the text "row i". The attributes go into
    // the tag as they are. Fewer rows than size leave an empty strip below the rows, more rows
    // than size make the list scroll.
    std::string body = "<select size=" + std::to_string(size) + " name=m " + attributes + ">";
    for (int i = 0; i < rows; ++i)
        body += "<option value=v" + std::to_string(i) + " action='return " + std::to_string(i) + "'>row " +
                std::to_string(i) + "</option>";
    return page(kMenuStyle, body + "</select>");
}

TEST(MenuListAdapter, TapFiresTheRowsActionAFarDragDoesNot)
{
    // The way the pointer moves between press and release, and whether that still counts as a tap.
    struct Case {
        int dx, dy;
        bool fires;
    };
    // The limit is 24 pixels on each axis and includes 24 itself; 25 to the right or upwards is
    // already a drag and runs nothing.
    const Case cases[] = {{0, 0, true}, {24, 0, true}, {0, 24, true}, {25, 0, false}, {0, -25, false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        InputScreen s;
        s.show(menu_page(3, 3));
        auto* menu = s.input<HtmlWidget::HtmlMenu>(0);
        ASSERT_NE(menu, nullptr);
        int cx, cy, cw, ch;
        menu->block->content_box(cx, cy, cw, ch);
        // The page asks for three rows and gives three, so the content height divides evenly among
        // them.
        const int line = ch / 3;
        // on row 1, near its top so that a drag of 24 down stays on the list
        const int x = cx + 40, y = cy + line + 2;
        s.driver.press(x, y);
        // The row is selected by the press already, before it is known whether the release will
        // make a tap.
        EXPECT_EQ(menu->selected, 1) << "case " << i;
        s.driver.drag(x + cases[i].dx, y + cases[i].dy);
        s.driver.release(x + cases[i].dx, y + cases[i].dy);
        // The row that was pressed decides the action: "return 1" is expected also after a move of
        // 24 pixels down.
        EXPECT_EQ(s.log(), cases[i].fires ? qortest::EventLog{"action return 1"} : qortest::EventLog{})
            << "case " << i;
    }
}

TEST(MenuListAdapter, GapPressClearsTheSelectionAndKeysMoveIt)
{
    qorgui::ManualClock clock;
    InputScreen s;
    // Two rows in a box of four, so the lower half of the content belongs to no row.
    s.show(menu_page(2, 4));
    auto* menu = s.input<HtmlWidget::HtmlMenu>(0);
    int cx, cy, cw, ch;
    menu->block->content_box(cx, cy, cw, ch);
    // Set directly so that the press has a selection to clear; from -1 the test would pass without
    // any effect of the press.
    menu->selected = 0;
    s.driver.press(cx + 10, cy + ch - 2); // below the last row
    s.driver.release(cx + 10, cy + ch - 2);
    EXPECT_EQ(menu->selected, -1);
    EXPECT_TRUE(s.log().empty()) << "the tap fired the element with an empty action";
    menu->selected = 0;
    // set_key() only fills in the toolkit's current event. The test then calls handle() itself to
    // see what it returns, and the same key stays in force for later calls until the next
    // set_key().
    EventDriver::set_key(FL_Up, "", 0);
    EXPECT_EQ(menu->handle(FL_KEYBOARD), 1) << "Up on the first row is taken";
    EXPECT_EQ(menu->selected, 0);
    EventDriver::set_key(FL_Down, "", 0);
    EXPECT_EQ(menu->handle(FL_KEYBOARD), 1);
    EXPECT_EQ(menu->selected, 1);
    // The key is reported as used although nothing moves. A return of 0 would let the toolkit
    // offer the arrow to other widgets, and the focus could leave the list at its ends.
    EXPECT_EQ(menu->handle(FL_KEYBOARD), 1) << "Down on the last row is taken";
    EXPECT_EQ(menu->selected, 1);
    EventDriver::set_key('a', "a", 0);
    // A letter means nothing to the list and is refused both as a key and as a shortcut, so that
    // it stays available to other elements such as a button's access key.
    EXPECT_EQ(menu->handle(FL_KEYBOARD), 0);
    EXPECT_EQ(menu->handle(FL_SHORTCUT), 0);
}

TEST(MenuListAdapter, RowsAndSelection)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(menu_page(3, 3, "dir=rtl"));
    auto* menu = s.input<HtmlWidget::HtmlMenu>(0);
    EXPECT_TRUE(menu->rtl);
    // The middle row is selected so that rows 0 and 2 stay in black on white and can be searched
    // for black ink.
    menu->select_option(1);
    const Picture p = s.redraw();
    int cx, cy, cw, ch;
    menu->block->content_box(cx, cy, cw, ch);
    const int line = ch / 3;
    // right-to-left rows end at the box's right edge
    for (int row : {0, 2}) {
        const std::string ink = ink_box(p, cx, cy + row * line, cw, line, 0x000000);
        ASSERT_NE(ink, "") << "row " << row;
        int x, y, w, h;
        std::sscanf(ink.c_str(), "%d %d %d %d", &x, &y, &w, &h);
        // Two checks are needed: the right end of the text lies within 3 pixels of the content's
        // right edge, and its left end is past the middle, which rules out text stretched or drawn
        // across the whole row.
        EXPECT_GE(x + w, cx + cw - 3) << "row " << row;
        EXPECT_GT(x, cx + cw / 2) << "row " << row;
    }
    // the selected row: the toolkit's selection colour, white text
    const uint32_t selection = Fl::get_color(FL_SELECTION_COLOR) >> 8;
    // The toolkit keeps a colour as 0xRRGGBB00, hence the shift by 8 before it is compared with a
    // pixel. The sample is near the row's left edge, which right-to-left text leaves free.
    EXPECT_TRUE(expect_pixel(p, cx + 2, cy + line + 2, selection));
    EXPECT_NE(ink_box(p, cx, cy + line, cw, line, 0xFFFFFF), "");
}

TEST(MenuListAdapter, FlingRunsItsWholeTimeOnTheManualClock)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.dialog->set_property(11, -1);
    s.show(menu_page(10, 4));
    auto* menu = s.input<HtmlWidget::HtmlMenu>(0);
    // Ten rows in a box of four set bit 0 of the flags. A list that fits its box would have
    // nothing to fling.
    ASSERT_EQ(menu->scroll_flags & 1, 1) << "taller than its box";
    int cx, cy, cw, ch;
    menu->block->content_box(cx, cy, cw, ch);
    // Starts near the lower edge, so that the 30 pixels upwards stay inside the list.
    const int x = cx + 20, y = cy + ch - 5;
    s.driver.press(x, y);
    // Three moves of 10 pixels, each 10 ms after the last, give a steady 1000 pixels per second.
    // The clock advances before each drag, because the speed is worked out from the times of the
    // moves.
    for (int i = 1; i <= 3; ++i) {
        clock.advance(10);
        s.driver.drag(x, y - 10 * i); // 1000 pixels per second upwards
    }
    EXPECT_EQ(menu->scroll_y, 30.0f) << "the rows follow the pointer";
    // Released at the place of the last drag and at the same time, so the speed at the end is
    // still that of the drags.
    s.driver.release(x, y - 30);
    EXPECT_TRUE(s.log().empty()) << "a drag of 30 is no tap";
    ASSERT_TRUE(qorgui::has_timeout(HtmlWidget::HtmlMenu::fling_timer, menu));
    // P3 = 30 + 1000 x 0.28125
    clock.advance(800);
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::HtmlMenu::fling_timer, menu));
    // 30 + 281.25 is 311.25, and the position is kept in whole pixels, so 311 remains. This is
    // beyond the end of the rows at this font size.
    EXPECT_EQ(menu->scroll_y, 311.0f) << "not limited by the fling itself";
    s.redraw();
    const int line = ch / 4;
    // The largest offset is the height of the rows less the height of the box: with lines of 20
    // pixels, 200 - 80 = 120. A caller that reads scroll_y before a redraw can therefore see a
    // larger number.
    EXPECT_EQ(menu->scroll_y, static_cast<float>(10 * line - ch)) << "the drawing limits it";
}

// ---- drop-down choices

TEST(ChoiceAdapter, LabelsAreDrawnAsWritten)
{
    qorgui::ManualClock clock;
    InputScreen s(240, 200);
    std::string body;
    // The toolkit's own menus and labels give a meaning to these characters: a slash opens a
    // submenu, an ampersand marks a shortcut, an underscore a divider, an at sign a symbol. Here
    // each has to appear as plain text. "R&amp;D" is written for the page and reads "R&D" once
    // parsed.
    for (const char* label : {"a/b", "x|y", "R&amp;D", "@home", "_x", "tab\there", "mail@home", "a@b c@d"})
        body += std::string("<select><option selected>") + label + "</option></select><br>";
    s.show(page("select { width: 150px; height: 22px; font-size: 14px } body { margin: 2px }", body));
    ASSERT_EQ(s.dialog->inputs.size(), 8u);
    EXPECT_TRUE(qortest::matches_golden(qortest::read_window(s.window),
                                        "tests/data/widgets/choice_labels.screen.png", 4.0, 20));
}

// A key picks the selected option in the toolkit's pop-up list while it is open.
void pick_in_open_menu(void* data)
{
    auto* keys = static_cast<std::vector<int>*>(data);
    // The pop-up takes the grab when it opens, so no grab means that it is not there yet. The
    // timer is set again with the same data until it is, and sends no key before that.
    if (!Fl::grab()) {
        Fl::repeat_timeout(0.0, pick_in_open_menu, data);
        return;
    }
    // Keys go to the window that holds the grab, which is the pop-up and not the test's own
    // window.
    EventDriver driver(Fl::grab());
    for (int key : *keys) {
        driver.key_down(key);
        driver.key_up(key);
    }
}

TEST(ChoiceAdapter, ReleaseRunsTheSelectedOptionsAction)
{
    qorgui::ManualClock clock;
    InputScreen s;
    s.show(page("select { width: 150px }", "<select name=c><option value=1 action='return 1'>one</option>"
                                           "<option value=2 action='return 2'>two</option></select>"));
    // Down goes to the first option of the freshly opened list and Enter picks it, which gives the
    // value "1".
    std::vector<int> keys = {FL_Down, FL_Enter};
    // Has to be set before the press, since the press does not return while the list is open; the
    // timer runs in the loop of the pop-up.
    Fl::add_timeout(0.0, pick_in_open_menu, &keys);
    s.press_in(s.widget(0));
    // If the list never opened, the timer would still be repeating with a pointer to keys, which
    // ends with this test. Removing it is harmless once it has finished.
    Fl::remove_timeout(pick_in_open_menu, &keys);
    EXPECT_EQ(s.dialog->inputs[0]->value(), "1");
    EXPECT_EQ(s.log(), qortest::EventLog{"action return 1"});
}

// ---- goldens of the sample dialogs in their pressed and focused looks

class SampleLooks : public ::testing::TestWithParam<const char*> {};

TEST_P(SampleLooks, MatchGolden)
{
    const std::string name = GetParam();
    qorgui::ManualClock clock;
    InputScreen s;
    std::ifstream in(qortest::sourcePath("tests/data/dialogs/" + name + ".html"));
    const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened reads as an empty string, so a missing sample stops here and
    // not in a puzzling picture comparison.
    ASSERT_FALSE(html.empty());
    s.dialog->load_html(html, qortest::sourcePath("tests/data/dialogs"), false);
    ASSERT_TRUE(qortest::show_and_wait(s.window));
    auto& inputs = s.dialog->inputs;
    if (name == "menu") {
        // the first button focused, the second pressed
        inputs.at(0)->take_focus();
        dynamic_cast<HtmlWidget::HtmlButton*>(inputs.at(1))->RoundedButton::value = 1;
    } else if (name == "choices") {
        // the list focused with its last row selected, the box checked, the second radio on
        inputs.at(1)->take_focus();
        // Selections and checks are set through the inputs' own methods and not by clicks, so the
        // pictures do not depend on where the elements are.
        inputs.at(1)->select_option(2);
        inputs.at(2)->set_value("1");
        inputs.at(4)->set_value("b");
    } else {
        // the OK button pressed while focused
        inputs.at(0)->take_focus();
        dynamic_cast<HtmlWidget::HtmlButton*>(inputs.at(0))->RoundedButton::value = 1;
    }
    const Picture p = s.redraw();
    EXPECT_EQ(s.dialog->state, 0);
    EXPECT_TRUE(qortest::matches_golden(p, "tests/data/dialogs/" + name + ".looks.screen.png", 4.0, 20));
}

// Each name stands for a page and its picture: "menu" is read from menu.html and compared with
// menu.looks.screen.png. A new name without a branch in the test gets the look of the last one,
// the first input focused and pressed, so that input must be a button.
INSTANTIATE_TEST_SUITE_P(Dialogs, SampleLooks, ::testing::Values("menu", "choices", "summary"));

// ---- actions that replace the dialog (ASan)

// Plays nothing, counts the files it was asked for at once (no thread).
class CountingSink : public qorgui::SoundSink {
public:
    // Kept as "frequency/length": a tone of 1245 Hz for 50 ms is "1245/50", the text the click
    // tone test compares with.
    void tone(int hz, int ms) override { tones.push_back(std::to_string(hz) + "/" + std::to_string(ms)); }
    void play_file(const std::string& file) override { files.push_back(file); }
    // Runs the function before it returns, so a file is counted by the time the press or key call
    // is over and the tests need no waiting. 0 reports success.
    int start_thread(void (*fn)(void*), void* arg) override
    {
        fn(arg);
        return 0;
    }
    std::vector<std::string> files;
    std::vector<std::string> tones;
};

// One way to make an element run its action: the page's body, the user's steps, and the number of
// push sounds that must have been asked for by the end.
struct Deletion {
    std::string body;
    std::function<void(InputScreen&)> act;
    int sounds; // push sounds played
};

TEST(AdapterDeletion, ActionsThatReplaceTheDialog)
{
    qortest::TempDir dir;
    const std::string sound = dir.path() + "/click.wav";
    // The temporary stream is closed at the end of the statement, so the file is on disk before a
    // page refers to it. Its content does not matter here, as CountingSink only notes the name.
    std::ofstream(sound) << "RIFF";
    const std::string push = " pushsound='" + sound + "'";
    // Makes a step from a key. Both values are captured by copy; the text is a pointer, which is
    // fine for the string literals passed below.
    const auto key = [](int k, const char* text) {
        return [k, text](InputScreen& s) { s.driver.shortcut(k, text); };
    };
    // Visible and hidden buttons differ for an access key: the visible one has lost its dialog
    // before its sound is played and expects 0, the hidden one expects 1. When the dialog stays,
    // the visible button plays it too, as the test after this one shows.
    const Deletion cases[] = {
        // the typical page: access key "1" with "return 1" and a push sound
        {"<button accesskey=1 action='return 1'" + push + ">1</button>", key('1', "1"), 0},
        {"<button style='visibility:hidden' accesskey=2 action='return 2'" + push + ">k</button>",
         key('2', "2"), 1},
        {"<button action='return 3'" + push + ">b</button>",
         [](InputScreen& s) {
             // The action runs at the release, so the widget can still be looked up after the
             // press. The button marked immediate, further down, acts on the press and therefore
             // gets no release.
             s.press_in(s.widget(0));
             s.release_in(s.widget(0));
         },
         1},
        {"<button immediate action='return 4'>b</button>", [](InputScreen& s) { s.press_in(s.widget(0)); },
         0},
        {"<select size=2><option action='return 5'>a</option></select>",
         [](InputScreen& s) {
             auto* menu = dynamic_cast<HtmlWidget::HtmlMenu*>(s.dialog->inputs.at(0));
             int cx, cy, cw, ch;
             menu->block->content_box(cx, cy, cw, ch);
             // The place is worked out before the press, because the release deletes the list
             // together with its block.
             s.driver.press(cx + 5, cy + 3);
             s.driver.release(cx + 5, cy + 3);
         },
         0},
        {"<select><option action='return 6'>a</option><option>b</option></select>",
         [](InputScreen& s) {
             // Static, so the vector is still there for the timer whenever it runs.
             static std::vector<int> keys = {FL_Down, FL_Enter};
             Fl::add_timeout(0.0, pick_in_open_menu, &keys);
             // When this returns the choice and its dialog are gone: the pop-up has closed and the
             // action has run inside the press.
             s.press_in(s.widget(0));
             Fl::remove_timeout(pick_in_open_menu, &keys);
         },
         0},
        {"<input type=range action='return 7'>",
         [](InputScreen& s) {
             s.press_in(s.widget(0));
             s.release_in(s.widget(0));
         },
         0},
        {"<input type=checkbox action='return 8'>",
         [](InputScreen& s) {
             s.press_in(s.widget(0));
             s.release_in(s.widget(0));
         },
         0},
        {"<input type=text action='return 9'>",
         [](InputScreen& s) {
             s.press_in(s.widget(0));
             // The press before it gives the field the focus; the key then deletes the field while
             // it is still handling the key.
             s.driver.key_down(FL_Enter, "\r");
         },
         0},
        {"<input type=number action='return 10'>",
         [](InputScreen& s) {
             s.press_in(s.widget(0));
             s.driver.key_down(FL_KP_Enter, "\r");
         },
         0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        CountingSink sink;
        // The sink is global. The one in use before is kept and put back after each case, so no
        // later test calls into a sink that has gone out of scope.
        qorgui::SoundSink* previous = qorgui::install_sound_sink(&sink);
        auto* s = new InputScreen;
        s->recorder.delete_dialog = true;
        // The recorder needs the region to take the dialog out of it when it deletes the dialog in
        // the middle of the action.
        s->recorder.region = &s->region;
        // A copy of the pointer, taken before the dialog can be deleted. It keeps the log readable
        // afterwards, when s->log() would follow a dead dialog.
        auto log = s->dialog->log;
        s->show(page("button, select, input { width: 100px; height: 40px }", cases[i].body));
        cases[i].act(*s);
        EXPECT_EQ(s->region.children(), 0) << "case " << i;
        // Exactly one: the action must have run, and it must not run again from a handler that
        // goes on after the deletion.
        EXPECT_EQ(log->size(), 1u) << "case " << i;
        EXPECT_EQ(sink.files.size(), static_cast<size_t>(cases[i].sounds)) << "case " << i;
        clock.advance(1000); // a pending key look ends on a dead tracker
        // Deleted while the test's sink is still installed and the clock still exists, in case the
        // destructor uses either.
        delete s;
        qorgui::install_sound_sink(previous);
    }
}

// The push sound of an access key plays while the button stays.
TEST(AdapterSounds, AccessKeyOfAStayingButtonPlaysItsPushSound)
{
    qortest::TempDir dir;
    const std::string sound = dir.path() + "/click.wav";
    std::ofstream(sound) << "RIFF";
    qorgui::ManualClock clock;
    CountingSink sink;
    qorgui::SoundSink* previous = qorgui::install_sound_sink(&sink);
    {
        // The inner block ends the screen's life before the earlier sink is put back.
        InputScreen s;
        s.show(page("", "<button accesskey=1 action='return 1' pushsound='" + sound + "'>1</button>"));
        s.driver.shortcut('1', "1");
        EXPECT_EQ(s.log(), qortest::EventLog{"action return 1"});
        EXPECT_EQ(sink.files, std::vector<std::string>{sound});
        s.press_in(s.widget(0));
        // A press asks for the file a second time, so each activation plays it once, whether it
        // comes from the key or from the pointer.
        EXPECT_EQ(sink.files.size(), 2u) << "and on a press";
        s.release_in(s.widget(0));
        clock.advance(1000);
    }
    qorgui::install_sound_sink(previous);
}

} // namespace

namespace {

// dialogshot on the sample menu: an access key fires its button's action, which it prints with
// the values the viewer gathers.
TEST(DialogShotAdapters, AccessKeyOfTheMenuPrintsItsAction)
{
    struct Case {
        const char* events;
        const char* out;
    };
    // A key that no button answers prints nothing, and the program still ends with status 0, so a
    // caller must look at the output to know whether an action ran.
    const Case cases[] = {
        {"key 2", "{\"action\":\"return 2\",\"values\":{}}\n"},
        {"key 4", "{\"action\":\"return 4\",\"values\":{}}\n"},
        {"key 9", ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::TempDir dir;
        const qortest::ProcessResult r = qortest::runCommand(
            qortest::shellQuote(QOR_DIALOGSHOT) + " --events " + qortest::shellQuote(cases[i].events) +
            " --print-action --out " + qortest::shellQuote(dir.path() + "/shot.png") + " " +
            qortest::shellQuote(qortest::sourcePath("tests/data/dialogs/menu.html")) + " 2>/dev/null");
        EXPECT_EQ(r.status, 0) << "case " << i;
        EXPECT_EQ(r.out, cases[i].out) << "case " << i;
    }
}

// PIN fields, PIN training and signatures come from the factory with the dialog's call-back, their
// texts, autofocus and (the PIN field only) the access key; training reads the live PIN key buttons.
TEST(InputFactoryX11, PinTrainingAndSignatureElements)
{
    // the PIN code logs on the toolkit thread's channel
    qorhtml::dbgLogChannel() = qorhtml::kLogChannelGui;
    // No window is shown: the elements are built by load_html() alone, which is enough to look at
    // their settings.
    qortest::Region r;
    r.dialog->real_inputs = true;
    qortest::TestDialog& d = *r.dialog;
    d.load_html(qortest::page("<button name=k1 pinkey=1>1</button><button name=k2 pinkey=2>2</button>"
                              "<input type=pin name=p action='return 0' accesskey=x autofocus>"
                              "<input type=pin mode=training name=t action='return 7' accesskey=y>"
                              "<input type=signature name=s action='return 5' autofocus>"),
                ".", false);
    // The inputs are in page order: the two buttons at 0 and 1, then the PIN field, the training
    // field and the signature. The indices below rely on it.
    ASSERT_EQ(d.inputs.size(), 5u);
    auto* pin = dynamic_cast<HtmlWidget::HtmlPin*>(d.inputs.at(2));
    auto* training = dynamic_cast<HtmlWidget::HtmlPinTraining*>(d.inputs.at(3));
    auto* sig = dynamic_cast<HtmlWidget::HtmlSignature*>(d.inputs.at(4));
    ASSERT_TRUE(pin && training && sig);
    // Holds the same object twice, as an input and as a toolkit widget, because the checks below
    // need members of both bases.
    struct Case {
        HtmlWidget::Input* input;
        Fl_Widget* widget;
        HtmlWidget::ElementKind kind;
        const char *name, *action;
    };
    const Case cases[] = {
        {pin, pin, HtmlWidget::ElementKind::Pin, "p", "return 0"},
        {training, training, HtmlWidget::ElementKind::Other, "t", "return 7"},
        {sig, sig, HtmlWidget::ElementKind::Other, "s", "return 5"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(d.element_kind(c.input), c.kind) << "case " << i;
        EXPECT_EQ(c.input->name(), c.name) << "case " << i;
        EXPECT_EQ(c.input->action(), c.action) << "case " << i;
        EXPECT_EQ(c.widget->callback(), &HtmlWidget::input_callback) << "case " << i;
        // The call-back is one function shared by all inputs, so the user data has to be the
        // dialog for it to find where the action belongs.
        EXPECT_EQ(c.widget->user_data(), &d) << "case " << i;
    }
    EXPECT_EQ(pin->shortcut, 'x');
    // The signature at index 4 asks for the focus as well, but a later request does not replace
    // the earlier one.
    EXPECT_EQ(d.autofocus_index, 2) << "the first element asking for the focus";
    EXPECT_EQ(training->value(), "0");
    EXPECT_EQ(sig->value(), "");

    // the training keypad is the dialog's PIN key buttons as they are at each read
    ASSERT_TRUE(training->keys);
    EXPECT_EQ(training->keys().size(), 2u);
    HtmlWidget::Block* k1 = d.named_blocks.at("k1");
    d.delete_input(k1->objects().input);
    // The block has its own pointer to the input. Left in place after the deletion, it would be
    // followed by the next read of the keypad.
    k1->edit_objects().input = nullptr;
    const std::vector<qorgui::PinKey> keys = training->keys();
    // A second call gives one key where the first gave two, so the list is built on each call and
    // not kept from the first. The code is the character '2', not the number 2.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, '2');
}

// A PIN field and a signature made by the factory, on the stub pad driven by its script and the
// manual clock: three digits then Enter run the element's action with the digit count as the PIN
// value; the signature without strokes gives an empty value. The masks never reach the log.
TEST(DialogShotAdapters, ScriptedPinEntryRunsTheElementsAction)
{
    qortest::TempDir dir;
    const std::string html = dir.path() + "/pin.html";
    ASSERT_TRUE(qortest::writeFile(
        html, "<html><body><input type=pin name=pin action='return 0' size=6>"
              "<input type=signature name=sig style='width:120px;height:60px'></body></html>"));
    // The script is set in the environment of this one command. The six waits move the program's
    // clock far enough for the script to be played to its end; with fewer, the program could
    // finish before Enter.
    const qortest::ProcessResult r = qortest::runCommand(
        "QOR_PINPAD_SCRIPT='0,2,0,0; 0,2,1,0; 0,2,2,0; 0,2,3,0; 0,0,3,13' " +
        qortest::shellQuote(QOR_DIALOGSHOT) +
        " --events 'wait 200; wait 200; wait 200; wait 200; wait 200; wait 200' --print-action --out " +
        qortest::shellQuote(dir.path() + "/shot.png") + " " + qortest::shellQuote(html) + " 2>" +
        qortest::shellQuote(dir.path() + "/err.txt"));
    EXPECT_EQ(r.status, 0);
    // The value "3" is the number of digits entered, not a digit. The signature appears with an
    // empty value and is not left out.
    EXPECT_EQ(r.out, "{\"action\":\"return 0\",\"values\":{\"pin\":\"3\",\"sig\":\"\"}}\n");
    std::ifstream err(dir.path() + "/err.txt");
    const std::string log((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // The error output goes to a file so that it can be searched: three digits would show as three
    // stars if the mask were logged.
    EXPECT_EQ(log.find("***"), std::string::npos) << log;
}

} // namespace

// ---- text fields

namespace {

using TextField = HtmlWidget::HtmlTextInput;

// What the factory sets from the page and the dialog's properties, per kind.
TEST(TextInputAdapter, FactorySettingsPerKind)
{
    InputScreen s;
    // The properties come before show(), since the factory copies them into each field as it is
    // made. The checks below show where they end up: 0 is the password character, 6 the reveal
    // time, 12 the beep, 2000 and 2001 the two separators.
    s.dialog->set_property(0, '#');
    s.dialog->set_property(6, 1000);
    s.dialog->set_property(9, -1); // the digit-run limit: any value but 0 switches it on
    s.dialog->set_property(12, 1);
    s.dialog->set_property(2000, ",");
    s.dialog->set_property(2001, ".");
    s.show(page("input { width: 100px; font-size: 20px }",
                "<input type=number name=n>"
                "<input type=number maxlength=5 precision=-3 dsep=';' tsep=' ' sepkey=5 placeholder=amount>"
                "<input type=text name=t value=abc autosize action='return 1'>"
                "<input type=password value=pw accesskey=7 nocaret readonly rfill noinsert>"
                "<input type=mask mask='**-**' maxlength=3>"
                "<input type=text mask='***' style='text-align:center' prefix='\xE2\x82\xAC ' postfix=' x'>"
                "<div dir=rtl><input type=text><input type=number style='text-align:left'></div>"
                "<input type=text maxlength=0 size=0 style='text-align:justify'>"));
    // What one field must hold after the page is built, in the order of the elements in the page.
    // Number fields start at "0", the others at their value attribute or empty.
    struct Case {
        int mode, max_length, precision, align;
        bool rtl;
        const char *value, *name, *action;
    };
    const int text = qorgui::RoundedInput::MODE_TEXT, number = qorgui::RoundedInput::MODE_NUMBER,
              password = qorgui::RoundedInput::MODE_PASSWORD;
    // the alignment as drawn: "start" (3) resolves to the line's side
    const Case cases[] = {
        {number, 10, 2, 2, false, "0", "n", ""},
        {number, 5, 0, 2, false, "0", "", ""},
        {text, 255, 0, 0, false, "abc", "t", "return 1"},
        {password, 255, 0, 0, false, "pw", "", ""},
        {text, 3, 0, 0, false, "", "", ""},
        {text, 3, 0, 1, false, "", "", ""},
        {text, 255, 0, 2, true, "", "", ""},
        {number, 10, 2, 0, false, "0", "", ""},
        {text, 0, 0, 0, false, "", "", ""},
    };
    // The fields are matched with the cases by index, so a count that differs would compare the
    // wrong pairs.
    ASSERT_EQ(s.dialog->inputs.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        TextField* f = s.input<TextField>(i);
        ASSERT_NE(f, nullptr) << "case " << i;
        EXPECT_EQ(s.dialog->element_kind(f), HtmlWidget::ElementKind::TextInput) << "case " << i;
        EXPECT_EQ(f->input_mode, cases[i].mode) << "case " << i;
        // Without a maxlength a number takes 10 characters and a text 255, but the mask "***"
        // limits its field to 3. A maxlength of 0 is kept as 0 and is not replaced by the default.
        EXPECT_EQ(f->max_length, cases[i].max_length) << "case " << i;
        // A number without a precision has 2 decimals; the -3 in the page becomes 0.
        EXPECT_EQ(f->precision, cases[i].precision) << "case " << i;
        // 0 is left, 1 centre and 2 right. Numbers go right unless the page says otherwise; text
        // follows its line, so it is right in the dir=rtl block; justify is drawn as left.
        EXPECT_EQ(f->align, cases[i].align) << "case " << i;
        // True for the text field in the right-to-left block but not for the number field beside
        // it, whose digits keep their order.
        EXPECT_EQ(f->rtl, cases[i].rtl) << "case " << i;
        EXPECT_EQ(f->value(), cases[i].value) << "case " << i;
        EXPECT_EQ(f->name(), cases[i].name) << "case " << i;
        EXPECT_EQ(f->action(), cases[i].action) << "case " << i;
        EXPECT_EQ(f->when(), FL_WHEN_ENTER_KEY_ALWAYS) << "case " << i;
        // The property was -1 and arrives as 1: the field stores it as a switch, not as a count.
        EXPECT_EQ(f->digit_limit, 1) << "case " << i;
        EXPECT_TRUE(f->beep_on_error) << "case " << i;
        // The sign marks autosize: -20 is a size of 20 that may be changed to fit. Code that
        // measures has to take the absolute value.
        EXPECT_EQ(f->font_size, i == 2 ? -20 : 20) << "case " << i;
    }
    TextField* n = s.input<TextField>(1);
    EXPECT_EQ(n->decimal_separator, U";");
    EXPECT_EQ(n->thousands_separator, U" ");
    // The page gives the key as text, and it is turned into a key code by the same function as an
    // access key.
    EXPECT_EQ(n->decimal_key, qorgui::key_code("5"));
    EXPECT_EQ(n->placeholder, U"amount");
    EXPECT_EQ(s.input<TextField>(0)->decimal_separator, U",") << "the dialog's separators";
    EXPECT_EQ(s.input<TextField>(0)->thousands_separator, U".");
    TextField* pw = s.input<TextField>(3);
    EXPECT_EQ(pw->reveal_ms, 1000);
    EXPECT_EQ(pw->password_char, '#');
    EXPECT_EQ(pw->shortcut, qorgui::key_code("7"));
    EXPECT_FALSE(pw->show_caret);
    EXPECT_TRUE(pw->read_only && pw->right_fill && pw->append_only);
    EXPECT_EQ(s.input<TextField>(2)->reveal_ms, 0) << "only passwords reveal";
    EXPECT_EQ(s.input<TextField>(4)->mask, U"**-**");
    EXPECT_EQ(s.input<TextField>(5)->prefix, U"\u20AC ");
    EXPECT_EQ(s.input<TextField>(5)->postfix, U" x");
    EXPECT_EQ(s.input<TextField>(0)->size, 10);
    EXPECT_EQ(s.input<TextField>(8)->size, 10) << "a size of 0 is 10";
}

// Measures in the field's font at its absolute size: size x the truncated width of "m" + 3.
TEST(TextInputAdapter, PreferredSizes)
{
    InputScreen s;
    s.show(page("input { font-size: 20px }", "<input type=text size=4><input type=text size=4 autosize>"));
    TextField* fixed = s.input<TextField>(0);
    TextField* fitted = s.input<TextField>(1);
    // fl_width(), fl_height() and fl_descent() measure in the font set last, which is global, so
    // the field's font is set before they are read.
    fl_font(fixed->font, 20);
    // The width is cut to a whole number before it is multiplied: 16.7 counts as 16, and a size of
    // 4 gives 4 x 16 + 3 = 67 pixels, not 69.
    const int m = static_cast<int>(fl_width("m"));
    EXPECT_EQ(fixed->preferred_width(), 4 * m + 3);
    EXPECT_EQ(fixed->preferred_height(), fl_height());
    EXPECT_EQ(fixed->baseline(), fl_height() - fl_descent());
    EXPECT_EQ(fitted->font_size, -20);
    // The second field has -20 as its size. Equal results show that the sign is dropped for
    // measuring.
    EXPECT_EQ(fitted->preferred_width(), fixed->preferred_width());
    EXPECT_EQ(fitted->preferred_height(), fixed->preferred_height());
    EXPECT_EQ(fitted->baseline(), fixed->baseline());
}

// Enter reports only while the field has an action; an action set later connects it.
TEST(TextInputAdapter, EnterReportsOnlyWithAnAction)
{
    InputScreen s;
    s.show(page("input { width: 100px; height: 30px }", "<input type=text name=t value=ab>"));
    TextField* f = s.input<TextField>(0);
    s.press_in(f);
    ASSERT_EQ(Fl::focus(), f);
    // 0 means that nobody used the key, so the dialog can still do something with it, such as
    // pressing a default button.
    EXPECT_EQ(s.driver.key_down(FL_Enter, "\r"), 0) << "the dialog may have Enter";
    EXPECT_TRUE(s.log().empty());
    f->set_action("return 3");
    EXPECT_EQ(s.driver.key_down(FL_Enter, "\r"), 1);
    EXPECT_EQ(s.log(), qortest::EventLog{"action return 3"});
    f->set_action("");
    EXPECT_EQ(s.driver.key_down(FL_Enter, "\r"), 0);
    // Still the one entry from before: an empty action disconnects the field again, and Enter goes
    // back to the dialog.
    EXPECT_EQ(s.log().size(), 1u);
}

// The page's colours for the field's state: background 0 paints nothing of its own (toolkit
// colour 255), a text colour of 0 keeps the field's; focused, the :focus colours.
TEST(TextInputAdapter, StyleColoursPerState)
{
    InputScreen s;
    s.show(page("body { background-color: #00ff00 } input { width: 100px; height: 30px; border: 0; "
                "background-color: transparent; color: transparent } "
                "input:focus { background-color: #0000ff; color: #ff0000 }",
                "<input type=text value=abc>"));
    TextField* f = s.input<TextField>(0);
    // The style's colours are copied into the field when it is drawn, so they are read after a
    // redraw, here and again after the focus has changed.
    Picture p = s.redraw();
    EXPECT_EQ(f->color(), 255u);
    // 56 is the toolkit's black, the colour the field had before; a transparent text colour from
    // the page does not replace it.
    EXPECT_EQ(f->text_color, 56u) << "kept";
    // Near the right edge at half height, where the short text "abc" does not reach. The green is
    // the body's, seen through the field.
    EXPECT_TRUE(expect_pixel(p, f->x() + f->w() - 4, f->y() + f->h() / 2, 0x00FF00));
    s.press_in(f);
    p = s.redraw();
    // #ff0000 is held as 0xFF0000FF, red in the highest byte and 0xFF in the lowest. The caret
    // takes the text's colour.
    EXPECT_EQ(f->text_color, 0xFF0000FFu);
    EXPECT_EQ(f->caret_color, 0xFF0000FFu);
    EXPECT_TRUE(expect_pixel(p, f->x() + f->w() - 4, f->y() + f->h() / 2, 0x0000FF));
}

// A press sounds the click tone only when integer property 8 is set.
TEST(TextInputAdapter, PressClickTone)
{
    CountingSink sink;
    qorgui::SoundSink* previous = qorgui::install_sound_sink(&sink);
    for (int tone = 0; tone < 2; ++tone) {
        InputScreen s;
        // The property is left alone in the first round, which shows that fields are silent by
        // default.
        if (tone)
            s.dialog->set_property(8, 1);
        s.show(page("input { width: 100px; height: 30px }", "<input type=text>"));
        s.press_in(s.widget(0));
        s.release_in(s.widget(0));
        // One tone for a press and a release together, so the release adds none.
        EXPECT_EQ(sink.tones, tone ? std::vector<std::string>{"1245/50"} : std::vector<std::string>{})
            << "tone " << tone;
        // The sink is used for both rounds and would otherwise carry its tones into the next.
        sink.tones.clear();
    }
    qorgui::install_sound_sink(previous);
}

// dialogshot on the pages with number fields: typed digits and Enter print the action with the
// values the viewer gathers, the amount as its digits.
TEST(DialogShotAdapters, NumberTypedAndEntered)
{
    struct Case {
        const char* page;
        const char* out;
    };
    // No event presses a field first, so the digits go to the one that has the focus once the page
    // is open, amount in both pages. The other values are what the page holds; the name is Hebrew
    // in UTF-8 followed by digits, printed byte for byte, and the password field is given in full.
    const Case cases[] = {
        {"amount", "{\"action\":\"return 0\",\"values\":{\"amount\":\"1234\"}}\n"},
        {"fields", "{\"action\":\"return 0\",\"values\":{\"amount\":\"1234\",\"expiry\":\"12\","
                   "\"name\":\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 123\",\"secret\":\"geheim\"}}\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::TempDir dir;
        const qortest::ProcessResult r =
            qortest::runCommand(qortest::shellQuote(QOR_DIALOGSHOT) + " --events " +
                                qortest::shellQuote("text 1234; key Return") + " --print-action --out " +
                                qortest::shellQuote(dir.path() + "/shot.png") + " " +
                                qortest::shellQuote(qortest::sourcePath(std::string("tests/data/dialogs/") +
                                                                        cases[i].page + ".html")) +
                                " 2>/dev/null");
        // The error output is thrown away, so a failure shows up only in the status or in the
        // printed line.
        EXPECT_EQ(r.status, 0) << "case " << i;
        EXPECT_EQ(r.out, cases[i].out) << "case " << i;
    }
}

} // namespace
