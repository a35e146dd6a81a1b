// The navigation group's shortcut routing, without a display: children are offered FL_SHORTCUT
// under the pointer first, then the others, each pass from the last child to the first.
#include "gui/widgets/event_driver.h"
#include "gui/widgets/nav_group.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qorgui::EventDriver;
using qorgui::NavGroup;

struct Offer {
    std::string name;
    int x, y; // the pointer as the child saw it
};

// A plain child that draws nothing.
class Plain : public Fl_Widget {
public:
    Plain(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
    void draw() override {}
};

// Takes the shortcut of its own key and records every offer with the pointer it saw; Base is a
// plain child or a window (which sees the pointer relative to its own origin).
template <class Base> class KeyTaker : public Base {
public:
    KeyTaker(int x, int y, int w, int h, const char* name, int key, std::vector<Offer>* log)
        : Base(x, y, w, h), name_(name), key_(key), log_(log)
    {
        if (Fl_Group* group = Base::as_group())
            group->end();
    }
    int handle(int event) override
    {
        if (event != FL_SHORTCUT)
            return 0;
        log_->push_back(Offer{name_, Fl::event_x(), Fl::event_y()});
        return Fl::event_key() == key_;
    }

private:
    std::string name_;
    int key_;
    std::vector<Offer>* log_;
};
typedef KeyTaker<Plain> KeyChild;
typedef KeyTaker<Fl_Window> KeyWindow;

enum Flag { kNone = 0, kInactive = 1, kHidden = 2, kOutput = 4 };

struct ChildSpec {
    const char* name;
    int x, y, w, h;
    int key;
    int flags;
};

std::string names(const std::vector<Offer>& log)
{
    std::string out;
    for (const Offer& o : log)
        out += (out.empty() ? "" : " ") + o.name;
    return out;
}

TEST(NavGroupTest, ShortcutRouting)
{
    // two children with key 'a' at the left (A) and right (B) of a 200 x 100 group
    struct Case {
        std::vector<ChildSpec> children;
        int px, py; // pointer
        int key;
        int want_result;
        const char* want_offers; // in order; the last one took it when the result is 1
    };
    const int a = 'a';
    const Case cases[] = {
        // the one under the pointer wins, though added first
        {{{"A", 0, 0, 100, 100, a, kNone}, {"B", 100, 0, 100, 100, a, kNone}}, 50, 50, a, 1, "A"},
        {{{"A", 0, 0, 100, 100, a, kNone}, {"B", 100, 0, 100, 100, a, kNone}}, 150, 50, a, 1, "B"},
        // none under the pointer: the one added last wins
        {{{"A", 0, 0, 100, 40, a, kNone}, {"B", 100, 0, 100, 40, a, kNone}}, 50, 80, a, 1, "B"},
        // inactive, hidden and output children are skipped, under the pointer or not
        {{{"A", 0, 0, 100, 100, a, kNone}, {"B", 100, 0, 100, 100, a, kInactive}}, 150, 50, a, 1, "A"},
        {{{"A", 0, 0, 100, 100, a, kNone}, {"B", 100, 0, 100, 100, a, kHidden}}, 150, 50, a, 1, "A"},
        {{{"A", 0, 0, 100, 100, a, kNone}, {"B", 100, 0, 100, 100, a, kOutput}}, 150, 50, a, 1, "A"},
        {{{"A", 0, 0, 100, 100, a, kInactive | kOutput}, {"B", 100, 0, 100, 100, a, kHidden}},
         50,
         50,
         a,
         0,
         ""},
        // nobody takes the key: inside children last to first, then outside ones last to first
        {{{"A", 0, 0, 50, 50, 'x', kNone},
          {"B", 50, 0, 50, 50, 'x', kNone},
          {"C", 0, 0, 100, 100, 'x', kNone},
          {"D", 150, 0, 50, 50, 'x', kNone}},
         20,
         20,
         a,
         0,
         "C A D B"},
        // a child under the pointer that does not take it, then one outside that does
        {{{"A", 0, 0, 100, 100, 'x', kNone}, {"B", 100, 0, 100, 100, a, kNone}}, 50, 50, a, 1, "A B"},
    };
    for (std::size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        std::vector<Offer> log;
        NavGroup group(0, 0, 200, 100);
        for (const ChildSpec& s : c.children) {
            auto* child = new KeyChild(s.x, s.y, s.w, s.h, s.name, s.key, &log);
            if (s.flags & kInactive)
                child->deactivate();
            if (s.flags & kHidden)
                child->hide();
            if (s.flags & kOutput)
                child->set_output();
        }
        group.end();
        EventDriver::set_position(nullptr, c.px, c.py);
        EventDriver::set_key(c.key, std::string(1, char(c.key)), 0);
        EXPECT_EQ(group.handle(FL_SHORTCUT), c.want_result) << "case " << i;
        EXPECT_EQ(names(log), c.want_offers) << "case " << i;
    }
}

TEST(NavGroupTest, WindowChildSeesItsOwnCoordinates)
{
    std::vector<Offer> log;
    NavGroup group(0, 0, 300, 200);
    new KeyChild(0, 0, 50, 50, "plain", 'x', &log);
    new KeyWindow(100, 50, 100, 100, "window", 'a', &log);
    group.end();
    EventDriver::set_position(nullptr, 130, 70);
    EventDriver::set_key('a', "a", 0);
    EXPECT_EQ(group.handle(FL_SHORTCUT), 1);
    ASSERT_EQ(names(log), "window");
    EXPECT_EQ(log[0].x, 30);
    EXPECT_EQ(log[0].y, 20);
    // restored for whoever handles the event next
    EXPECT_EQ(Fl::event_x(), 130);
    EXPECT_EQ(Fl::event_y(), 70);

    // a window child that does not take it is followed by the others, which see group coordinates
    log.clear();
    EventDriver::set_key('x', "x", 0);
    EventDriver::set_position(nullptr, 10, 10);
    EXPECT_EQ(group.handle(FL_SHORTCUT), 1);
    EXPECT_EQ(names(log), "plain");
    log.clear();
    EventDriver::set_position(nullptr, 130, 70);
    EXPECT_EQ(group.handle(FL_SHORTCUT), 1);
    ASSERT_EQ(names(log), "window plain");
    EXPECT_EQ(log[1].x, 130);
}

// Takes the keyboard focus when offered and nothing else.
class Focusable : public Plain {
public:
    Focusable(int x, int y, int w, int h) : Plain(x, y, w, h) {}
    int handle(int event) override { return event == FL_FOCUS || event == FL_UNFOCUS; }
};

TEST(NavGroupTest, UnhandledEnterLeavesTheFocus)
{
    for (int key : {FL_Enter, FL_KP_Enter}) {
        // the standard group moves the focus down, which is what the dialog must not get
        Fl_Group plain(0, 0, 200, 100);
        auto* p1 = new Focusable(0, 0, 200, 50);
        new Focusable(0, 50, 200, 50);
        plain.end();
        Fl::focus(p1);
        EventDriver::set_position(nullptr, 50, 20);
        EventDriver::set_key(key, "\r", 0);
        EXPECT_NE(plain.handle(FL_SHORTCUT), 0) << key;
        EXPECT_NE(Fl::focus(), p1) << key;

        NavGroup group(0, 0, 200, 100);
        auto* first = new Focusable(0, 0, 200, 50);
        new Focusable(0, 50, 200, 50);
        group.end();
        Fl::focus(first);
        EXPECT_EQ(group.handle(FL_SHORTCUT), 0) << key;
        EXPECT_EQ(Fl::focus(), first) << key;
        Fl::focus(nullptr);
    }
}

// A child whose shortcut deletes the group that holds it, as an action replacing a dialog does.
class Deleter : public Plain {
public:
    Deleter(int x, int y, int w, int h, Fl_Group** victim) : Plain(x, y, w, h), victim_(victim) {}
    int handle(int event) override
    {
        if (event != FL_SHORTCUT)
            return 0;
        // this widget goes with the group: keep what is needed first
        const int r = result;
        Fl_Group** victim = victim_;
        delete *victim;
        *victim = nullptr;
        return r;
    }
    int result = 0;

private:
    Fl_Group** victim_;
};

TEST(NavGroupTest, GroupDeletedByAChildEndsTheRouting)
{
    // under AddressSanitizer, a touch of the freed group or its children fails the test
    for (int result : {0, 1}) {
        Fl_Group* group = new NavGroup(0, 0, 200, 100);
        new Focusable(150, 0, 50, 50);
        auto* deleter = new Deleter(0, 0, 100, 100, &group);
        deleter->result = result;
        group->end();
        EventDriver::set_position(nullptr, 50, 50);
        EventDriver::set_key('a', "a", 0);
        EXPECT_EQ(group->handle(FL_SHORTCUT), result);
        EXPECT_EQ(group, nullptr);
    }
}

} // namespace
