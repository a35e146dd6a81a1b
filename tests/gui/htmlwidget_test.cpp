// The dialog widget without a display: loading with child widgets in z order, a second load,
// references, the value checksum, timers and deferred media-end actions on the manual clock,
// actions, focus, scrolling flags and the scroll indicator geometry. Text is measured by the
// test dialog's stub metrics, so no font is opened.
#include "test_dialog.h"

#include "gui/scroll_indicator.h"
#include "gui/widgets/manual_clock.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include "common/geometry/rounded_box.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using qorgui::HtmlWidget;
using qortest::TestDialog;
using qortest::TestInput;

using qortest::ActionRecorder;
using qortest::page;
using qortest::Region;

// Each case loads one page and reads the names of the child widgets back in group order. That
// order matters because FLTK draws children first to last, so a later child covers an earlier one.
TEST(HtmlWidgetLoad, ChildOrderFollowsAscendingZThenDocumentOrder)
{
    struct Case {
        const char* body;
        const char* want;
    };
    // In the second case a has level 2, c has level 1 and b and d have none. The two without a
    // level come first in document order, then c, then a, giving "b d c a". Equal levels keep
    // document order, as the fourth case shows with a and b both at 1.
    const Case cases[] = {
        {"<button name=a>A</button><button name=b>B</button><button name=c>C</button>", "a b c"},
        {"<button name=a style='z-index:2'>A</button><button name=b>B</button>"
         "<button name=c style='z-index:1'>C</button><button name=d>D</button>",
         "b d c a"},
        {"<button name=a style='z-index:-1'>A</button><button name=b>B</button>", "a b"},
        {"<button name=a style='z-index:1'>A</button><button name=b style='z-index:1'>B</button>"
         "<button name=c>C</button>",
         "c a b"},
        // a level of a container is the level of what it holds
        {"<div style='z-index:3'><button name=x>X</button><button name=y>Y</button></div><button "
         "name=z>Z</button>",
         "z x y"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Region region;
        region.dialog->load_html(page(cases[i].body), ".", false);
        EXPECT_EQ(region.dialog->child_names(), cases[i].want) << "case " << i;
        // The names alone would miss a widget without a name, so the counts are compared too: the
        // input list and the group must hold the same number.
        EXPECT_EQ(region.dialog->inputs.size(), region.dialog->children()) << "case " << i;
    }
}

// Runs add_children a second time on a loaded page. The children must be rearranged in place, with
// none left at its old position and none listed twice.
TEST(HtmlWidgetLoad, AddingAgainMovesEveryWidgetToItsNewPlace)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<button name=a>A</button><button name=b>B</button><button name=c>C</button>"), ".",
                false);
    ASSERT_EQ(d.child_names(), "a b c");
    // a z change of one element, as a command makes it
    HtmlWidget::Block* a = d.named_blocks.at("a");
    HtmlWidget::Block::set_z(a, 5);
    // The walk starts at the root block again and reads the new level, so a, now at 5, goes behind
    // b and c, which stay in document order. The count of 3 afterwards shows that adding a widget
    // again moves it.
    d.add_children(&d.root, &d);
    EXPECT_EQ(d.child_names(), "b c a");
    EXPECT_EQ(d.children(), 3);
}

// Puts a mark in every piece of state under test, loads a second page and then sorts the marks
// into two groups: what belongs to the document is cleared, what belongs to the dialog survives.
TEST(HtmlWidgetLoad, SecondLoadReplacesTheDocumentAndKeepsTheDialogsState)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<input type=hidden name=h value=1><button name=a action='return 1'>A</button>"
                     "<button name=b>B</button>"),
                ".", false);
    ASSERT_EQ(d.child_names(), "a b");
    ASSERT_EQ(d.hidden_values.count("h"), 1u);
    d.set_property(7, 1);
    d.set_property(2002, std::string("keys"));
    d.video_ended = true;
    d.audio_ended = true;
    // This points at a widget of the first page. The second load deletes that widget, so the
    // pointer has to be null afterwards or it would dangle.
    d.action_input = d.inputs[0];
    // Null entries are enough here, since only the emptiness of the maps is checked later. It also
    // means that a load has to get past null pointers in these maps while clearing them.
    d.scroll_areas["s"] = nullptr;
    d.videos["v"] = nullptr;
    d.audios["a"] = nullptr;
    d.image_cache["x"] = nullptr;
    d.scroll_y = 17;

    d.load_html(page("<button name=c>C</button>"), ".", false);
    EXPECT_EQ(d.child_names(), "c");
    ASSERT_EQ(d.inputs.size(), 1u);
    EXPECT_EQ(d.inputs[0]->name(), "c");
    EXPECT_TRUE(d.scroll_areas.empty());
    EXPECT_TRUE(d.videos.empty());
    EXPECT_TRUE(d.audios.empty());
    EXPECT_EQ(d.action_input, nullptr);
    EXPECT_EQ(d.scroll_y, 0);
    // kept across loads
    EXPECT_EQ(d.hidden_values.at("h"), "1");
    EXPECT_EQ(d.get_int_property(7, 0), 1);
    EXPECT_EQ(d.get_property(2002, ""), "keys");
    // The end flags have to outlive a load because the load is what acts on them: the media-end
    // tests set them first and then load the page that holds the actions.
    EXPECT_TRUE(d.video_ended);
    EXPECT_TRUE(d.audio_ended);
    // the picture caches live for one build only
    EXPECT_TRUE(d.image_cache.empty());
    EXPECT_TRUE(d.border_image_cache.empty());
}

// Under the sanitizer: the widgets clear_inputs deletes are not deleted again by the document.
TEST(HtmlWidgetLoad, ClearInputsAloneLeavesNoWidgetInTheDocument)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<button name=a>A</button><button name=b>B</button>"), ".", false);
    d.clear_inputs();
    EXPECT_EQ(d.children(), 0);
    EXPECT_TRUE(d.inputs.empty());
    EXPECT_EQ(d.named_blocks.count("a"), 0u);
    // The next load tears down the old document, which is the moment a widget pointer left behind
    // by clear_inputs would be deleted a second time.
    d.load_html(page("<button name=c>C</button>"), ".", false);
    EXPECT_EQ(d.child_names(), "c");
}

TEST(HtmlWidgetLoad, ConstructionDefaultsAndStamps)
{
    // The clock has to exist before the Region, because the dialog takes its start and css stamps
    // while it is constructed. The second argument is wall time in milliseconds: 1700000000000
    // becomes 1700000000 seconds, and advancing by 2000 makes the html stamp 1700000002.
    qorgui::ManualClock clock(5000, 1700000000000LL);
    Region region;
    TestDialog& d = *region.dialog;
    // The fallback of -1 differs from the wanted value, so a property that was never set would
    // show up as -1 instead of passing.
    EXPECT_EQ(d.get_int_property(10, -1), 96);
    EXPECT_EQ(d.get_int_property(11, -1), 1000);
    EXPECT_EQ(d.stamps.start.sec, 1700000000);
    EXPECT_EQ(d.stamps.css.sec, 1700000000);
    EXPECT_EQ(d.stamps.draw.sec, 0);
    // An FLTK group makes itself current when constructed, and widgets created while it is current
    // become its children. If the dialog left itself current, unrelated widgets made later would
    // land inside it.
    EXPECT_EQ(Fl_Group::current(), nullptr) << "the widget ends its group";
    clock.advance(2000);
    d.load_html(page("x"), ".", false);
    EXPECT_EQ(d.stamps.html.sec, 1700000002);
    EXPECT_EQ(d.stamps.start.sec, 1700000000);
    EXPECT_EQ(d.stamps.draw.sec, 0) << "only a drawing sets it";
    EXPECT_EQ(std::string(d.action_text), "");
    EXPECT_EQ(d.get_property(2000, "."), ".") << "an unset string property reads as the default";
}

// Checks how a reference becomes a path, and that a refusal gives an empty result together with
// exactly one log line. No page is loaded, since the result depends on base_dir and two string
// properties.
TEST(HtmlWidgetPaths, ResolvePath)
{
    struct Case {
        const char* base;
        const char* appdir;     // string property 2004, null: unset
        const char* restricted; // string property 2003, null: unset
        const char* ref;
        const char* want;
        const char* log; // the log line's text after the level, "" for none
    };
    // A plain reference is joined to the base, an absolute one replaces it, and ".." is folded
    // before the directory check: "$APPDIR/d/../x" stays inside /apps/a while "$APPDIR/../x" ends
    // at /apps/x and is refused. The check compares whole directory names, so /apps/a-other is not
    // inside /apps/a although the text begins the same. A trailing slash on the restricted
    // directory changes nothing.
    const Case cases[] = {
        {"/apps/a", nullptr, "/elsewhere", "data:image/png;base64,AAAA", "data:image/png;base64,AAAA", ""},
        {"/apps/a", nullptr, nullptr, "$APPDIR/logo.png", "",
         "File not found $APPDIR/logo.png, $APPDIR not set"},
        {"/base", "/apps/a", nullptr, "$APPDIR/img/logo.png", "/apps/a/img/logo.png", ""},
        {"/base", "app", nullptr, "$APPDIR/logo.png", "/base/app/logo.png", ""},
        {"/base", "/apps/a", nullptr, "$APPDIR/../x", "", "No permission to access /apps/x"},
        {"/base", "/apps/a", nullptr, "$APPDIR//etc/passwd", "", "No permission to access /etc/passwd"},
        {"/base", "/apps/a", nullptr, "$APPDIR/d/../../../x", "", "No permission to access /x"},
        {"/base", "/apps/a", nullptr, "$APPDIR/d/../x", "/apps/a/x", ""},
        // "$APPDIR/" references are not compared with the restricted directory
        {"/base", "/apps/b", "/apps/a", "$APPDIR/x", "/apps/b/x", ""},
        {"/apps/a-other", nullptr, "/apps/a", "x", "", "No permission to access /apps/a-other/x"},
        {"/apps", nullptr, "/apps/a", "a-other/x", "", "No permission to access /apps/a-other/x"},
        {"/apps/a", nullptr, "/apps/a", "x", "/apps/a/x", ""},
        {"/apps/a/pages", nullptr, "/apps/a", "../../../etc/passwd", "",
         "No permission to access /etc/passwd"},
        {"/apps/a", nullptr, "/apps/a/", "x", "/apps/a/x", ""},
        {"/apps/a", nullptr, "/apps/a", "/etc/passwd", "", "No permission to access /etc/passwd"},
        {"/apps/a", nullptr, "/apps/a", "/apps/a/../../etc/passwd", "",
         "No permission to access /apps/a/../../etc/passwd"},
        {"/apps/a", nullptr, nullptr, "/etc/passwd", "/etc/passwd", ""},
        {"/apps/a", nullptr, nullptr, "../x", "/apps/x", ""},
    };
    qortest::TempDir dir;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case gets its own log file, so the counts below cannot include a line from an
        // earlier case.
        qortest::LogCapture log(dir.path() + "/log" + std::to_string(i));
        HtmlWidget dialog(0, 0, 240, 320);
        dialog.base_dir = c.base;
        // Null skips the call and leaves the property unset, which is what the "$APPDIR not set"
        // case needs.
        if (c.appdir)
            dialog.set_property(2004, std::string(c.appdir));
        if (c.restricted)
            dialog.set_property(2003, std::string(c.restricted));
        EXPECT_EQ(dialog.resolve_path(c.ref), c.want) << "case " << i << ": " << c.ref;
        const std::string text = log.text();
        if (*c.log) {
            // The newline is part of the searched text, so the message must end the line. A longer
            // path that merely starts with the expected one would not match.
            EXPECT_EQ(log.count(std::string(c.log) + "\n"), 1) << "case " << i << ": " << text;
            EXPECT_NE(text.find("|htmlwidget:"), std::string::npos) << "case " << i << ": " << text;
            EXPECT_NE(text.find("|GUI:error|"), std::string::npos) << "case " << i << ": " << text;
        } else {
            EXPECT_EQ(text, "") << "case " << i;
        }
    }
}

// Records the value-change hook's calls.
void count_change(HtmlWidget*, void* data)
{
    // The data pointer is the address of the test's own counter. The same function serves as
    // value-change hook and as inactivity callback, so the counter must live as long as either can
    // still be called.
    ++*static_cast<int*>(data);
}

TEST(HtmlWidgetValues, ChecksumOfTheNamedValues)
{
    Region region;
    TestDialog& d = *region.dialog;
    // Five buttons cover what goes into the sum: two plain values, one button without a name, one
    // with an empty value, and one whose character references must be turned into UTF-8 before
    // they are summed.
    d.load_html(
        page("<button name=amount value=12.50>A</button><button value=ignored>B</button>"
             "<button name=tip value=1.50>C</button><button name=grp value=''>unchecked radio</button>"
             "<button name=note value='caf&#233; &#x1F600;'>D</button>"),
        ".", false);
    ASSERT_EQ(d.inputs.size(), 5u);

    // without a hook nothing is computed
    d.check_values_changed(false);
    EXPECT_EQ(d.values_crc, 0u);

    int calls = 0;
    d.value_change_callback = count_change;
    d.value_change_data = &calls;
    d.check_values_changed(false);
    d.check_values_changed(false);
    EXPECT_EQ(calls, 1) << "unchanged values call once";
    // Python's zlib gives an independent CRC-32 over the same bytes. The values are joined in
    // document order with no separator, so any change of order or any added delimiter in the
    // widget would alter the sum.
    const qortest::ProcessResult python =
        qortest::runPython("import sys, zlib\nprint(zlib.crc32(sys.stdin.buffer.read()))",
                           std::string("12.50") + "1.50" + "caf\xC3\xA9 \xF0\x9F\x98\x80");
    ASSERT_EQ(python.status, 0);
    EXPECT_EQ(std::to_string(d.values_crc) + "\n", python.out)
        << "the names and the unchecked radio add nothing";

    d.inputs[0]->set_value("13.00");
    d.check_values_changed(true);
    EXPECT_EQ(calls, 1) << "silent";
    d.check_values_changed(false);
    EXPECT_EQ(calls, 1) << "the silent check took the new sum";
    // Index 3 is grp, because the unnamed button also takes a place in the list. Its value was
    // empty and added no bytes; now it adds one, so the sum changes and the hook runs.
    d.inputs[3]->set_value("b");
    d.check_values_changed(false);
    EXPECT_EQ(calls, 2) << "a checked radio adds its value";
}

// A hook that checks again from inside: the sum is stored before the call.
void check_again(HtmlWidget* widget, void* data)
{
    ++*static_cast<int*>(data);
    // The nested check finds the sum already stored and returns without calling the hook. If the
    // sum were stored after the call, this would recurse without end.
    widget->check_values_changed(false);
}

TEST(HtmlWidgetValues, HookThatChecksAgainIsCalledOnce)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<button name=a value=1>A</button>"), ".", false);
    int calls = 0;
    d.value_change_callback = check_again;
    d.value_change_data = &calls;
    d.check_values_changed(false);
    EXPECT_EQ(calls, 1);
}

// Gives do_command one action at a time. A command is handled inside the dialog and leaves
// action_input null; anything else that is not empty is passed to the callback, with action_input
// naming the element it came from.
TEST(HtmlWidgetActions, OrdinaryActionsReachTheCallbackCommandsDoNot)
{
    struct Case {
        const char* action;
        bool reaches;
    };
    // A command needs the word call, an object, a dot, a method and parentheses, with spaces
    // allowed between the parts. "call focus(next)" has no dot, so it counts as an ordinary
    // action.
    const Case cases[] = {
        {"return 5", true},
        {"load next.html", true},
        {"", false},
        {"call document.down()", false},
        {"  call  focus . next ( )  ", false},
        {"call focus.next", true}, // no parentheses: not a command
        {"call focus(next)", true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Region region;
        TestDialog& d = *region.dialog;
        ActionRecorder recorder{d.log};
        d.callback(qortest::record_action, &recorder);
        // Declared after the region, so it is destroyed first, while the dialog and its log still
        // exist.
        TestInput input(&d, 11, d.log);
        input.set_action(cases[i].action);
        d.do_command(&input);
        EXPECT_EQ(d.log->size(), cases[i].reaches ? 1u : 0u) << "case " << i;
        EXPECT_EQ(d.action_input, cases[i].reaches ? &input : nullptr) << "case " << i;
    }
}

// Follows three timers on one time line. The timeout is due at 2000 ms, inactivity at 3000 and
// idle at 10000; the restart at 9000 then moves inactivity to 12000 and idle to 19000.
TEST(HtmlWidgetTimers, TimeoutIdleAndInactivity)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    ActionRecorder recorder{d.log};
    d.callback(qortest::record_action, &recorder);
    d.timeout_input.active = true;
    d.timeout_input.set_action("return 0");
    // Timeouts are given in seconds but the clock advances in milliseconds, so 2.0 is still silent
    // after 1999 and fires on the next millisecond.
    qorgui::add_timeout(2.0, HtmlWidget::timeout_timer, &d);
    d.idle_input.active = true;
    d.idle_input.set_action("return -3");
    d.idle_period = 10.0;
    int inactive = 0;
    d.inactivity_callback = count_change;
    d.inactivity_data = &inactive;

    d.restart_timers();
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::inactivity_timer, &d)) << "the delay is -1 at construction";
    d.set_inactivity_delay(3000);
    clock.advance(1999);
    EXPECT_TRUE(d.log->empty());
    clock.advance(1);
    ASSERT_EQ(*d.log, qortest::EventLog{"action return 0"});
    EXPECT_EQ(d.action_input, &d.timeout_input);
    clock.advance(1000);
    EXPECT_EQ(inactive, 1);
    // activity 9 s into the idle time starts it again
    clock.advance(6000);
    d.restart_timers();
    clock.advance(9999);
    EXPECT_EQ(d.log->size(), 1u);
    // Inactivity fires once per restart: at 3000 and, after the restart at 9000, at 12000. A
    // repeating timer would have counted higher by now.
    EXPECT_EQ(inactive, 2);
    clock.advance(1);
    EXPECT_EQ(d.log->back(), "action return -3");
    EXPECT_EQ(d.action_input, &d.idle_input);
    // a timer's action does not restart the timers (the event number is 0 in a timer)
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::idle_timer, &d));
}

TEST(HtmlWidgetTimers, DestructionRemovesEveryTimer)
{
    qorgui::ManualClock clock;
    {
        // The inner scope destroys the dialog while the clock lives on, so the clock can be asked
        // what was left behind.
        Region region;
        TestDialog& d = *region.dialog;
        d.idle_input.active = true;
        d.idle_period = 1.0;
        d.inactivity_callback = count_change;
        d.set_inactivity_delay(100);
        qorgui::add_timeout(1.0, HtmlWidget::timeout_timer, &d);
        d.video_ended = true;
        d.videoend_input.active = true;
        // The page is twice as tall as the 320-pixel view, so loading it also starts the timer
        // that hides the indicators; the load queues the media-end action as well, since flag and
        // element are both set.
        d.load_html(page("<div style='height:640px'>x</div>"), ".", false);
        qorgui::add_timeout(0.0, HtmlWidget::deferred_scroll, &d);
        // timeout, idle, inactivity, indicator hiding, media end, deferred scroll
        EXPECT_EQ(clock.pending(), 6u);
    }
    EXPECT_EQ(clock.pending(), 0u);
    // A timer that survived would now run with a pointer to the deleted dialog, so nothing may
    // fire even after a long advance.
    EXPECT_EQ(clock.advance(5000), 0);
}

TEST(HtmlWidgetMediaEnd, ActionsRunOneLoopTurnAfterTheLoadAndTheFocus)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    ActionRecorder recorder{d.log};
    d.callback(qortest::record_action, &recorder);
    // Both flags are set before the load, because the load decides from them whether to queue the
    // end actions.
    d.video_ended = true;
    d.videoend_input.active = true;
    d.videoend_input.set_action("return 7");
    d.audio_ended = true;
    d.audioend_input.active = true;
    d.audioend_input.set_action("return 8");

    d.load_html(page("<button name=first autofocus>A</button>"), ".", false);
    EXPECT_TRUE(d.log->empty()) << "nothing runs inside load_html";
    d.focus_first_input();
    // Advancing by zero runs what is already due, which amounts to one turn of the event loop. The
    // caller has set the focus by then, so the log shows the focus first, then video, then audio.
    clock.advance(0);
    EXPECT_EQ(*d.log, (qortest::EventLog{"focus first", "action return 7", "action return 8"}));

    // a flag without an active element runs nothing
    d.log->clear();
    d.audioend_input.active = false;
    d.videoend_input.active = false;
    d.load_html(page("x"), ".", false);
    clock.advance(0);
    EXPECT_TRUE(d.log->empty());
}

// Under the sanitizer: the video-end action deletes the dialog, as the viewer does when the
// action shows the next dialog; the audio-end action of the same load never runs.
TEST(HtmlWidgetMediaEnd, ActionThatDeletesTheDialog)
{
    qorgui::ManualClock clock;
    Region region;
    TestDialog* d = region.dialog;
    // Copying the shared pointer keeps the log alive after the action has deleted the dialog that
    // also holds it.
    std::shared_ptr<qortest::EventLog> log = d->log;
    ActionRecorder recorder{log, true, &region.group};
    d->callback(qortest::record_action, &recorder);
    d->video_ended = true;
    d->videoend_input.active = true;
    d->videoend_input.set_action("return 1");
    d->audio_ended = true;
    d->audioend_input.active = true;
    d->audioend_input.set_action("return 2");
    d->load_html(page("<button name=first>A</button><div style='height:640px'>x</div>"), ".", false);
    // The button has no autofocus attribute, so the index is set by hand to make focus_first_input
    // pick it.
    d->autofocus_index = 0;
    d->focus_first_input();
    // The dialog is gone once this returns, so d must not be used below; the checks go through the
    // log, the group and the clock.
    clock.advance(0);
    EXPECT_EQ(*log, (qortest::EventLog{"focus first", "action return 1"}));
    EXPECT_EQ(region.group.children(), 0);
    EXPECT_EQ(clock.pending(), 0u) << "the deleted dialog left no timer behind";
    EXPECT_EQ(clock.advance(10000), 0);
}

TEST(HtmlWidgetMediaEnd, DestructionCancelsAPendingAction)
{
    qorgui::ManualClock clock;
    // Held by pointer so that the dialog can be destroyed between the load, which queues the
    // action, and the loop turn that would run it.
    auto region = std::make_unique<Region>();
    auto log = region->dialog->log;
    ActionRecorder recorder{log};
    region->dialog->callback(qortest::record_action, &recorder);
    region->dialog->video_ended = true;
    region->dialog->videoend_input.active = true;
    region->dialog->videoend_input.set_action("return 1");
    region->dialog->load_html(page("x"), ".", false);
    region.reset();
    EXPECT_EQ(clock.advance(0), 0);
    EXPECT_TRUE(log->empty());
}

TEST(HtmlWidgetFocus, AutofocusThenPendingScrollWhichAReloadForgets)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<button name=a>A</button><button name=b autofocus>B</button><button name=c "
                     "autofocus>C</button>"),
                ".", false);
    EXPECT_EQ(d.autofocus_index, 1) << "the first element that asks";
    d.focus_first_input();
    EXPECT_EQ(*d.log, qortest::EventLog{"focus b"});
    // The input list holds a different base type than Fl_Widget, so the pointer needs a
    // dynamic_cast before the two can be compared.
    EXPECT_EQ(d.pending_scroll, dynamic_cast<Fl_Widget*>(d.inputs[1]));
    // the widget named there is deleted by the next load
    d.load_html(page("<button name=x>X</button>"), ".", false);
    // The remembered widget belonged to the old page. Keeping the pointer would make a later
    // scroll use a deleted widget.
    EXPECT_EQ(d.pending_scroll, nullptr);
    EXPECT_EQ(d.autofocus_index, -1);
    // no focus inside a window: without a window holding the focus nothing is focused
    d.log->clear();
    d.focus_first_input();
    EXPECT_TRUE(d.log->empty());
}

TEST(HtmlWidgetScrolling, FlagsAndIndicatorTimer)
{
    struct Case {
        const char* body;
        int property11; // -2: erased
        int flags;
        bool visible;
        bool hide_timer;
    };
    // Flag 1 means the page is taller than the view and 2 that it is wider, so 640 by 500 in a 240
    // x 320 view gives 3, while a height of exactly 320 gives 0. Property 11 is the hiding delay
    // in milliseconds: 0 never shows the indicators, and a negative or absent value leaves them
    // shown with no timer.
    const Case cases[] = {
        {"<div style='height:640px'>x</div>", 1000, 1, true, true},
        {"<div style='height:640px'>x</div>", 0, 1, false, false},
        {"<div style='height:640px'>x</div>", -1, 1, true, false},
        {"<div style='height:640px'>x</div>", -2, 1, true, false},
        {"<div style='height:640px; width:500px'>x</div>", 1000, 3, true, true},
        {"<div style='height:320px'>x</div>", 1000, 0, false, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Region region;
        TestDialog& d = *region.dialog;
        // The constructor sets property 11 to 1000, so the absent case has to be made by erasing
        // the entry.
        if (cases[i].property11 == -2)
            d.int_properties.erase(11);
        else
            d.set_property(11, cases[i].property11);
        d.load_html(page(cases[i].body), ".", false);
        EXPECT_EQ(d.scroll_flags, cases[i].flags) << "case " << i;
        EXPECT_EQ(d.indicators_visible, cases[i].visible) << "case " << i;
        EXPECT_EQ(qorgui::has_timeout(HtmlWidget::indicator_hide_timer, &d), cases[i].hide_timer)
            << "case " << i;
        clock.advance(1000);
        if (cases[i].hide_timer) {
            EXPECT_FALSE(d.indicators_visible) << "case " << i;
        }
    }
}

// The largest offset is document height minus view height. Negative amounts scroll down: from 0,
// -500 would reach 500 but stops at 640 - 320 = 320, and +100 goes back to 220. At a view height
// of 600 the limit drops to 40 and pulls the offset along; at 700 nothing is left to scroll.
TEST(HtmlWidgetScrolling, ResizeAndScrollByKeepTheOffsetsInTheDocument)
{
    Region region;
    TestDialog& d = *region.dialog;
    d.load_html(page("<div style='height:640px'>x</div>"), ".", false);
    ASSERT_EQ(d.zoomed_doc_height(), 640);
    d.scroll_by(0, -500);
    EXPECT_EQ(d.scroll_y, 320);
    d.scroll_by(0, 100);
    EXPECT_EQ(d.scroll_y, 220);
    d.scroll_by(-50, 0);
    EXPECT_EQ(d.scroll_x, 0) << "a direction that cannot scroll stays";
    d.resize(0, 0, 240, 600);
    EXPECT_EQ(d.scroll_y, 40);
    d.resize(0, 0, 240, 700);
    EXPECT_EQ(d.scroll_flags, 0);
    EXPECT_EQ(d.scroll_y, 0);
}

TEST(HtmlWidgetMasks, EveryPushTakesAPlace)
{
    HtmlWidget dialog(0, 0, 240, 320);
    qorhtml::RoundedBox box(10, 10, 100, 40);
    box.set_border_widths(2, 2, 2, 2);
    // fully transparent parts paint nothing (no toolkit call without a display) but still push
    dialog.push_paint_mask(box, 0x11223300, 0, 0xFFFFFF00, 0, false);
    ASSERT_EQ(dialog.mask_stack.size(), 1u);
    // The null entry keeps pushes and pops paired, so the caller can pop without knowing whether a
    // mask was really made.
    EXPECT_EQ(dialog.mask_stack[0], nullptr);
    dialog.pop_paint_mask();
    EXPECT_TRUE(dialog.mask_stack.empty());
    dialog.pop_paint_mask();
    EXPECT_TRUE(dialog.mask_stack.empty()) << "a pop on an empty stack does nothing";
}

TEST(HtmlWidgetMeasure, NullTextsMeasureNothing)
{
    HtmlWidget dialog(0, 0, 240, 320);
    // Starting from 1 shows that the calls write zeros themselves and do not just leave the
    // variables alone.
    int dx = 1, dy = 1, w = 1, h = 1;
    EXPECT_EQ(dialog.text_width(nullptr), 0);
    EXPECT_EQ(dialog.text_width(nullptr, 3), 0);
    dialog.text_extents(nullptr, dx, dy, w, h);
    // The combined value is zero only if all four results are zero.
    EXPECT_EQ(dx | dy | w | h, 0);
    dx = dy = w = h = 1;
    dialog.text_extents(nullptr, 4, dx, dy, w, h);
    EXPECT_EQ(dx | dy | w | h, 0);
    dialog.draw_text(nullptr, 0, 0);
    int x = -1, y = -1;
    dialog.position(30, 40);
    dialog.get_origin(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST(ScrollIndicator, BarGeometry)
{
    struct Case {
        bool vertical;
        int x, y, w, h, offset, total;
        qorgui::IndicatorBar want;
    };
    // The wanted figures follow from start = offset x length / total and end = (offset + length) x
    // (length - 8) / total. For offset 100 of 1000 in 320 pixels, start is 32, end is 131 and the
    // bar is 99 long. It lies 8 pixels in from the far edge and is 4 thick. A total of 0 gives an
    // empty bar instead of a division by zero. The last case has products near 6 x 10^18, which
    // need 64-bit arithmetic.
    const Case cases[] = {
        // a 640-pixel document in a 320-pixel view at offset 0: a = 0, e = 320 x 312 / 640 = 156
        {true, 0, 0, 240, 320, 0, 640, {232, 0, 4, 156}},
        {true, 10, 20, 240, 320, 320, 640, {242, 180, 4, 152}},
        {true, 0, 0, 240, 320, 100, 1000, {232, 32, 4, 99}},
        {false, 0, 0, 240, 320, 0, 480, {0, 312, 116, 4}},
        {false, 5, 5, 240, 320, 240, 480, {125, 317, 112, 4}},
        {true, 0, 0, 240, 320, 0, 0, {0, 0, 0, 0}},
        // large figures do not overflow
        {true, 0, 0, 240, 2000000000, 1000000000, 2100000000, {232, 952380952, 4, 1904761893}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const qorgui::IndicatorBar bar =
            c.vertical ? qorgui::vscroll_indicator_bar(c.x, c.y, c.w, c.h, c.offset, c.total)
                       : qorgui::hscroll_indicator_bar(c.x, c.y, c.w, c.h, c.offset, c.total);
        EXPECT_EQ(bar.x, c.want.x) << "case " << i;
        EXPECT_EQ(bar.y, c.want.y) << "case " << i;
        EXPECT_EQ(bar.w, c.want.w) << "case " << i;
        EXPECT_EQ(bar.h, c.want.h) << "case " << i;
    }
}

} // namespace
