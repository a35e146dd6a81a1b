// The owner rule of back-end objects: a back end releases its inputs, videos, audios and scroll areas
// through the engine in its own destructor, and the engine's destructor never deletes one.
#include "engine_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using qorhtml::HtmlCore;
using qorhtml::StubBackend;

// A toolkit widget: owned by the group it was added to.
class Widget {
public:
    Widget() { ++live; }
    virtual ~Widget() { --live; }
    static int live;
};
int Widget::live = 0;

// A toolkit group, which deletes the widgets still in it when it goes.
class Group {
public:
    ~Group()
    {
        for (Widget* w : children)
            delete w;
    }
    void add(Widget* w) { children.push_back(w); }
    // Takes a widget out and deletes it.
    void remove(Widget* w)
    {
        auto it = std::find(children.begin(), children.end(), w);
        ASSERT_NE(it, children.end()) << "a widget removed twice or never added";
        children.erase(it);
        delete w;
    }

    std::vector<Widget*> children;
};

class GroupInput : public Widget, public HtmlCore::Input {
public:
    void set_geometry(int, int, int, int, float) override {}
    int preferred_width() const override { return 100; }
    int preferred_height() const override { return 20; }
    int baseline() const override { return 15; }
    void add_option(const std::string&, const std::string&, const std::string&) override {}
    void draw() override {}
};

class GroupScrollArea : public Widget, public HtmlCore::ScrollArea {
public:
    void end() override {}
    void set_geometry(int, int, int, int, float) override {}
    void attach_block(HtmlCore::Block*) override {}
};

class GroupVideo : public Widget, public HtmlCore::Video {
public:
    void set_geometry(int, int, int, int, float) override {}
    void start() override {}
};

class GroupAudio : public Widget, public HtmlCore::Audio {};

// A screen-like back end: the group is a base before the engine, so (as with a widget group that is
// also an engine) it is destroyed after the engine and deletes what is left in it.
class GroupBackend : public Group, public StubBackend {
public:
    explicit GroupBackend(bool releases) : StubBackend(100, 50), releases_(releases)
    {
        offer_video = true;
        offer_audio = true;
        clears_on_destruction = false;
    }
    ~GroupBackend() override
    {
        if (releases_)
            release_backend_objects();
    }

    Input* create_input(Block*, int, const InheritedStyle&, const Attributes&, DeclarationTable) override
    {
        return added(new GroupInput);
    }
    void delete_input(Input* input) override { removed(static_cast<GroupInput*>(input)); }
    ScrollArea* create_scroll_area(Block*, int, const std::string&) override
    {
        return added(new GroupScrollArea);
    }
    void delete_scroll_area(ScrollArea* area) override { removed(static_cast<GroupScrollArea*>(area)); }
    Video* create_video(const std::string&, const Attributes&) override { return added(new GroupVideo); }
    void delete_video(Video* video) override { removed(static_cast<GroupVideo*>(video)); }
    Audio* create_audio(const std::string&, const Attributes&) override { return added(new GroupAudio); }
    void delete_audio(Audio* audio) override { removed(static_cast<GroupAudio*>(audio)); }

    // Objects handed back through the delete operations, by every GroupBackend.
    static int deletes;

private:
    template <typename T> T* added(T* w)
    {
        add(w);
        return w;
    }
    void removed(Widget* w)
    {
        ++deletes;
        remove(w);
    }

    bool releases_;
};

int GroupBackend::deletes = 0;

const char* const kPage = "<input type=pin name=p><div style='overflow:scroll'><video src=a.mp4></video>"
                          "<audio src=b.wav></audio></div><select name=s><option>a</option></select>";

TEST(BackendOwnership, ABackEndReleasesItsObjectsThroughTheEngine)
{
    GroupBackend::deletes = 0;
    {
        GroupBackend engine(true);
        engine.load(kPage, ".", true);
        ASSERT_EQ(5, Widget::live); // input, scroll area, video, audio, select
        ASSERT_EQ(5u, engine.children.size());
        // a new document returns the old one's objects through the back end
        engine.load(kPage, ".", true);
        EXPECT_EQ(5, GroupBackend::deletes);
        EXPECT_EQ(5, Widget::live);
    }
    // the back end's destructor returned the last five through the engine before its group went
    // (ASan reports a second delete of any of them)
    EXPECT_EQ(10, GroupBackend::deletes);
    EXPECT_EQ(0, Widget::live);
}

TEST(BackendOwnership, TheEngineNeverDeletesWhatItsBackEndLeft)
{
#ifndef NDEBUG
    // a back end that breaks the rule fails loudly in a debug build
    EXPECT_DEATH(
        {
            GroupBackend engine(false);
            engine.load(kPage, ".", true);
        },
        "release_backend_objects");
#else
    {
        GroupBackend engine(false);
        engine.load(kPage, ".", true);
    }
    // the group alone deleted its widgets, once each
    EXPECT_EQ(0, Widget::live);
#endif
}

} // namespace
