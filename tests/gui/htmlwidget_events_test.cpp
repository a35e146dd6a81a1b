// The dialog widget's events without a display: dragging and flinging the document on the manual
// clock, keys for a lone input, the digit run, synthetic keys (send_key), the key and size texts,
// and, under the sanitizer, actions that delete the dialog from inside each route.
#include "test_dialog.h"

#include "gui/attribute_texts.h"
#include "gui/send_key.h"
#include "gui/textinput/key_codes.h"
#include "gui/widgets/digit_run.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/key_injection.h"
#include "gui/widgets/manual_clock.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using qorgui::HtmlWidget;
using qortest::page;
using qortest::pointer;
using qortest::Region;
using qortest::TestDialog;
using qortest::TestInput;

int key(HtmlWidget& dialog, int event, int keysym, const std::string& text)
{
    // The key and the event number are set first because handlers read them from the toolkit's
    // globals. The event then goes straight to the dialog, past the toolkit's own dispatch by
    // focus.
    qorgui::EventDriver::set_key(keysym, text, 0);
    Fl::e_number = event;
    return dialog.handle(event);
}

std::string tall(int height)
{
    return page("<div style='height:" + std::to_string(height) + "px'>x</div>");
}

TEST(HtmlWidgetDrag, TheDocumentFollowsThePointerWithinItsEnds)
{
    struct Case {
        int start, from_y, to_y, want;
    };
    // The dialog is 240 by 320, so a 640-pixel document has offsets from 0 to 320. The offset
    // changes by from_y - to_y: 300 + 30 stops at 320, and 10 - 30 stops at 0.
    const Case cases[] = {
        {0, 200, 170, 30},    // 30 pixels up: the content follows, the offset grows by 30
        {300, 200, 170, 320}, // clamped at the end of the 640-pixel document
        {100, 170, 200, 70},  // down
        {10, 170, 200, 0},    // clamped at the top
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Declared before the region so that it is destroyed after it; a dialog that goes away may
        // still have to remove timers from the clock.
        qorgui::ManualClock clock;
        Region region;
        TestDialog& d = *region.dialog;
        d.load_html(tall(640), ".", false);
        d.indicators_visible = false;
        d.scroll_y = cases[i].start;
        EXPECT_EQ(pointer(d, FL_PUSH, 120, cases[i].from_y), 1) << "case " << i;
        EXPECT_TRUE(d.indicators_visible) << "case " << i << ": no child took the press";
        EXPECT_EQ(pointer(d, FL_DRAG, 120, cases[i].to_y), 1) << "case " << i;
        EXPECT_EQ(d.scroll_y, cases[i].want) << "case " << i;
        EXPECT_EQ(d.scroll_x, 0) << "case " << i;
        // no time passed: no velocity, no movement after the release
        EXPECT_EQ(pointer(d, FL_RELEASE, 120, cases[i].to_y), 1) << "case " << i;
        EXPECT_EQ(d.scroll_y, cases[i].want) << "case " << i;
        EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d)) << "case " << i;
    }
}

TEST(HtmlWidgetDrag, ADocumentThatFitsLeavesThePressToTheChildren)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    // 300 pixels fit into the 320 of the dialog, so no scroll flag is set and a press has nothing
    // to drag.
    d.load_html(tall(300), ".", false);
    ASSERT_EQ(d.scroll_flags, 0);
    EXPECT_EQ(pointer(d, FL_PUSH, 120, 200), 0) << "nothing took it";
    EXPECT_FALSE(d.indicators_visible);
    EXPECT_EQ(d.scroll_y, 0);
}

TEST(HtmlWidgetDrag, AFlingOf1000PixelsASecondMoves281PixelsIn750Ms)
{
    struct Case {
        int doc;
        int want; // offset at the end
    };
    // the drag itself moves 50; the fling 281 more, or up to the end of the document
    const Case cases[] = {{1000, 331}, {640, 320}};
    // The drag covers 50 pixels in 50 ms, which is 1000 pixels a second. The 1000-pixel document
    // ends at offset 680, beyond the target of 331. The 640-pixel one ends at 320, so there the
    // last 11 pixels are cut off.
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Region region;
        TestDialog& d = *region.dialog;
        d.load_html(tall(cases[i].doc), ".", false);
        pointer(d, FL_PUSH, 120, 300);
        clock.advance(50);
        pointer(d, FL_DRAG, 120, 250);
        ASSERT_EQ(d.scroll_y, 50) << "case " << i;
        pointer(d, FL_RELEASE, 120, 250);
        EXPECT_EQ(d.scroll_y, 50) << "case " << i << ": a release without motion moves nothing";
        EXPECT_EQ(d.kinetic_y.p[0], 50) << "case " << i;
        // p[1] lies 250 beyond p[0], a third of the 750 pixels that 1000 pixels a second would
        // cover in 0.75 s. That gives the curve its starting speed.
        EXPECT_EQ(d.kinetic_y.p[1], 300) << "case " << i;
        // The target is the same for both documents: the curve is planned without regard to the
        // end of the document, and the offset is clamped while it runs.
        EXPECT_EQ(d.kinetic_y.p[3], 331) << "case " << i;
        ASSERT_TRUE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d)) << "case " << i;
        clock.advance(49);
        EXPECT_EQ(d.scroll_y, 50) << "case " << i << ": the first step comes after 0.05 s";
        clock.advance(1);
        EXPECT_GT(d.scroll_y, 50) << "case " << i;
        // 700 of the 750 ms have passed, so the offset may have come close to the end but must not
        // overshoot it.
        clock.advance(650);
        EXPECT_LE(d.scroll_y, cases[i].want) << "case " << i;
        clock.advance(50);
        EXPECT_EQ(d.scroll_y, cases[i].want) << "case " << i;
        EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d)) << "case " << i << ": ends at t = 1";
        EXPECT_TRUE(d.indicators_visible) << "case " << i;
    }
}

TEST(HtmlWidgetDrag, ZeroVelocityStartsNothingAndAPressStopsAFling)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(tall(1000), ".", false);
    pointer(d, FL_PUSH, 120, 300);
    pointer(d, FL_RELEASE, 120, 300);
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d)) << "a tap";
    pointer(d, FL_PUSH, 120, 300);
    // Time passes without motion, so the velocity is zero for a different reason than in the tap
    // above, where no time passed at all.
    clock.advance(300);
    pointer(d, FL_RELEASE, 120, 300);
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d)) << "a long press without motion";

    pointer(d, FL_PUSH, 120, 300);
    clock.advance(50);
    pointer(d, FL_DRAG, 120, 250);
    pointer(d, FL_RELEASE, 120, 250);
    ASSERT_TRUE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d));
    clock.advance(100);
    // The offset in the middle of the fling, 100 of 750 ms in; the press has to freeze exactly
    // this value.
    const int moving = d.scroll_y;
    pointer(d, FL_PUSH, 120, 100);
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d));
    // Longer than the rest of the fling would have taken, so a timer that survived the press would
    // show as movement.
    clock.advance(1000);
    EXPECT_EQ(d.scroll_y, moving) << "the press holds the document";
}

TEST(HtmlWidgetDrag, DestructionDuringAFlingLeavesNoTimer)
{
    qorgui::ManualClock clock;
    // Held by pointer so that the region can be destroyed while the clock lives on and can still
    // be asked for timers.
    auto region = std::make_unique<Region>();
    TestDialog& d = *region->dialog;
    d.load_html(tall(1000), ".", false);
    pointer(d, FL_PUSH, 120, 300);
    clock.advance(50);
    pointer(d, FL_DRAG, 120, 250);
    pointer(d, FL_RELEASE, 120, 250);
    clock.advance(100);
    ASSERT_TRUE(qorgui::has_timeout(HtmlWidget::kinetic_timer, &d));
    region.reset();
    EXPECT_EQ(clock.pending(), 0u);
    // advance() returns how many timers ran. One left behind would be called with a pointer to the
    // deleted dialog.
    EXPECT_EQ(clock.advance(1000), 0);
}

TEST(HtmlWidgetDrag, ResizeClampsBothOffsets)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<div style='height:640px; width:500px'>x</div>"), ".", false);
    ASSERT_EQ(d.scroll_flags, 3);
    // Negative distances move the content up and left, which makes the offsets grow. They stop at
    // 500 - 240 = 260 and 640 - 320 = 320.
    d.scroll_by(-1000, -1000);
    EXPECT_EQ(d.scroll_x, 260);
    EXPECT_EQ(d.scroll_y, 320);
    struct Case {
        int w, h, want_x, want_y, flags;
    };
    // The cases run in order on one dialog. At 400 by 600 the limits shrink to 100 and 40. Going
    // back to 240 by 320 raises the limits but does not restore the old offsets. At 500 by 700 the
    // document fits exactly in width, so both offsets and the flags become 0.
    const Case cases[] = {{400, 600, 100, 40, 3}, {240, 320, 100, 40, 3}, {500, 700, 0, 0, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        d.resize(0, 0, cases[i].w, cases[i].h);
        EXPECT_EQ(d.scroll_x, cases[i].want_x) << "case " << i;
        EXPECT_EQ(d.scroll_y, cases[i].want_y) << "case " << i;
        EXPECT_EQ(d.scroll_flags, cases[i].flags) << "case " << i;
    }
}

TEST(HtmlWidgetKeys, ACharacterKeyGoesToALoneInput)
{
    struct Case {
        const char* body;
        int keysym;
        bool routed;
    };
    // The key is routed only if the page has exactly one input that counts. The hidden button's
    // access key is 1, so the '5' is not meant for it and still goes to the field.
    const Case cases[] = {
        {"<input type=text name=t>", 'a', true},
        {"<input type=text name=t><input type=text name=u>", 'a', false},
        // buttons and access keys do not count
        {"<input type=text name=t><button name=b>B</button><button name=c>C</button>", 'a', true},
        {"<input type=text name=t><button name=k style='visibility:hidden' accesskey=1>K</button>", '5',
         true},
        // the toolkit's special keys are not offered
        {"<input type=text name=t>", FL_Left, false},
        {"<input type=checkbox name=t>", 0xFEE7, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Region region;
        TestDialog& d = *region.dialog;
        d.load_html(page(cases[i].body), ".", false);
        auto* t = dynamic_cast<TestInput*>(d.inputs.at(0));
        ASSERT_NE(t, nullptr) << "case " << i;
        // The element reports the key as used, and that is the condition for giving it the focus.
        t->takes_keys = true;
        key(d, FL_KEYBOARD, cases[i].keysym, "a");
        EXPECT_EQ(t->keys.size(), cases[i].routed ? 1u : 0u) << "case " << i;
        // The focus entry shows that the dialog moved the focus itself; the test never asks for
        // it.
        EXPECT_EQ(*d.log, cases[i].routed ? qortest::EventLog{"focus t"} : qortest::EventLog{})
            << "case " << i;
        if (cases[i].routed) {
            EXPECT_EQ(Fl::focus(), t) << "case " << i;
        }
        // The region is destroyed at the end of each round, so the focus must not be left pointing
        // at its input.
        Fl::focus(nullptr);
    }
    // an input that refuses the key is not focused
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<input type=text name=t>"), ".", false);
    key(d, FL_KEYBOARD, 'a', "a");
    // The key was offered once, but without acceptance no focus event follows.
    EXPECT_EQ(dynamic_cast<TestInput*>(d.inputs.at(0))->keys.size(), 1u);
    EXPECT_TRUE(d.log->empty());
}

TEST(HtmlWidgetKeys, PointerEventsAndTheReleaseOfANonDigitEndADigitRun)
{
    struct Case {
        int event, keysym;
        int want; // the count after, starting from 2
    };
    // Only the release of a digit from the main row keeps the run; the keypad's 5 has a different
    // key symbol and ends it. Key-downs and shortcuts leave the count alone, even for 'a', so a
    // run is judged on the release.
    const Case cases[] = {
        {FL_KEYUP, '5', 2},    {FL_KEYUP, 'a', 0},    {FL_KEYUP, FL_KP + '5', 0},
        {FL_KEYBOARD, 'a', 2}, {FL_PUSH, 0, 0},       {FL_RELEASE, 0, 0},
        {FL_DRAG, 0, 0},       {FL_SHORTCUT, '7', 2},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Region region;
        TestDialog& d = *region.dialog;
        d.load_html(tall(640), ".", false);
        // A global counter, set after the page is loaded so that only the event under test can
        // change it.
        qorgui::consecutive_digit_keys = 2;
        qorgui::EventDriver::set_key(cases[i].keysym, "", 0);
        qorgui::EventDriver::set_position(nullptr, 10, 10);
        Fl::e_number = cases[i].event;
        d.handle(cases[i].event);
        EXPECT_EQ(qorgui::consecutive_digit_keys, cases[i].want) << "case " << i;
    }
    // The counter outlives the dialogs, so it is put back for the tests that follow.
    qorgui::consecutive_digit_keys = 0;
}

// One synthetic key as the focused input and the dialog saw it.
TEST(SendKey, KeySymbolsTextsAndShift)
{
    struct Case {
        int code, keysym;
        const char* text;
        int state;
    };
    // A capital letter becomes its small letter's key symbol plus shift. Codes 128 to 140 map to
    // 0xFFBD onward, so 140 gives 0xFFBD + 12 = 0xFFC9, and 141 is past the range and stands for
    // itself. The text is the code in UTF-8, cut to 16 bits: 0x1F600 becomes 0xF600, which is EF
    // 98 80, while the key symbol keeps the full number.
    const Case cases[] = {
        {65, 'a', "A", FL_SHIFT},
        {97, 'a', "a", 0},
        {13, FL_Enter, "\r", 0},
        {8, FL_BackSpace, "\b", 0},
        {9, FL_Tab, "\t", 0},
        {16, FL_Home, "\x10", 0},
        {17, FL_Left, "\x11", 0},
        {18, FL_Up, "\x12", 0},
        {19, FL_Right, "\x13", 0},
        {20, FL_Down, "\x14", 0},
        {21, FL_Page_Up, "\x15", 0},
        {22, FL_Page_Down, "\x16", 0},
        {23, FL_End, "\x17", 0},
        {27, FL_Escape, "\x1b", 0},
        {128, 0xFFBD, "\xC2\x80", 0},
        {140, 0xFFC9, "\xC2\x8C", 0},
        {141, 141, "\xC2\x8D", 0},
        {0xE9, 0xE9, "\xC3\xA9", 0},
        {0x20AC, 0x20AC, "\xE2\x82\xAC", 0},
        // one 16-bit unit
        {0x1F600, 0x1F600, "\xEF\x98\x80", 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Region region;
        TestDialog& d = *region.dialog;
        auto* t = d.adopt(new TestInput(&d, 4, d.log));
        // With one input alone the dialog would route the key to it a second time, and the count
        // of keys below would not hold.
        d.adopt(new TestInput(&d, 4, d.log)); // no lone input
        t->takes_keys = true;
        Fl::focus(t);
        char saved_text[] = "saved";
        // Values that no case produces in this combination, so anything send_key failed to restore
        // would be noticed.
        Fl::e_keysym = 'q';
        Fl::e_text = saved_text;
        Fl::e_length = 5;
        Fl::e_state = FL_CTRL;
        Fl::e_number = FL_PUSH;

        // A null target means the focused element, here t.
        qorgui::send_key(c.code, nullptr);
        // key-down and key-up up the chain; then the dialog's key-up, which its group offers to the
        // focused child as the toolkit's groups do with events they do not know
        ASSERT_EQ(t->keys.size(), 3u) << "case " << i;
        const std::string text = c.text;
        for (int k = 0; k < 3; ++k) {
            const qortest::KeySeen& seen = t->keys[k];
            EXPECT_EQ(seen.event, k == 0 ? FL_KEYBOARD : FL_KEYUP) << "case " << i;
            EXPECT_EQ(seen.key, c.keysym) << "case " << i;
            EXPECT_EQ(seen.text, text) << "case " << i;
            EXPECT_EQ(seen.state, c.state) << "case " << i;
            // The flag is up while the key is being delivered, so a handler can tell a synthetic
            // key from a real one.
            EXPECT_TRUE(seen.injected) << "case " << i;
        }
        // The input took the key-down, so it never travelled up to the dialog; only the key-up
        // did.
        ASSERT_EQ(d.keys.size(), 1u) << "case " << i << ": the dialog's key-up processing";
        EXPECT_EQ(d.keys[0].event, FL_KEYUP) << "case " << i;
        // the toolkit's state is back
        EXPECT_EQ(Fl::e_keysym, 'q') << "case " << i;
        // Compares pointers, not characters: the toolkit must point at the caller's buffer again,
        // not at a temporary text of send_key.
        EXPECT_EQ(Fl::e_text, saved_text) << "case " << i;
        EXPECT_EQ(Fl::e_length, 5) << "case " << i;
        EXPECT_EQ(Fl::e_state, FL_CTRL) << "case " << i;
        EXPECT_EQ(Fl::e_number, FL_PUSH) << "case " << i;
        EXPECT_FALSE(qorgui::key_injection_active) << "case " << i;
        Fl::focus(nullptr);
    }
}

TEST(SendKey, RefusedKeyBecomesAShortcutAndNestedKeysAreIgnored)
{
    Region region;
    TestDialog& d = *region.dialog;
    auto* t = d.adopt(new TestInput(&d, 4, d.log));
    auto* u = d.adopt(new TestInput(&d, 4, d.log));
    t->set_name("t");
    u->set_name("u");
    // nobody takes the key-down: offered up the parents, then a shortcut the same way (the groups
    // also offer a shortcut to their children), then the dialog's key-up
    qorgui::send_key(49, t);
    ASSERT_GE(t->keys.size(), 2u);
    EXPECT_EQ(t->keys[0].event, FL_KEYBOARD);
    EXPECT_EQ(t->keys[1].event, FL_SHORTCUT) << "no key-up for a key nobody took";
    ASSERT_GE(d.keys.size(), 3u);
    // The dialog saw all three stages in this order. Its key-up comes last even though no element
    // accepted the key.
    EXPECT_EQ(d.keys.front().event, FL_KEYBOARD);
    EXPECT_EQ(d.keys[1].event, FL_SHORTCUT);
    EXPECT_EQ(d.keys.back().event, FL_KEYUP);

    // a handler of the first key sends another: ignored
    t->keys.clear();
    u->keys.clear();
    t->takes_keys = true;
    // The handler runs while the first key is still being delivered, so the injection flag is set
    // and the nested call returns without touching u.
    t->on_key = [u] { qorgui::send_key(50, u); };
    qorgui::send_key(49, t);
    EXPECT_EQ(std::count_if(t->keys.begin(), t->keys.end(),
                            [](const qortest::KeySeen& k) { return k.event == FL_KEYBOARD; }),
              1)
        << "no second key";
    EXPECT_TRUE(u->keys.empty());
    EXPECT_FALSE(qorgui::key_injection_active);
    // Removed so that the sends below are not mixed up with nested ones.
    t->on_key = nullptr;

    // without a target, or hidden, nothing happens
    t->keys.clear();
    Fl::focus(nullptr);
    qorgui::send_key(49, nullptr);
    // A target inside a hidden dialog counts as hidden too, so even an explicit target gets
    // nothing.
    d.hide();
    qorgui::send_key(49, t);
    EXPECT_TRUE(t->keys.empty());
}

TEST(KeyTexts, KeyCode)
{
    struct Case {
        const char* text;
        int want;
    };
    // Plain text gives its first byte, so 0xE9 becomes 233 - 256 = -23. Numeric references go
    // through a table that differs from send_key's mapping: 9 stays 9 here but is FL_Tab there,
    // and 141 becomes 0x8A here but stays 141 there. An unknown entity is not decoded and gives
    // its first byte, '&'.
    const Case cases[] = {
        {"1", '1'},           {"abc", 'a'},         {"", 0},
        {"\xE9", -23}, // the first byte, signed
        {"&#65;", 65},        {"&#13;", FL_Enter},  {"&#8;", FL_BackSpace},
        {"&#27;", FL_Escape}, {"&#128;", 0xFFBD},   {"&#141;", 0x8A},
        {"&#9;", 9}, // no table entry
        {"&gt;", '>'},        {"&#x20AC;", 0x20AC}, {"&nosuch;", '&'},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::key_code(cases[i].text), cases[i].want) << "case " << i << ": " << cases[i].text;
}

TEST(KeyTexts, ParseSizeAndAttributes)
{
    struct Case {
        const char* text;
        int reference, want;
    };
    // Empty text means half the reference, rounded down: 321 gives 160. Percentages round towards
    // zero, so 33% of 10 is 3 and -33% is -3. Text after the number is ignored and text without a
    // number gives 0. The last rows need more than 32 bits on the way (1000 times 2147483647) and
    // saturate.
    const Case cases[] = {
        {"", 320, 160},
        {"25%", 320, 80},
        {"40", 320, 40},
        {"-10", 320, -10},
        {"", 321, 160},
        {"-25%", 320, -80},
        {"33%", 10, 3},
        {"-33%", 10, -3},
        {" 12px", 320, 12},
        {"abc", 320, 0},
        {"%", 320, 0},
        {"150%", 200, 300},
        {"99999999999", 1, INT32_MAX},
        {"100000%", 2147483647, INT32_MAX},
        {"-100000%", 2147483647, INT32_MIN},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::parse_size(cases[i].text, cases[i].reference), cases[i].want) << "case " << i;

    const std::map<std::string, std::string> attributes = {{"name", "amount"}, {"readonly", ""}};
    EXPECT_EQ(qorgui::get_attribute(attributes, "name", "x"), "amount");
    // An attribute that is present but empty counts as present; the default is only for a missing
    // one. A null default gives an empty string.
    EXPECT_EQ(qorgui::get_attribute(attributes, "readonly", "x"), "");
    EXPECT_EQ(qorgui::get_attribute(attributes, "size", "10"), "10");
    EXPECT_EQ(qorgui::get_attribute(attributes, "size", nullptr), "");
}

// Under the sanitizer: each route that may run an action, with an action that deletes the dialog
// as the viewer does when it shows the next one.
struct Deleting {
    Deleting()
    {
        recorder.log = log;
        // After recording the action the callback deletes the dialog, so when the call returns the
        // dialog and its elements are gone. From then on a test may use only what Deleting itself
        // holds.
        recorder.delete_dialog = true;
        recorder.region = &region.group;
        region.dialog->callback(qortest::record_action, &recorder);
    }
    qorgui::ManualClock clock;
    Region region;
    // A share of the log of its own, so the entries can still be read after the dialog has been
    // deleted.
    std::shared_ptr<qortest::EventLog> log = region.dialog->log;
    qortest::ActionRecorder recorder;
};

TEST(HtmlWidgetDeletion, EnterSentToAFieldWhoseActionReplacesTheDialog)
{
    Deleting s;
    TestDialog& d = *s.region.dialog;
    auto* t = d.adopt(new TestInput(&d, 4, d.log));
    t->set_action("return 1");
    // On this key the element runs its callback, which leads through the dialog to the recorder
    // and so to the deletion, all while the key-down is still being delivered.
    t->fire_key = FL_Enter;
    t->callback(HtmlWidget::input_callback, &d);
    Fl::focus(t);
    // After the key-down neither the target nor its parents exist, so send_key has to notice this
    // and skip the key-up.
    qorgui::send_key(13, nullptr);
    EXPECT_EQ(*s.log, qortest::EventLog{"action return 1"});
    EXPECT_EQ(s.region.group.children(), 0);
    // The flag must be released on this path too; if it stayed set, each later synthetic key would
    // be ignored as nested.
    EXPECT_FALSE(qorgui::key_injection_active);
    EXPECT_EQ(Fl::focus(), nullptr);
    // a later synthetic key is delivered again
    Fl_Widget* other = new TestInput(nullptr, 4, s.log);
    s.region.group.add(other);
    qorgui::send_key(13, other);
    ASSERT_FALSE(dynamic_cast<TestInput*>(other)->keys.empty());
    EXPECT_EQ(dynamic_cast<TestInput*>(other)->keys[0].event, FL_KEYBOARD);
}

TEST(HtmlWidgetDeletion, ALoneInputWhoseKeyReplacesTheDialog)
{
    Deleting s;
    TestDialog& d = *s.region.dialog;
    d.load_html(page("<input type=text name=t action='return 2'>"), ".", false);
    auto* t = dynamic_cast<TestInput*>(d.inputs.at(0));
    t->fire_key = 'a';
    t->callback(HtmlWidget::input_callback, &d);
    // The dialog's handle is still running when the dialog is deleted. It has to return 1 without
    // touching its members, and without giving the focus to the deleted input.
    EXPECT_EQ(key(d, FL_KEYBOARD, 'a', "a"), 1);
    EXPECT_EQ(*s.log, qortest::EventLog{"action return 2"});
    EXPECT_EQ(s.region.group.children(), 0);
}

TEST(HtmlWidgetDeletion, ASendkeyCommandWhoseKeyReplacesTheDialog)
{
    Deleting s;
    TestDialog& d = *s.region.dialog;
    auto* first = d.adopt(new TestInput(&d, 4, d.log));
    auto* second = d.adopt(new TestInput(&d, 4, d.log));
    // Both elements would fire on Enter. The first one's action deletes the second as well, so
    // going on through the list would read freed memory; a second log entry would show that it
    // went on.
    for (TestInput* t : {first, second}) {
        t->set_name("t");
        t->set_action("return 5");
        t->fire_key = FL_Enter;
        t->callback(HtmlWidget::input_callback, &d);
    }
    auto* trigger = new TestInput(&d, 12, d.log);
    // As a child of the dialog the trigger is deleted with it, so do_command may not use the
    // element it was given after the key has been sent.
    d.add(trigger);
    trigger->set_action("call t.sendkey(13)");
    d.do_command(trigger);
    EXPECT_EQ(*s.log, qortest::EventLog{"action return 5"}) << "the scan ends with the dialog";
    EXPECT_EQ(s.region.group.children(), 0);
}

// The value-change hook is the application's: it may replace the dialog on a release or a key-up.
void replace_dialog(HtmlWidget*, void* region)
{
    // Fl_Group::clear() deletes the children, and the dialog is one of them.
    static_cast<Fl_Group*>(region)->clear();
}

TEST(HtmlWidgetDeletion, AValueChangeHookThatReplacesTheDialog)
{
    for (int event : {FL_RELEASE, FL_KEYUP}) {
        Deleting s;
        TestDialog& d = *s.region.dialog;
        d.load_html(page("<div style='height:1000px'>x</div><input type=text name=t value=1>"), ".", false);
        d.value_change_callback = replace_dialog;
        d.value_change_data = &s.region.group;
        pointer(d, FL_PUSH, 120, 300);
        // The press and the drag build up a velocity of 1000 pixels a second, so the release would
        // start a fling if the dialog were still there.
        s.clock.advance(50);
        pointer(d, FL_DRAG, 120, 250);
        EXPECT_EQ(event == FL_RELEASE ? pointer(d, event, 120, 250) : key(d, event, 'a', "a"), 1) << event;
        EXPECT_EQ(s.region.group.children(), 0) << event;
        EXPECT_EQ(s.clock.advance(2000), 0) << event << ": no fling, no timer left";
    }
}

TEST(HtmlWidgetDeletion, AnImmediateButtonWhosePressReplacesTheDialog)
{
    // A document that fits and one that scrolls take different ways through the press: in the
    // second the dialog also prepares to drag, which must not happen once it is gone.
    for (int height : {300, 1000}) {
        Deleting s;
        TestDialog& d = *s.region.dialog;
        d.load_html(tall(height), ".", false);
        auto* b = d.adopt(new qortest::TestButton(&d), 20, 20);
        // Makes the button fire on the press instead of the release.
        b->immediate = true;
        b->set_action("return 3");
        EXPECT_EQ(pointer(d, FL_PUSH, 30, 30), 1) << height;
        EXPECT_EQ(*s.log, qortest::EventLog{"action return 3"}) << height;
        EXPECT_EQ(s.region.group.children(), 0) << height;
        EXPECT_EQ(s.clock.advance(2000), 0) << height << ": no timer of the dialog left";
    }
}

TEST(HtmlWidgetDeletion, ASpaceActivationEndsAfterItsDialogIsGone)
{
    // the activation's action deletes the dialog at once
    {
        Deleting s;
        TestDialog& d = *s.region.dialog;
        auto* b = d.adopt(new qortest::TestButton(&d));
        b->set_action("return 4");
        b->take_focus();
        ASSERT_EQ(Fl::focus(), b);
        qorgui::send_key(' ', nullptr);
        EXPECT_EQ(*s.log, qortest::EventLog{"action return 4"});
        EXPECT_EQ(s.region.group.children(), 0);
        // The action ran at once, but the timer that ends the pressed look was still pending. It
        // is not tied to the dialog, so it does run and must find out that its button no longer
        // exists.
        EXPECT_EQ(s.clock.advance(150), 1) << "the look's end runs on a dead tracker";
        EXPECT_EQ(qorgui::RoundedButton::release_tracker, nullptr);
    }
    // a timeout replaces the dialog while the pressed look is shown
    {
        Deleting s;
        TestDialog& d = *s.region.dialog;
        auto* b = d.adopt(new qortest::TestButton(&d));
        // The dialog consumes this command itself, so the activation does not reach the recorder
        // and the dialog survives it. Only the timeout's action deletes it.
        b->set_action("call document.down()");
        d.timeout_input.active = true;
        d.timeout_input.set_action("return 0");
        // 0.1 s falls inside the 150 ms of the pressed look, so the dialog goes while the look's
        // timer is still waiting.
        qorgui::add_timeout(0.1, HtmlWidget::timeout_timer, &d);
        b->take_focus();
        qorgui::send_key(' ', nullptr);
        // The button still looks pressed before the clock moves, which shows that the look
        // outlasts the action.
        EXPECT_EQ(b->RoundedButton::value, 1);
        s.clock.advance(100);
        EXPECT_EQ(*s.log, qortest::EventLog{"action return 0"});
        EXPECT_EQ(s.region.group.children(), 0);
        // Completes the 150 ms; the end of the look comes after the button is gone and has to
        // clear the tracker without it.
        s.clock.advance(50);
        EXPECT_EQ(qorgui::RoundedButton::release_tracker, nullptr);
        EXPECT_EQ(s.clock.pending(), 0u);
    }
}

} // namespace
