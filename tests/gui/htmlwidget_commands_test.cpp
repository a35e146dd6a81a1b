// The dialog's actions without a display: which actions reach the application, the "call"
// commands (document moves, the budget of chained actions, focus moves, cursor, keys, enabling,
// clearing, radios and check boxes, z levels) and the touch tone.
#include "test_dialog.h"

#include "gui/attribute_texts.h"
#include "gui/dialog_values.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/sound_sink.h"
#include "gui/widgets/timer.h"
#include "support/test_support.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using qorgui::HtmlWidget;
using qortest::page;
using qortest::Region;
using qortest::TestDialog;
using qortest::TestInput;

// A dialog whose callback records the actions it is handed.
struct Commands {
    Commands()
    {
        // The recorder writes into the dialog's own log, so element events and application actions
        // form one sequence whose order can be compared.
        recorder.log = log;
        d.callback(qortest::record_action, &recorder);
        // The dialog looks at the toolkit's event number when an action runs. Zero stands for no
        // event, so a press or key left over from an earlier test cannot add a tone or restart the
        // idle timer.
        Fl::e_number = 0;
    }
    // The body runs before the members are destroyed, so the toolkit holds no focus pointer into
    // the dialog while its elements go away.
    ~Commands() { Fl::focus(nullptr); }

    // An element of a kind (the factory's codes) at a place, named, with an action.
    TestInput* add(int kind, const std::string& name, int x = 0, int y = 0, const std::string& action = "")
    {
        auto* input = new TestInput(&d, kind, log);
        input->set_name(name);
        input->set_action(action);
        // Each element is 20 by 20, so in the focus tests the distance between two corners equals
        // the distance between the centres.
        return d.adopt(input, x, y, 20, 20);
    }
    // Runs an action as an element that is not a focus candidate would (an access key).
    void run(const std::string& action)
    {
        // The trigger is not entered in the dialog's inputs, so a command's search by name or for
        // a focus candidate finds only what the test added.
        trigger.set_action(action);
        d.do_command(&trigger);
    }
    std::string focused() const
    {
        // No focus and a focused widget that is not a TestInput both give "-".
        auto* input = dynamic_cast<TestInput*>(Fl::focus());
        return input ? input->name() : "-";
    }

    // The order of these members matters: d, log and trigger are initialised from members above
    // them. On destruction the trigger goes before the region, and the clock goes last, after
    // everything that may have timers on it.
    qorgui::ManualClock clock;
    Region region;
    TestDialog& d = *region.dialog;
    std::shared_ptr<qortest::EventLog> log = d.log;
    qortest::ActionRecorder recorder;
    TestInput trigger{&d, 12, log};
};

TEST(HtmlWidgetCommands, DocumentMovesAndWhatReachesTheApplication)
{
    struct Case {
        const char* action;
        int start_y, want_y;
        bool reaches; // the application's callback runs once
    };
    // The dialog is 320 high and the page 1000. Without an argument a move is half the height, so
    // down() from 0 gives 160; 25% gives 80; up() from 100 would give -60 and stops at 0. A
    // well-formed call is consumed even if its target or method is unknown, while text that does
    // not parse as a call goes to the application.
    const Case cases[] = {
        {"call document.down()", 0, 160, false},
        {"call document.down(25%)", 0, 80, false},
        {"call document.up(40)", 200, 160, false},
        {"call document.up()", 100, 0, false},
        {"  call  document . down ( 40 )  ", 0, 40, false},
        {"call document.down(10) and more", 0, 10, false},
        {"call document.right(50)", 100, 100, false}, // the document is not wider than the dialog
        {"call document.sideways()", 100, 100, false},
        {"call nobody.action()", 100, 100, false},
        {"call document.down", 0, 0, true},
        {"call document(down)", 0, 0, true},
        {"call document.down(", 0, 0, true},
        {"call focus.next", 0, 0, true},
        {"callfocus.next()", 0, 0, true},
        {"Call document.down()", 0, 0, true},
        {"return 5", 0, 0, true},
        {"load next.html", 0, 0, true},
        {"", 0, 0, false},
        {"   ", 0, 0, true}, // blank but not empty: the application decides
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A new dialog for each case, so the log is empty and action_input is still null unless
        // this case's action sets it.
        Commands c;
        c.d.load_html(page("<div style='height:1000px'>x</div>"), ".", false);
        TestInput* button = c.add(11, "b");
        button->set_action(cases[i].action);
        c.d.scroll_y = cases[i].start_y;
        // Switched off by hand so that the check below proves the move itself turned the
        // indicators on.
        c.d.indicators_visible = false;
        c.d.do_command(button);
        EXPECT_EQ(c.d.scroll_y, cases[i].want_y) << "case " << i << ": " << cases[i].action;
        EXPECT_EQ(c.log->size(), cases[i].reaches ? 1u : 0u) << "case " << i << ": " << cases[i].action;
        // A consumed command leaves action_input alone; only an action handed to the application
        // records the element it came from.
        EXPECT_EQ(c.d.action_input, cases[i].reaches ? button : nullptr) << "case " << i;
        if (cases[i].start_y != cases[i].want_y) {
            EXPECT_TRUE(c.d.indicators_visible) << "case " << i;
        }
    }
}

// An element that counts how often its action is read.
class CountingInput : public TestInput {
public:
    using TestInput::TestInput;
    std::string action() const override
    {
        // One read stands for one run of the action, which makes the length of a chain visible
        // from outside. The method is const, hence the mutable counter.
        ++reads;
        return TestInput::action();
    }
    mutable int reads = 0;
};

TEST(HtmlWidgetCommands, ChainedActionsStopAfterABudgetOf100)
{
    Commands c;
    auto* self = new CountingInput(&c.d, 11, c.log);
    self->set_name("self");
    self->set_action("call self.action()");
    // An element has to be both a child of the group and an entry in inputs; the commands look
    // names up in the second. Commands::add cannot be used here because it creates plain
    // TestInputs.
    c.d.add(self);
    c.d.inputs.push_back(self);
    c.d.do_command(self);
    EXPECT_EQ(self->reads, 101) << "the first run and 100 more";
    // When the budget runs out the chain just ends; the last action is not passed on to the
    // application.
    EXPECT_TRUE(c.log->empty());

    // a chain that ends in an ordinary action hands the last element to the application
    TestInput* a = c.add(11, "a", 0, 0, "call b.action()");
    TestInput* b = c.add(11, "b", 0, 0, "return 7");
    c.d.do_command(a);
    EXPECT_EQ(*c.log, qortest::EventLog{"action return 7"});
    // The application is told about b, whose action it received, and not about a, where the chain
    // began.
    EXPECT_EQ(c.d.action_input, b);
}

// Seven elements are added but only a, b and f are candidates. The steps go a, b, f, back to a,
// and then the other way round, so both directions wrap at the ends of the list.
TEST(HtmlWidgetCommands, FocusNextAndPrevious)
{
    Commands c;
    c.add(11, "a");
    c.add(4, "b");
    c.add(12, "c");               // an access key is no candidate
    c.add(11, "d")->deactivate(); // nor an inactive element
    c.add(11, "e")->clear_visible_focus();
    c.add(9, "f");
    c.add(17, "g"); // nor an element of another class
    c.run("call focus.next()");
    EXPECT_EQ(c.focused(), "a") << "without a focus the last element is the current one";
    const char* const steps[][2] = {{"next", "b"},     {"next", "f"},     {"next", "a"},
                                    {"previous", "f"}, {"previous", "b"}, {"previous", "a"}};
    for (const auto& step : steps) {
        c.run(std::string("call focus.") + step[0] + "()");
        EXPECT_EQ(c.focused(), step[1]) << step[0];
    }
    // An unknown method of focus is consumed without moving the focus.
    c.run("call focus.sideways()");
    EXPECT_EQ(c.focused(), "a");
}

TEST(HtmlWidgetCommands, FocusWithoutACandidateStays)
{
    Commands c;
    c.add(12, "k");
    c.add(17, "p");
    TestInput* other = c.add(17, "q");
    // The focus starts on an element that is itself no candidate, so a search that fell back to
    // the current or the first element by mistake would be told apart from one that leaves the
    // focus alone.
    Fl::focus(other);
    for (const char* method : {"next", "previous", "right", "down"}) {
        c.run(std::string("call focus.") + method + "()");
        EXPECT_EQ(c.focused(), "q") << method;
    }
    // no inputs at all
    Fl::focus(nullptr);
    // With an empty list there is no last element to start from, so the search must end before it
    // indexes anything.
    Commands empty;
    empty.run("call focus.next()");
    EXPECT_EQ(empty.focused(), "-");
}

TEST(HtmlWidgetCommands, FocusByDirectionPicksTheNearestInTheCone)
{
    Commands c;
    c.add(11, "from", 0, 100);
    c.add(11, "level", 100, 100); // 100 to the right: score 100
    c.add(11, "lower", 50, 110);  // 50 to the right, 10 lower: score 50 + 1000
    c.add(11, "left", -60, 100);
    c.add(11, "above", 0, 0);
    c.add(11, "steep", 10, 200); // 10 right, 100 down: outside the cone to the right
    struct Case {
        const char* from;
        const char* method;
        const char* want;
    };
    // The score is the distance along the direction plus 100 times the distance across it, and the
    // lowest wins. Down from "from", steep scores 100 + 1000 = 1100 and lower 10 + 5000 = 5010. Up
    // from lower, above scores 110 + 5000 = 5110 and just loses to the two at 5010. With nothing
    // on that side, as left of "left", the focus stays.
    const Case cases[] = {
        {"from", "right", "level"}, {"level", "left", "from"}, {"from", "left", "left"},
        {"from", "up", "above"},    {"from", "down", "steep"}, {"left", "left", "left"},
        {"lower", "up", "from"}, // from and level score 5010 each: the first wins
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The start is looked up by name for each case, so the cases do not depend on where the
        // previous one left the focus.
        for (HtmlWidget::Input* input : c.d.inputs)
            if (input->name() == cases[i].from)
                Fl::focus(dynamic_cast<Fl_Widget*>(input));
        c.run(std::string("call focus.") + cases[i].method + "()");
        EXPECT_EQ(c.focused(), cases[i].want) << "case " << i;
    }

    // three buttons in a row
    Commands row;
    row.add(11, "x0", 0, 0);
    row.add(11, "x1", 100, 0);
    row.add(11, "x2", 200, 0);
    Fl::focus(row.d.child(0));
    row.run("call focus.right()");
    EXPECT_EQ(row.focused(), "x1");
    row.run("call focus.right()");
    EXPECT_EQ(row.focused(), "x2");
    row.run("call focus.right()");
    EXPECT_EQ(row.focused(), "x2") << "nothing further right";
}

TEST(HtmlWidgetCommands, AFocusedElementIsScrolledIntoView)
{
    Commands c;
    c.d.load_html(page("<div style='height:1000px'>x</div>"), ".", false);
    c.add(11, "top", 0, 0);
    // The bottom edge is at 620 and the dialog is 320 high, so the smallest offset that shows the
    // whole element is 620 - 320 = 300. The 1000-pixel page allows offsets up to 680, so no
    // clamping hides a wrong result.
    c.add(11, "far", 0, 600);
    Fl::focus(c.d.child(0));
    c.run("call focus.next()");
    EXPECT_EQ(c.focused(), "far");
    EXPECT_EQ(c.d.scroll_y, 300) << "its bottom edge at the dialog's bottom";
}

TEST(HtmlWidgetCommands, CursorClearKeysAndEnabling)
{
    Commands c;
    auto* field = new qortest::TestField(&c.d);
    field->set_name("f");
    c.d.add(field);
    c.d.inputs.push_back(field);
    field->set_value("abc");
    // Leaves the cursor at 1 of 3, so one step right and two steps left can each be seen without
    // reaching an end.
    field->move_cursor(1);
    field->take_focus();
    ASSERT_EQ(Fl::focus(), field);
    c.run("call cursor.right()");
    EXPECT_EQ(field->cursor, 2);
    c.run("call cursor.left()");
    c.run("call cursor.left()");
    EXPECT_EQ(field->cursor, 0);
    c.run("call cursor.left()");
    EXPECT_EQ(field->cursor, 0) << "clamped by the field";
    // The mode is changed on the focused field, so the same command that moved the cursor above
    // now has to do nothing.
    field->input_mode = qorgui::RoundedInput::MODE_NUMBER;
    c.run("call cursor.right()");
    EXPECT_EQ(field->cursor, 0) << "a number input has no cursor to move";
    field->input_mode = qorgui::RoundedInput::MODE_TEXT;

    // The hook only counts. The counter is read after each clear, and a whole round of setting a
    // value, checking and clearing may add just one call.
    int changes = 0;
    c.d.value_change_callback = [](HtmlWidget*, void* data) { ++*static_cast<int*>(data); };
    c.d.value_change_data = &changes;
    c.d.check_values_changed(true);
    // "active" stands for the element that has the focus, whatever its name.
    c.run("call active.clear()");
    EXPECT_EQ(field->value(), "");
    EXPECT_EQ(changes, 1);
    field->set_value("xyz");
    c.d.check_values_changed(true);
    // Without a focus "active" would find nothing, so the field can only be reached by its name.
    Fl::focus(nullptr);
    c.run("call f.clear()");
    EXPECT_EQ(field->value(), "") << "by name, without the focus";
    EXPECT_EQ(changes, 2);

    // keys: to the focused element, or to the named ones (not focused)
    TestInput* t = c.add(4, "t");
    // The same name on purpose: a command that addresses a name applies to all its elements, one
    // that addresses "active" only to the focused one.
    TestInput* u = c.add(4, "t");
    t->takes_keys = u->takes_keys = true;
    Fl::focus(t);
    c.run("call active.sendkey(65)");
    // At least a key-down and a key-up. The dialog's group may offer its own key-up to the focused
    // child as well, so the exact count is left open. Code 65 is a capital A, seen as the key 'a'
    // with shift.
    ASSERT_GE(t->keys.size(), 2u);
    EXPECT_EQ(t->keys[0].key, 'a');
    EXPECT_EQ(t->keys[0].state, FL_SHIFT);
    EXPECT_TRUE(u->keys.empty());
    Fl::focus(nullptr);
    t->keys.clear();
    c.run("call t.sendkey(13)");
    ASSERT_GE(t->keys.size(), 2u);
    EXPECT_EQ(t->keys[0].key, FL_Enter);
    ASSERT_GE(u->keys.size(), 2u) << "every element of the name";
    EXPECT_EQ(u->keys[0].key, FL_Enter);

    c.run("call t.disable()");
    EXPECT_FALSE(t->active());
    EXPECT_FALSE(u->active());
    c.run("call t.enable()");
    EXPECT_TRUE(t->active());
    // Cursor moves, clearing, keys and enabling were all consumed by the dialog; not one reached
    // the application.
    EXPECT_TRUE(c.log->empty());
}

TEST(HtmlWidgetCommands, RadiosAndCheckBoxes)
{
    Commands c;
    auto add_toggle = [&c](bool radio, const char* name, const char* value, bool checked,
                           const char* action) {
        auto* toggle = new qortest::TestToggle(&c.d, radio, name, value);
        toggle->set_action(action);
        // Fl_Button::value is the on/off state. The string given to the constructor is the
        // element's value in the page, the one that select() compares with its argument.
        toggle->Fl_Button::value(checked ? 1 : 0);
        c.d.add(toggle);
        c.d.inputs.push_back(toggle);
        return toggle;
    };
    auto* ra = add_toggle(true, "grp", "a", true, "return 8");
    auto* rb = add_toggle(true, "grp", "b", false, "return 9");
    auto* rc = add_toggle(true, "other", "c", true, "return 10");
    c.run("call grp.select(b)");
    EXPECT_EQ(ra->Fl_Button::value(), 0);
    EXPECT_EQ(rb->Fl_Button::value(), 1);
    EXPECT_EQ(rc->Fl_Button::value(), 0) << "a radio of another group whose value is not b";
    // Only the radio that was selected runs its action; the ones that were switched off stay
    // silent.
    EXPECT_EQ(*c.log, qortest::EventLog{"action return 9"});
    EXPECT_EQ(c.d.action_input, rb);

    // a radio that fires is checked, the others of its name unchecked
    ra->Fl_Button::value(0);
    rb->Fl_Button::value(1);
    rc->Fl_Button::value(1);
    // Here the name decides who is switched off, so rc keeps its state. The select command above
    // went by value and switched it off too.
    c.d.do_command(ra);
    EXPECT_EQ(ra->Fl_Button::value(), 1);
    EXPECT_EQ(rb->Fl_Button::value(), 0);
    EXPECT_EQ(rc->Fl_Button::value(), 1);

    // a check box toggling itself runs until the budget is used up: 101 inversions
    auto* box = add_toggle(false, "box", "", false, "call active.toggle()");
    // The action names "active", so the box needs the focus for each toggle to come back to
    // itself.
    box->take_focus();
    ASSERT_EQ(Fl::focus(), box);
    c.log->clear();
    c.d.do_command(box);
    // Each inversion runs the action again, which inverts again. 101 is odd, so a box that starts
    // unchecked ends checked.
    EXPECT_EQ(box->Fl_Button::value(), 1);
    EXPECT_TRUE(c.log->empty());
    c.run("call box.toggle()");
    EXPECT_EQ(box->Fl_Button::value(), 0) << "101 inversions again, the first by name";
}

TEST(HtmlWidgetCommands, ZLevelsReorderTheChildren)
{
    Commands c;
    c.d.load_html(page("<button name=a>A</button><button name=b>B</button><button name=c>C</button>"), ".",
                  false);
    // Children are drawn in order, so a higher level means a later place. Raising a to 5 moves it
    // behind b and c, which keep their order between themselves.
    c.run("call a.set_z(5)");
    EXPECT_EQ(c.d.child_names(), "b c a");
    EXPECT_EQ(c.d.z_levels.count(5), 1u);
    c.run("call b.add_z(7)");
    EXPECT_EQ(c.d.child_names(), "c a b");
    // a level from the page saturates instead of overflowing
    c.run("call c.add_z(2147483647)");
    // The first call alone takes a level of 0 to INT_MAX; the second has no room left and must
    // stay there, since signed overflow is undefined.
    c.run("call c.add_z(2147483647)");
    EXPECT_EQ(c.d.named_blocks.at("c")->z_level, INT_MAX);
    EXPECT_EQ(c.d.child_names(), "a b c");
    // An unknown name leaves the order alone.
    c.run("call nobody.set_z(1)");
    EXPECT_EQ(c.d.child_names(), "a b c");
}

// Records the tones of the touch beep.
class Tones : public qorgui::SoundSink {
public:
    explicit Tones(std::shared_ptr<qortest::EventLog> log) : log_(std::move(log)) {}
    void tone(int hz, int ms) override
    {
        // Written into the same log as the actions, so the order of tone and action can be checked
        // and not just their number.
        log_->push_back("tone " + std::to_string(hz) + " " + std::to_string(ms));
    }
    // Sound files leave no entry, so the log holds tones and actions only.
    void play_file(const std::string&) override {}

private:
    std::shared_ptr<qortest::EventLog> log_;
};

TEST(HtmlWidgetCommands, TouchToneAndActivityByTheEventThatFired)
{
    struct Case {
        int event;
        int property8; // -1: unset
        bool tone, restarts;
    };
    // The tone needs a pointer event and property 8 set to 1. The idle timer depends on the event
    // alone: a press, a release or a key restarts it whatever the property says, and an action
    // that no event caused, such as case 3, does neither.
    const Case cases[] = {
        {FL_PUSH, 1, true, true}, {FL_RELEASE, 1, true, true}, {FL_KEYBOARD, 1, false, true},
        {0, 1, false, false},     {FL_PUSH, 0, false, true},   {FL_PUSH, -1, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Commands c;
        Tones tones(c.log);
        qorgui::SoundSink* previous = qorgui::install_sound_sink(&tones);
        if (cases[i].property8 >= 0)
            c.d.set_property(8, cases[i].property8);
        c.d.idle_input.active = true;
        // No idle timer is pending yet, so finding one after the command shows that the command
        // started it.
        c.d.idle_period = 10.0;
        TestInput* button = c.add(11, "b", 0, 0, "return 1");
        // Set after the Commands object is built, because its constructor resets the event number.
        Fl::e_number = cases[i].event;
        c.d.do_command(button);
        // The previous sink is put back before the checks; tones is a local object, and the
        // installed pointer must not outlive it.
        qorgui::install_sound_sink(previous);
        const qortest::EventLog want = cases[i].tone ? qortest::EventLog{"tone 1245 50", "action return 1"}
                                                     : qortest::EventLog{"action return 1"};
        EXPECT_EQ(*c.log, want) << "case " << i << ": the tone comes before the action";
        EXPECT_EQ(qorgui::has_timeout(HtmlWidget::idle_timer, &c.d), cases[i].restarts) << "case " << i;
        Fl::e_number = 0;
    }
}

TEST(DialogValues, NamedInputsAndTheCheckedRadio)
{
    Commands c;
    EXPECT_EQ(qorgui::dialog_values(c.d).getKind(), qoripc::JSObject::kNull) << "no inputs";
    // With no values to report the object is still written, as {}, so a reader of the line finds
    // both keys.
    EXPECT_EQ(qorgui::action_report(c.d), "{\"action\":\"\",\"values\":{}}");
    c.add(11, "", 0, 0, "return 1")->set_value("unnamed");
    EXPECT_EQ(qorgui::dialog_values(c.d).getKind(), qoripc::JSObject::kNull) << "no named input";

    c.add(4, "amount")->set_value("12.50");
    // Two-byte UTF-8 and quotes: the first must pass through as it is, the second must be escaped.
    c.add(4, "note")->set_value("caf\xC3\xA9 \"x\"");
    c.add(4, "empty");
    c.add(4, "twice")->set_value("first");
    // With two inputs of one name the later one wins.
    c.add(4, "twice")->set_value("second");
    for (const char* value : {"a", "b"}) {
        auto* radio = new qortest::TestToggle(&c.d, true, "grp", value);
        radio->Fl_Button::value(value[0] == 'b');
        c.d.add(radio);
        c.d.inputs.push_back(radio);
    }
    // A radio name with nothing checked is left out of the result altogether, unlike an unchecked
    // box, which is reported as "0", or an empty field, reported as "".
    auto* none = new qortest::TestToggle(&c.d, true, "nothing", "z");
    c.d.add(none);
    c.d.inputs.push_back(none);
    auto* box = new qortest::TestToggle(&c.d, false, "box", "");
    c.d.add(box);
    c.d.inputs.push_back(box);
    // The keys come out in alphabetical order, not in the order the inputs were added.
    EXPECT_EQ(qorgui::dialog_values(c.d).dump(),
              "{\"amount\":\"12.50\",\"box\":\"0\",\"empty\":\"\",\"grp\":\"b\",\"note\":\"caf\xC3\xA9 "
              "\\\"x\\\"\",\"twice\":\"second\"}");

    // the firing element's action, trimmed, else the dialog's own text
    TestInput* fired = c.add(11, "", 0, 0, "  return 3 ");
    // The element has no name, so firing it changes the action in the report but not the values.
    c.d.do_command(fired);
    EXPECT_EQ(qorgui::dialog_action(c.d), "return 3");
    const std::string report = qorgui::action_report(c.d);
    const std::string head = "{\"action\":\"return 3\",\"values\":{\"amount\"";
    EXPECT_EQ(report.compare(0, head.size(), head), 0) << report;
    // the line is JSON that Python's reader accepts, with the same values
    const qortest::ProcessResult python =
        qortest::runPython("import json, sys\nd = json.load(sys.stdin)\nprint(d['action'], "
                           "d['values']['grp'], d['values']['note'])",
                           report);
    EXPECT_EQ(python.out, "return 3 b caf\xC3\xA9 \"x\"\n");
}

TEST(CommandTexts, Volume)
{
    struct Case {
        const char* argument;
        int current, want;
    };
    // A leading sign makes the argument a change to the current volume, otherwise it replaces it,
    // and the result is held within 0 to 100: 95 + 10 gives 100, 5 - 10 gives 0. Text without
    // digits counts as 0, so "+abc" keeps 40 while "abc" gives 0. Numbers too large for an int
    // saturate instead of wrapping.
    const Case cases[] = {
        {"+10", 95, 100},          {"-10", 5, 0},           {"-10", 50, 40}, {"50", 0, 50},
        {"150", 0, 100},           {"+abc", 40, 40},        {"abc", 40, 0},  {" 30", 0, 30},
        {"+99999999999", 50, 100}, {"-99999999999", 50, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(qorgui::parse_volume(cases[i].argument, cases[i].current), cases[i].want) << "case " << i;
}

} // namespace
