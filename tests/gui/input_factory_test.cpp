// The dialog's input factory and the adapters' logic without a display: which class each kind
// builds and what it reads, autofocus, radio groups, box sizes, key attributes, the timer
// elements on the manual clock, the range's value text, and the selection rules of menu lists
// and drop-down choices. Text is measured by the test dialog's stub metrics.
#include "test_dialog.h"

#include "common/engine/block.h"
#include "gui/html_buttons.h"
#include "gui/html_choices.h"
#include "gui/html_menu.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Group.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using qorgui::HtmlWidget;
using qortest::ActionRecorder;
using qortest::record_action;
using qortest::TestDialog;

// A dialog with the real input factory inside a region group, as the viewer holds it.
struct Region : qortest::Region {
    // Set before a page is loaded, so that the inputs the tests look at come from the factory.
    Region() { dialog->real_inputs = true; }
    // Wraps the two parts in a whole page. A second call replaces the page and destroys its
    // inputs, so pointers taken from the first page must not be followed afterwards.
    void load(const std::string& style, const std::string& body)
    {
        dialog->load_html("<html><head><style>" + style + "</style></head><body>" + body + "</body></html>",
                          ".", false);
    }
    // The index counts the input objects of the dialog, not the elements of the page: a timer
    // element has no object and takes no number. An index past the end throws through at(); an
    // object of another class gives null, which callers check before they use it.
    template <class T> T* input(size_t i) const { return dynamic_cast<T*>(dialog->inputs.at(i)); }
};

// One page holds all the kinds, and the objects are then compared by their place in the page. The
// timer and media elements are read through the dialog's own members instead, as they have no
// place in the list.
TEST(InputFactory, EachKindBuildsItsClassWithItsTexts)
{
    Region r;
    r.load("", "<button name=b value=ignored action='return 1' action2='return 2'>B</button>"
               "<input type=checkbox name=c value=x action=ca>"
               "<input type=radio name=r value=rv action=ra>"
               "<input type=range name=g value=5 action=ga>"
               "<button style='visibility:hidden' name=k value=kv action=ka accesskey=1>K</button>"
               "<input type=timeout value=3 action=ta><input type=idletimeout value=4 action=ia>"
               "<input type=videoend action=va><input type=audioend action=aa>");
    TestDialog& d = *r.dialog;
    // Stops the test here on a wrong count, since the casts and the loop below index up to 4.
    ASSERT_EQ(d.inputs.size(), 5u) << "the timer and media-end elements make no object";
    typedef HtmlWidget::ElementKind Kind;
    struct Case {
        bool is_class;
        Kind kind;
        const char *name, *value, *action;
    };
    // The written value counts differently by kind: the button drops "ignored", the unchecked
    // check box reads "0" and not "x", the unchecked radio reads an empty text, while the range
    // and the access key keep theirs.
    const Case cases[] = {
        {r.input<HtmlWidget::HtmlButton>(0) != nullptr, Kind::Button, "b", "", "return 1"},
        {r.input<HtmlWidget::HtmlCheckbox>(1) != nullptr, Kind::Checkbox, "c", "0", "ca"},
        {r.input<HtmlWidget::HtmlRadio>(2) != nullptr, Kind::Radio, "r", "", "ra"},
        {r.input<HtmlWidget::HtmlRange>(3) != nullptr, Kind::Other, "g", "5", "ga"},
        {r.input<HtmlWidget::HtmlAccesskey>(4) != nullptr, Kind::Accesskey, "k", "kv", "ka"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        HtmlWidget::Input* input = d.inputs[i];
        EXPECT_TRUE(cases[i].is_class) << "case " << i;
        EXPECT_EQ(d.element_kind(input), cases[i].kind) << "case " << i;
        EXPECT_EQ(input->name(), cases[i].name) << "case " << i;
        EXPECT_EQ(input->value(), cases[i].value) << "case " << i;
        EXPECT_EQ(input->action(), cases[i].action) << "case " << i;
    }
    // The radio's "rv" is kept apart from value(), which stays empty as long as the radio is off.
    EXPECT_EQ(r.input<HtmlWidget::HtmlRadio>(2)->radio_value, "rv");
    EXPECT_EQ(r.input<HtmlWidget::HtmlButton>(0)->action2, "return 2");
    // the special elements report an empty name and value, whatever the page wrote
    const struct {
        // A reference to the dialog's member, so the loop reads the very object that the dialog
        // will name when the action fires.
        HtmlWidget::HtmlSpecialInput& input;
        const char* action;
    } specials[] = {
        {d.timeout_input, "ta"}, {d.idle_input, "ia"}, {d.videoend_input, "va"}, {d.audioend_input, "aa"}};
    for (const auto& s : specials) {
        EXPECT_TRUE(s.input.active) << s.action;
        EXPECT_EQ(s.input.action(), s.action);
        EXPECT_EQ(s.input.name(), "");
        EXPECT_EQ(s.input.value(), "");
    }
    // A plain number is a count of seconds, so 3 and 4 come back unchanged.
    EXPECT_EQ(d.timeout_period, 3.0);
    EXPECT_EQ(d.idle_period, 4.0);
}

TEST(InputFactory, AutofocusGoesToTheFirstElementThatMayTakeIt)
{
    struct Case {
        const char* body;
        // An index into the dialog's inputs, or -1 when no element asks. In the last case the
        // timeout makes no object, so the button behind it is number 0 and takes the focus.
        int want;
    };
    const Case cases[] = {
        {"<button>A</button><button autofocus>B</button><input type=checkbox autofocus>", 1},
        // an access key ignores it: the next element asking wins
        {"<button style='visibility:hidden' autofocus accesskey=1>K</button><input type=radio autofocus>"
         "<input type=range autofocus>",
         1},
        {"<button>A</button><input type=range>", -1},
        {"<input type=timeout autofocus value=1><button autofocus>B</button>", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new dialog for each case, so an index found on one page cannot pass for the result of
        // the next.
        Region r;
        r.load("", cases[i].body);
        EXPECT_EQ(r.dialog->autofocus_index, cases[i].want) << "case " << i;
    }
}

TEST(InputFactory, CheckedRadioUnchecksOnlyEarlierOnesOfItsNamedGroup)
{
    Region r;
    r.load("", "<input type=radio name=g value=1 checked><input type=radio name=g value=2 checked>"
               "<input type=radio name=h value=3 checked><input type=radio name='' value=4 checked>"
               "<input type=radio name='' value=5 checked><input type=radio name=g value=6>"
               "<input type=checkbox name=g checked>");
    // Radio 2 switches off radio 1 of group g. Radio 3 is alone in h, and 4 and 5 both stay on
    // because an empty name forms no group. Radio 6 is not checked, so it reads empty and leaves 2
    // alone. The check box shares the name g but belongs to no radio group and reads "1".
    const char* want[] = {"", "2", "3", "4", "5", "", "1"};
    ASSERT_EQ(r.dialog->inputs.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i)
        EXPECT_EQ(r.dialog->inputs[i]->value(), want[i]) << "input " << i;
}

TEST(InputFactory, CheckAndRadioBoxSizes)
{
    struct Case {
        const char* style;
        int want;
    };
    // Only the number of the height counts: 24px, 24 and 24% all give 24, so a percentage is not
    // resolved against anything. "auto" gives 0, no height at all falls back to the font size of
    // 18, and a number too large for an int stops at the largest one.
    const Case cases[] = {
        {"input { height: 24px }", 24},   {"input { height: 24 }", 24},
        {"input { height: 24% }", 24},    {"input { height: auto }", 0},
        {"body { font-size: 18px }", 18}, {"input { height: 99999999999999px }", 2147483647},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Region r;
        r.load(cases[i].style, "<input type=checkbox><input type=radio>");
        auto* box = r.input<HtmlWidget::HtmlCheckbox>(0);
        auto* radio = r.input<HtmlWidget::HtmlRadio>(1);
        ASSERT_TRUE(box && radio) << "case " << i;
        EXPECT_EQ(box->box_size, cases[i].want) << "case " << i;
        EXPECT_EQ(radio->box_size, cases[i].want) << "case " << i;
        // box_size keeps what the page asked for, while the label size is held at
        // kMaxLightBoxSize. The two differ for the huge height of the last case.
        EXPECT_EQ(box->labelsize(), std::min(cases[i].want, qorgui::kMaxLightBoxSize)) << "case " << i;
        EXPECT_EQ(box->preferred_height(), box->labelsize() + 2) << "case " << i;
    }
    Region r;
    r.load("input { height: 24px }", "<input type=checkbox>");
    auto* box = r.input<HtmlWidget::HtmlCheckbox>(0);
    EXPECT_EQ(box->labelsize(), 24);
    EXPECT_EQ(box->down_box(), FL_UP_BOX);
    // the engine's size is not used: a square of the box size at the zoom (halves away from zero)
    box->set_geometry(7, 9, 100, 50, 1.5f);
    // 24 x 1.5 = 36 on both sides, whatever the 100 x 50 of the call says; the position is taken
    // from the call.
    EXPECT_EQ(box->labelsize(), 36);
    EXPECT_EQ(box->w(), 36);
    EXPECT_EQ(box->h(), 36);
    EXPECT_EQ(box->x(), 7);
    // The label size and 2 pixels more, 36 + 2, so the preferred size follows the zoom as well.
    EXPECT_EQ(box->preferred_width(), 38);
    EXPECT_EQ(box->preferred_height(), 38);
    box->set_geometry(0, 0, 1, 1, 1.0625f); // 25.5
    // The zoom is applied to the page's 24 and not to the 36 of the call before, which would give
    // 38. The factor is exact in binary, so the product is a true half; cutting it off would leave
    // 25.
    EXPECT_EQ(box->labelsize(), 26);
}

TEST(InputFactory, CheckBoxAndRadioValues)
{
    Region r;
    r.load("",
           "<input type=checkbox name=c><input type=radio name=g value=a><input type=radio name=g value=b>");
    HtmlWidget::Input* box = r.dialog->inputs[0];
    struct Case {
        const char* text;
        const char* want;
    };
    // only "1" checks a box
    const Case cases[] = {{"true", "0"}, {"1", "1"}, {"on", "0"}, {"01", "0"}, {"1", "1"}, {"", "0"}};
    // The texts go to the same box one after another, so "on" and the empty text, both following a
    // "1", show that any other text also clears a checked box.
    for (size_t i = 0; i < std::size(cases); ++i) {
        box->set_value(cases[i].text);
        EXPECT_EQ(box->value(), cases[i].want) << "case " << i;
    }
    // Both radios get the same text, and each compares it with its own value: "b" leaves the first
    // one off, reading empty, and switches the second one on.
    for (size_t i = 1; i <= 2; ++i)
        r.dialog->inputs[i]->set_value("b");
    EXPECT_EQ(r.dialog->inputs[1]->value(), "");
    EXPECT_EQ(r.dialog->inputs[2]->value(), "b");
}

TEST(InputFactory, RangeBoundsValuesAndSizes)
{
    Region r;
    r.load("", "<input type=range orient=vertical min=0 max=10 value=2.50 step=0.5>"
               "<input type=range value=1234567><input type=range value=abc>");
    auto* vertical = r.input<HtmlWidget::HtmlRange>(0);
    auto* horizontal = r.input<HtmlWidget::HtmlRange>(1);
    ASSERT_TRUE(vertical && horizontal);
    // the largest value at the top
    EXPECT_EQ(vertical->minimum(), 10.0);
    // min=0 and max=10 are handed over exchanged, because a vertical FLTK slider has its minimum
    // at the top end.
    EXPECT_EQ(vertical->maximum(), 0.0);
    EXPECT_EQ(vertical->step(), 0.5);
    EXPECT_EQ(vertical->type(), FL_VERT_SLIDER);
    EXPECT_EQ(horizontal->minimum(), 0.0);
    // Without min and max the range runs from 0 to 100.
    EXPECT_EQ(horizontal->maximum(), 100.0);
    EXPECT_EQ(horizontal->type(), FL_HOR_SLIDER);
    EXPECT_EQ(horizontal->box(), FL_THIN_UP_BOX);
    // The callback waits until the mouse button is let go, so a drag causes one action and not one
    // for each step.
    EXPECT_EQ(horizontal->when(), FL_WHEN_RELEASE);
    EXPECT_EQ(vertical->value(), "2.5");
    // The value lies far past the maximum of 100 and is kept, not clamped. The text has six
    // significant digits, so 1234567 turns into 1.23457e+06, and 2.50 above loses its trailing
    // zero.
    EXPECT_EQ(horizontal->value(), "1.23457e+06");
    // A text that is no number counts as 0.
    EXPECT_EQ(r.dialog->inputs[2]->value(), "0");
    struct Case {
        const char* text;
        const char* want;
    };
    // set_value() does not clamp to the bounds either: 1e300, a negative number and even "nan"
    // come back as text, in exponent form where the number is very large or very small.
    const Case cases[] = {{"1e300", "1e+300"}, {"-0.000001234", "-1.234e-06"}, {"7", "7"}, {"nan", "nan"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        horizontal->set_value(cases[i].text);
        EXPECT_EQ(horizontal->value(), cases[i].want) << "case " << i;
    }
    // The long side is 150 and the short one 20, turned with the orientation.
    EXPECT_EQ(vertical->preferred_width(), 20);
    EXPECT_EQ(vertical->preferred_height(), 150);
    EXPECT_EQ(horizontal->preferred_width(), 150);
    EXPECT_EQ(horizontal->preferred_height(), 20);
    // The baseline is 20 for both, so on the vertical slider it is not the height of 150.
    EXPECT_EQ(vertical->baseline(), 20);
    EXPECT_EQ(horizontal->baseline(), 20);
}

TEST(InputFactory, AccessAndHotKeys)
{
    Region r;
    r.load("", "<button style='visibility:hidden' accesskey='a+b' name=h value=hv action=ha>H</button>"
               "<button style='visibility:hidden' accesskey='' action=e>E</button>"
               "<button style='visibility:hidden' action=n>N</button>"
               "<button style='visibility:hidden' accesskey='&#13;'>R</button>"
               "<button style='visibility:hidden' accesskey='x'>X</button>");
    // The '+' between two keys makes this hidden button a hot key, which wants a set of keys. The
    // hidden buttons after it have one key or none and become access keys.
    auto* hot = r.input<HtmlWidget::HtmlHotkey>(0);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(hot->keys, (std::set<int>{'a', 'b'}));
    EXPECT_EQ(hot->name(), "h");
    EXPECT_EQ(hot->value(), "hv");
    EXPECT_EQ(hot->action(), "ha");
    EXPECT_FALSE(hot->take_focus());
    // The registry is shared by the whole program, not kept by the dialog, so a hot key has to
    // enter itself here and take itself out again when it is destroyed.
    EXPECT_EQ(HtmlWidget::HtmlHotkey::registry().count(hot), 1u);
    // An empty accesskey and a missing one both give 0. Character 13 is turned into FLTK's code
    // for Enter, since that is what a key event carries; 'x' stands for itself.
    const int keys[] = {0, 0, FL_Enter, 'x'};
    for (size_t i = 0; i < std::size(keys); ++i) {
        // Moved on by one because the hot key is input 0.
        auto* key = r.input<HtmlWidget::HtmlAccesskey>(i + 1);
        ASSERT_NE(key, nullptr) << "element " << i;
        EXPECT_EQ(key->key, keys[i]) << "element " << i;
        EXPECT_FALSE(key->take_focus());
        // No width, so the element takes up no room on its line.
        EXPECT_EQ(key->w(), 0);
    }
    // a key of 0 never fires, and the shortcut goes on to the other widgets
    Fl::e_keysym = 0;
    // The event is put together by hand. Its key symbol of 0 equals the element's key of 0, so a
    // bare comparison would match; the text has to be a valid empty string for code that reads it.
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    EXPECT_EQ(r.input<HtmlWidget::HtmlAccesskey>(1)->handle(FL_SHORTCUT), 0);
    // The empty page destroys the hot key. From here on the pointer serves as a search key for the
    // registry and is not followed.
    r.load("", "");
    EXPECT_EQ(HtmlWidget::HtmlHotkey::registry().count(hot), 0u)
        << "a hot key leaves the registry with its page";
}

// The dialog's digit-run limit (property 9) is on for any value but 0 (text fields: the x11 suite).
TEST(InputFactory, AnyNonZeroDigitLimitSwitchesItOn)
{
    struct Case {
        int property;
        int limit;
    };
    // The value is a switch and not a count: 2 and -1 both give 1. 0x10000 has its low 16 bits
    // clear, so it would be lost if the property were narrowed to 16 bits on the way.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}, {0x10000, 1}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        Region r;
        // Set before the load, so the property is in place when the factory builds the button.
        r.dialog->set_property(9, cases[i].property);
        r.load("", "<button>B</button>");
        auto* button = r.input<HtmlWidget::HtmlButton>(0);
        ASSERT_NE(button, nullptr) << "case " << i;
        EXPECT_EQ(button->digit_limit, cases[i].limit) << "case " << i;
    }
}

TEST(InputFactory, ButtonAttributes)
{
    Region r;
    r.dialog->set_property(9, 1);
    r.load("", "<button name=b disabled immediate nofocus accesskey=q pushsound=click.wav "
               "style='border-width: 3px; border-style: solid solid solid none'>B</button>"
               "<button pushsound=''>C</button>");
    auto* b = r.input<HtmlWidget::HtmlButton>(0);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->active());
    EXPECT_TRUE(b->immediate);
    EXPECT_FALSE(b->visible_focus());
    // The access key of a visible button becomes its FLTK shortcut and makes no object of its own.
    EXPECT_EQ(b->shortcut, 'q');
    EXPECT_EQ(b->digit_limit, 1);
    // The sound is stored as a resolved path, so it depends on the base given to the load. The
    // empty attribute of the second button stays empty instead of resolving to the base itself.
    EXPECT_EQ(b->push_sound, r.dialog->resolve_path("click.wav"));
    // In the CSS order top, right, bottom, left. The left side has the style none, which makes its
    // width 0 although the page gives 3 pixels for all sides.
    const int widths[] = {3, 3, 3, 0};
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(b->rounded_box.border_width(side), widths[side]) << "side " << side;
    auto* c = r.input<HtmlWidget::HtmlButton>(1);
    EXPECT_EQ(c->push_sound, "");
    EXPECT_TRUE(c->active());
    EXPECT_EQ(c->digit_limit, 1);
    // the engine's size request: the button follows the geometry it is given
    c->set_geometry(5, 6, 70, 30, 2.0f);
    // The size comes back as it was given: the zoom of 2 is stored for the button but not
    // multiplied into the 70 x 30.
    EXPECT_EQ(c->preferred_width(), 70);
    EXPECT_EQ(c->preferred_height(), 30);
    EXPECT_EQ(c->baseline(), 0);
    EXPECT_EQ(c->zoom, 2.0f);
    EXPECT_EQ(c->rounded_box.x(), 5);
    EXPECT_EQ(c->rounded_box.h(), 30);
}

TEST(InputFactory, PinKeysNeverNameADestroyedButton)
{
    Region r;
    TestDialog& d = *r.dialog;
    r.load("", "<button name=one pinkey='&#27;'>1</button><button name=two pinkey=5>2</button>"
               "<button pinkey='&#x41;'>A</button><button>none</button>");
    // Four buttons but three entries: the one without a pinkey makes none.
    ASSERT_EQ(d.pin_keys.size(), 3u);
    EXPECT_EQ(d.pin_keys[0].second, 27);
    // A digit is stored as its character, 53, and not as the number 5. The character references on
    // either side arrive already decoded, as 27 and 65.
    EXPECT_EQ(d.pin_keys[1].second, '5');
    EXPECT_EQ(d.pin_keys[2].second, 'A');
    EXPECT_EQ(d.pin_keys[0].first, r.input<HtmlWidget::HtmlButton>(0));
    // a button that goes alone takes its key with it
    HtmlWidget::Block* two = d.named_blocks.at("two");
    // The dialog gives up the button, its place in the inputs and its pin key in one call.
    d.delete_input(two->objects().input);
    // The block still holds the pointer to the deleted button. It is cleared by hand so that
    // nothing reaches the button through the block when the page is replaced below.
    two->edit_objects().input = nullptr;
    ASSERT_EQ(d.pin_keys.size(), 2u);
    // The remaining entries keep their order: the key 'A' moves from place 2 to place 1.
    EXPECT_EQ(d.pin_keys[1].second, 'A');
    EXPECT_EQ(d.inputs.size(), 3u);
    // Replacing the page has to empty both lists together, as a pin key entry holds a plain
    // pointer to its button.
    r.load("", "<p>next page</p>");
    EXPECT_TRUE(d.pin_keys.empty());
    EXPECT_TRUE(d.inputs.empty());
}

// The timer elements on the manual clock: their actions reach the dialog's callback.
TEST(InputFactory, TimeoutElements)
{
    struct Case {
        const char* body;
        int fires_at_ms; // -1 never
        const char* action;
    };
    // A number counts as whole seconds, so 1.5 fires after 1000 ms. Only the lower-case "ms"
    // switches to milliseconds: "2 MS" is still two seconds. An empty value is 0 and fires without
    // any time passing, and a negative one sets no timer.
    const Case cases[] = {
        {"<input type=timeout value=2 action='return 2'>", 2000, "return 2"},
        {"<input type=timeout value=500ms action=half>", 500, "half"},
        {"<input type=timeout value=1.5 action=one>", 1000, "one"},
        {"<input type=timeout value='2 MS' action=two>", 2000, "two"},
        {"<input type=timeout value='' action=now>", 0, "now"},
        {"<input type=timeout value=-1 action=never>", -1, ""},
        // a second element replaces the first one's timer
        {"<input type=timeout value=5 action=first><input type=timeout value=3 action=second>", 3000,
         "second"},
        // a negative one removes the pending timer, arms nothing and keeps the earlier action
        {"<input type=timeout value=3 action=first><input type=timeout value=-1 action=second>", -1, "first"},
        // a huge value waits the longest time there is
        {"<input type=timeout value=99999999999999 action=late>", -1, "late"},
        {"<input type=timeout value=-99999999999999ms action=neg>", -1, ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Declared before the dialog and so destroyed after it: the dialog can still take back its
        // timers from this clock.
        qorgui::ManualClock clock;
        Region r;
        TestDialog& d = *r.dialog;
        ActionRecorder recorder{d.log};
        d.callback(record_action, &recorder);
        r.load("", cases[i].body);
        // Read before any time passes. The action is stored when a timer is armed, so a lone
        // negative value leaves it empty, while the huge value has stored "late" although it will
        // not fire here.
        EXPECT_EQ(d.timeout_input.action(), cases[i].action) << "case " << i;
        const int at = cases[i].fires_at_ms;
        if (at > 0) {
            // Stops one millisecond short, then takes the last one, which pins the time exactly:
            // for 2000 ms nothing may come at 1999.
            clock.advance(at - 1);
            EXPECT_TRUE(d.log->empty()) << "case " << i;
            clock.advance(1);
        } else {
            // advance(0) runs what is already due. For the cases that never fire, 1000 seconds go
            // by instead.
            clock.advance(at == 0 ? 0 : 1000000);
        }
        if (at < 0) {
            EXPECT_TRUE(d.log->empty()) << "case " << i;
            continue;
        }
        ASSERT_EQ(d.log->size(), 1u) << "case " << i;
        EXPECT_EQ(d.log->front(), std::string("action ") + cases[i].action) << "case " << i;
        // The dialog notes which input the action came from, so a callback can tell a timeout from
        // a button.
        EXPECT_EQ(d.action_input, &d.timeout_input) << "case " << i;
        clock.advance(100000);
        EXPECT_EQ(d.log->size(), 1u) << "once per arming, case " << i;
    }
}

TEST(InputFactory, IdleTimeoutStartsAgainWithActivity)
{
    qorgui::ManualClock clock;
    Region r;
    TestDialog& d = *r.dialog;
    ActionRecorder recorder{d.log};
    d.callback(record_action, &recorder);
    r.load("", "<input type=idletimeout value=10 action=idle>");
    clock.advance(9000);
    // Restarts the 10 seconds at 9000, so the action moves from 10000 to 19000. The next step ends
    // at 18999, one millisecond early.
    d.restart_timers();
    clock.advance(9999);
    EXPECT_TRUE(d.log->empty());
    clock.advance(1);
    EXPECT_EQ(*d.log, qortest::EventLog{"action idle"});
    // Twice the period passes without a second action, as the timer does not arm itself again.
    clock.advance(20000);
    EXPECT_EQ(d.log->size(), 1u) << "only activity arms it again";
}

// A timeout's action is no activity: the idle timeout keeps its time.
TEST(InputFactory, TimeoutActionDoesNotRestartTheIdleTimeout)
{
    const char* actions[] = {"return 5", "call document.down()"};
    for (size_t i = 0; i < std::size(actions); ++i) {
        qorgui::ManualClock clock;
        Region r;
        TestDialog& d = *r.dialog;
        ActionRecorder recorder{d.log};
        d.callback(record_action, &recorder);
        r.load("", std::string("<input type=timeout value=2 action='") + actions[i] +
                       "'><input type=idletimeout value=10 action=idle>");
        // Counts the idle action alone, because the timeout's own action is in the same log by
        // then.
        const auto idle_fired = [&] { return std::count(d.log->begin(), d.log->end(), "action idle") == 1; };
        // The timeout fires at 2000. If that restarted the idle timer, its action would come at
        // 12000 and not at 10000.
        clock.advance(9999);
        EXPECT_FALSE(idle_fired()) << "case " << i;
        clock.advance(1);
        EXPECT_TRUE(idle_fired()) << "case " << i;
    }
}

TEST(InputFactory, PendingTimersGoWithTheDialog)
{
    qorgui::ManualClock clock;
    {
        Region r;
        r.load("", "<input type=timeout value=5 action=t><input type=idletimeout value=10 action=i>");
        // A timer is known by its function together with the dialog pointer, so both have to match
        // when it is removed.
        EXPECT_TRUE(qorgui::has_timeout(HtmlWidget::timeout_timer, r.dialog));
        EXPECT_TRUE(qorgui::has_timeout(HtmlWidget::idle_timer, r.dialog));
    }
    EXPECT_EQ(clock.pending(), 0u);
    // A timer left behind would now call into the destroyed dialog.
    clock.advance(20000);
}

// ASan: a timeout whose action replaces the dialog.
TEST(InputFactory, TimeoutWhoseActionDeletesTheDialog)
{
    qorgui::ManualClock clock;
    auto group = std::make_unique<Fl_Group>(0, 0, 240, 320);
    auto* dialog = new TestDialog(0, 0, 240, 320);
    dialog->real_inputs = true;
    group->add(dialog);
    group->end();
    // The log is held here as well, since it is read after the dialog has gone.
    auto log = dialog->log;
    // The recorder gets the group too, which is empty once the action has run.
    ActionRecorder recorder{log, true, group.get()};
    dialog->callback(record_action, &recorder);
    // Both timers are due at 1000 ms. The first one's action deletes the dialog, so the second has
    // to be withdrawn while the clock is still working through the due timers, and "idle" must not
    // appear in the log.
    dialog->load_html("<html><body><input type=timeout value=1 action=gone>"
                      "<input type=idletimeout value=1 action=idle></body></html>",
                      ".", false);
    clock.advance(5000);
    EXPECT_EQ(*log, qortest::EventLog{"action gone"});
    EXPECT_EQ(group->children(), 0);
    EXPECT_EQ(clock.pending(), 0u);
}

// A menu list's selection rules (no drawing).
struct MenuFixture {
    explicit MenuFixture(int options) : menu(&dialog, nullptr, 0, 0, 200, 100)
    {
        for (int i = 0; i < options; ++i)
            menu.add_option("row " + std::to_string(i), "v" + std::to_string(i), "a" + std::to_string(i));
    }
    // Declared before the menu: the menu is built with a pointer to the dialog and has to be
    // destroyed first.
    TestDialog dialog{0, 0, 240, 320};
    HtmlWidget::HtmlMenu menu;
};

TEST(MenuList, NavigateAndSelect)
{
    struct Case {
        int options, selected;
        const char* command;
        bool wrap;
        int want;
    };
    // Without wrap the ends hold. From -1, "down" enters at 0, while "up" stays unless it wraps to
    // the last row, 4. With no rows "up" wraps to the count less one, which is -1 again. An
    // unknown command changes nothing.
    const Case cases[] = {
        {5, 0, "up", false, 0},   {5, 0, "up", true, 4},     {5, 4, "down", false, 4},
        {5, 4, "down", true, 0},  {5, -1, "down", false, 0}, {5, -1, "up", false, -1},
        {5, -1, "up", true, 4},   {5, 2, "up", false, 1},    {5, 2, "down", false, 3},
        {0, -1, "down", true, 0}, {0, -1, "up", true, -1},   {5, 2, "sideways", true, 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MenuFixture f(cases[i].options);
        f.menu.selected = cases[i].selected;
        f.menu.navigate(cases[i].command, "", cases[i].wrap);
        EXPECT_EQ(f.menu.selected, cases[i].want) << "case " << i;
        // The list is asked to scroll for "up" and "down" even when the selection stays where it
        // was, as in the first case.
        const bool moved = std::string(cases[i].command) == "up" || std::string(cases[i].command) == "down";
        EXPECT_EQ(f.menu.scroll_to_selection, moved) << "case " << i;
    }
    // with wrap and no options "down" selects 0, which names no option
    MenuFixture empty(0);
    empty.menu.navigate("down", "", true);
    EXPECT_EQ(empty.menu.value(), "");
    EXPECT_EQ(empty.menu.action(), "");

    MenuFixture f(5);
    // An index is clamped, not refused: 99 becomes the last row, 4, and -7 becomes -1, which means
    // no selection.
    f.menu.select_option(99);
    EXPECT_EQ(f.menu.selected, 4);
    EXPECT_TRUE(f.menu.scroll_to_selection);
    EXPECT_EQ(f.menu.value(), "v4");
    EXPECT_EQ(f.menu.action(), "a4");
    f.menu.select_option(-7);
    EXPECT_EQ(f.menu.selected, -1);
    EXPECT_EQ(f.menu.value(), "");
    // set_value() looks for the option's value, "v2", and not for its label, "row 2".
    f.menu.set_value("v2");
    EXPECT_EQ(f.menu.selected, 2);
    f.menu.set_value("none");
    EXPECT_EQ(f.menu.selected, 2) << "no match keeps the selection";
}

TEST(MenuList, SideScrollsBySizeArguments)
{
    struct Case {
        const char* command;
        const char* argument;
        float want;
    };
    // The list is 200 wide: 50% is 100 and 10% is 20, a plain number is pixels, and an empty
    // argument moves by half the width. Moving left from 0 gives a negative offset, which is not
    // clamped at this point.
    const Case cases[] = {{"left", "50%", -100.0f}, {"left", "", -100.0f}, {"left", "30", -30.0f},
                          {"right", "30", 30.0f},   {"right", "", 100.0f}, {"right", "10%", 20.0f}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        MenuFixture f(3);
        f.menu.navigate(cases[i].command, cases[i].argument, false);
        EXPECT_EQ(f.menu.scroll_x, cases[i].want) << "case " << i;
        EXPECT_FALSE(f.menu.scroll_to_selection) << "case " << i;
    }
}

TEST(MenuList, IndicatorsFollowTheDialogsDisplayTime)
{
    struct Case {
        int property11; // -2: erased
        bool at_start, after_move, after_a_second;
    };
    // A positive time shows the indicators after a move and hides them when it has run out. With 0
    // they stay hidden, and with -1 they stay visible from the start. A dialog without the
    // property behaves as with -1.
    const Case cases[] = {
        {1000, false, true, false}, {0, false, false, false}, {-1, true, true, true}, {-2, true, true, true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        TestDialog dialog(0, 0, 240, 320);
        // -2 is a mark of this table and is not handed to the dialog: the entry is removed
        // instead.
        if (cases[i].property11 == -2)
            dialog.int_properties.erase(11);
        else
            dialog.set_property(11, cases[i].property11);
        // Built after the property is set, because the first check reads the state the list has
        // straight from its constructor.
        HtmlWidget::HtmlMenu menu(&dialog, nullptr, 0, 0, 200, 100);
        EXPECT_EQ(menu.indicators_visible, cases[i].at_start) << "case " << i;
        menu.navigate("right", "10", false);
        EXPECT_EQ(menu.indicators_visible, cases[i].after_move) << "case " << i;
        clock.advance(1000);
        EXPECT_EQ(menu.indicators_visible, cases[i].after_a_second) << "case " << i;
    }
    qorgui::ManualClock clock;
    {
        // The inner block destroys the list and the dialog while the clock still exists, so its
        // count of pending timers can be read afterwards.
        TestDialog dialog(0, 0, 240, 320);
        HtmlWidget::HtmlMenu menu(&dialog, nullptr, 0, 0, 200, 100);
        menu.navigate("down", "", false);
        EXPECT_EQ(menu.indicator_color, 96);
    }
    EXPECT_EQ(clock.pending(), 0u) << "the list's timers go with it";
}

TEST(MenuList, RightToLeftLabelsInVisualOrder)
{
    TestDialog dialog(0, 0, 240, 320);
    HtmlWidget::HtmlMenu menu(&dialog, nullptr, 0, 0, 200, 100);
    // Set before the option is added, as the stored label is already in visual order.
    menu.rtl = true;
    menu.add_option("\xD7\x90\xD7\x91 12", "x", "");
    // The two letters change places and end up behind the number, whose digits keep their own
    // order.
    EXPECT_EQ(menu.labels.at(0), "12 \xD7\x91\xD7\x90");
}

// A drop-down choice: one item per option, whatever its label holds.
TEST(DropDownChoice, EveryLabelIsOneItemShownAsWritten)
{
    TestDialog dialog(0, 0, 240, 320);
    HtmlWidget::HtmlChoice choice(&dialog, nullptr);
    struct Case {
        const char *label, *item;
    };
    // FLTK reads '&' as a shortcut mark and '@' as the start of a symbol, so both are doubled to
    // show as one. Its own add() would also split at '/' and '|' and take a leading '_' for a
    // divider; here these go through unchanged.
    const Case cases[] = {{"a/b", "a/b"},  {"x|y", "x|y"},
                          {"R&D", "R&&D"}, {"@home", "@@home"},
                          {"_x", "_x"},    {"tab\there", "tab\there"},
                          {"", ""},        {"mail@home", "mail@@home"},
                          {"&&", "&&&&"},  {"a@b c@d", "a@@b c@@d"}};
    for (size_t i = 0; i < std::size(cases); ++i)
        choice.add_option(cases[i].label, "v" + std::to_string(i), "a" + std::to_string(i));
    ASSERT_EQ(choice.size(), static_cast<int>(std::size(cases)) + 1) << "the items and the terminator";
    // The base class is named because value() of the choice itself gives the option's text, while
    // FLTK's gives the index.
    EXPECT_EQ(choice.Fl_Choice::value(), -1) << "nothing selected until the engine selects";
    EXPECT_EQ(choice.value(), "");
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(choice.text(static_cast<int>(i)), cases[i].item) << "case " << i;
        // No item opens a submenu, so "a/b" takes one place and the item numbers stay equal to the
        // option numbers.
        EXPECT_EQ(choice.menu()[i].submenu(), 0) << "case " << i;
        choice.select_option(static_cast<int>(i));
        EXPECT_EQ(choice.value(), "v" + std::to_string(i)) << "case " << i;
        EXPECT_EQ(choice.action(), "a" + std::to_string(i)) << "case " << i;
    }
}

TEST(DropDownChoice, SelectionRules)
{
    TestDialog dialog(0, 0, 240, 320);
    HtmlWidget::HtmlChoice choice(&dialog, nullptr);
    // Stepping and setting a value on an empty choice must leave the index at -1, or it would
    // point at the terminator.
    choice.step("down");
    EXPECT_EQ(choice.Fl_Choice::value(), -1) << "no items";
    choice.set_value("x");
    EXPECT_EQ(choice.Fl_Choice::value(), -1);
    choice.add_option("one", "1", "a1");
    choice.add_option("no value", "", "");
    choice.add_option("three", "3", "a3");
    // An index past the end selects nothing here; the menu list would take its last row.
    choice.select_option(5);
    EXPECT_EQ(choice.Fl_Choice::value(), -1);
    EXPECT_EQ(choice.value(), "");
    EXPECT_EQ(choice.action(), "");
    // Here too the choice differs from the menu list, which keeps its selection when no value
    // matches.
    choice.set_value("none");
    EXPECT_EQ(choice.Fl_Choice::value(), 0) << "no match selects the first option";
    choice.set_value("3");
    EXPECT_EQ(choice.Fl_Choice::value(), 2);
    choice.select_option(1);
    EXPECT_EQ(choice.value(), "") << "an option without a value";
    // Clears the selection so that the steps below start from -1.
    choice.select_option(-1);
    struct Step {
        const char* direction;
        int want;
    };
    // No wrapping at either end: "up" from -1 stays at -1 and "up" from 0 stays at 0, while "down"
    // stops at 2, the last of three options. "left" is no direction for a choice and changes
    // nothing.
    const Step steps[] = {{"up", -1},  {"down", 0}, {"up", 0},   {"down", 1},
                          {"down", 2}, {"down", 2}, {"left", 2}, {"up", 1}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        choice.step(steps[i].direction);
        EXPECT_EQ(choice.Fl_Choice::value(), steps[i].want) << "step " << i;
    }
}

TEST(DropDownChoice, RightToLeftLabelsInVisualOrder)
{
    TestDialog dialog(0, 0, 240, 320);
    HtmlWidget::HtmlChoice choice(&dialog, nullptr);
    // As in the menu list, the flag comes before the option, whose item text is reordered when it
    // is added.
    choice.rtl = true;
    choice.add_option("\xD7\x90\xD7\x91 12", "x", "");
    EXPECT_STREQ(choice.text(0), "12 \xD7\x91\xD7\x90");
}

} // namespace
