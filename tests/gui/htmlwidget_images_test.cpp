// The dialog widget's pictures without a display: one decode per reference and load, shared by
// the elements; a file changed between loads; the log line of a source that cannot be shown; the
// group an image widget joins; the natural size; the frame timer armed by an animation only and
// removed with its element.
#include "image_pages.h"
#include "test_dialog.h"

#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_PNG_Image.H>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace {

using qorgui::HtmlWidget;
using qortest::image_widgets;
using qortest::TestDialog;
using Picture = HtmlWidget::AnimatedImage;

std::string page(const std::string& body)
{
    return "<html><body>" + body + "</body></html>";
}

std::string img(const std::string& src)
{
    return "<img src=\"" + src + "\" alt=\"x\">";
}

TEST(HtmlWidgetImages, OnePictureForEachReferenceOfALoad)
{
    qortest::TempDir dir;
    dir.write("red.ppm", qortest::ppm(10, 6, 0xFF0000));
    dir.write("fake.gif", "GIF88a" + qortest::ppm(2, 2, 0));
    ASSERT_EQ(symlink("red.ppm", (dir.path() + "/link.ppm").c_str()), 0);
    dir.write("png.jpg",
              qortest::readFile(qortest::sourcePath("tests/data/dialogs/icons/warning-32x32.png")));
    const std::string url = qortest::ppm_url(4, 4, 0x00FF00);
    qortest::LogCapture log(dir.path() + "/log"); // the pictures that cannot be shown
    struct Case {
        std::string body;
        size_t widgets;  // image widgets made
        size_t pictures; // distinct pictures among them
        int w, h;        // natural size of the first
    };
    const Case cases[] = {
        {img("red.ppm") + img("red.ppm"), 2, 1, 10, 6},
        // the key is the resolved name: spellings that resolve alike are one reference...
        {img("red.ppm") + img("./red.ppm") + img("sub/../red.ppm"), 3, 1, 10, 6},
        // ...another name of the same file is another
        {img("red.ppm") + img("link.ppm"), 2, 2, 10, 6},
        {img(url) + img(url) + img(url), 3, 1, 4, 4},
        {img(url) + img("red.ppm"), 2, 2, 4, 4},
        // GIF88a is no GIF: no picture, the alt text stands in
        {img("fake.gif") + img("fake.gif"), 0, 0, 0, 0},
        // typed by content: a PNG named .jpg
        {img("png.jpg"), 1, 1, 32, 32},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TestDialog dialog(0, 0, 240, 320);
        dialog.load_html(page(c.body), dir.path(), false);
        const auto widgets = image_widgets(dialog);
        ASSERT_EQ(widgets.size(), c.widgets) << "case " << i;
        std::set<Fl_Image*> pictures;
        for (Picture* w : widgets)
            pictures.insert(w->image.get());
        EXPECT_EQ(pictures.size(), c.pictures) << "case " << i;
        // the cache is emptied at the end of the load: the elements alone hold the pictures
        EXPECT_TRUE(dialog.image_cache.empty()) << "case " << i;
        if (!widgets.empty()) {
            const long sharing = std::count_if(widgets.begin(), widgets.end(),
                                               [&](Picture* w) { return w->image == widgets[0]->image; });
            EXPECT_EQ(widgets[0]->image.use_count(), sharing) << "case " << i;
            EXPECT_EQ(widgets[0]->image->w(), c.w) << "case " << i;
            EXPECT_EQ(widgets[0]->image->h(), c.h) << "case " << i;
        }
    }
    // the PNG went to the toolkit's decoder
    TestDialog dialog(0, 0, 240, 320);
    // load_image takes the name as it is: a redundant "./" is a second key and a second decode
    const auto a = dialog.load_image(dir.path() + "/red.ppm");
    const auto b = dialog.load_image(dir.path() + "/./red.ppm");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(dialog.image_cache.size(), 2u);
    EXPECT_EQ(dialog.load_image(dir.path() + "/./red.ppm"), b);
    dialog.load_html(page(img("png.jpg")), dir.path(), false);
    ASSERT_EQ(image_widgets(dialog).size(), 1u);
    EXPECT_NE(dynamic_cast<Fl_PNG_Image*>(image_widgets(dialog)[0]->image.get()), nullptr);
}

TEST(HtmlWidgetImages, AFileChangedAfterALoadIsReadAgain)
{
    qortest::TempDir dir;
    const std::string path = dir.write("pic.ppm", qortest::ppm(10, 6, 0xFF0000));
    TestDialog dialog(0, 0, 240, 320);
    dialog.load_html(page(img("pic.ppm") + img("pic.ppm")), dir.path(), false);
    ASSERT_EQ(image_widgets(dialog).size(), 2u);
    const boost::shared_ptr<Fl_Image> first = image_widgets(dialog)[0]->image;
    EXPECT_EQ(first->w(), 10);

    ASSERT_TRUE(qortest::writeFile(path, qortest::ppm(20, 5, 0x0000FF)));
    dialog.load_html(page(img("pic.ppm") + img("pic.ppm")), dir.path(), false);
    const auto widgets = image_widgets(dialog);
    ASSERT_EQ(widgets.size(), 2u);
    EXPECT_EQ(widgets[0]->image->w(), 20);
    EXPECT_EQ(widgets[0]->image->h(), 5);
    EXPECT_EQ(widgets[0]->image, widgets[1]->image);
    // a picture held from the earlier load lives on unchanged
    EXPECT_EQ(first.use_count(), 1);
    EXPECT_EQ(first->w(), 10);
}

TEST(HtmlWidgetImages, ASourceThatCannotBeShownIsLoggedAsWrittenBesideTheBase)
{
    qortest::TempDir dir;
    dir.write("red.ppm", qortest::ppm(2, 2, 0xFF0000));
    dir.write("fake.gif", "GIF88a");
    const std::string base = dir.path();
    struct Case {
        std::string src;
        std::string restricted; // string property 2003
        std::string want;       // the path of the log line
    };
    const Case cases[] = {
        {"missing.png", "", base + "/missing.png"},
        {"fake.gif", "", base + "/fake.gif"},
        // refused by the restriction: the source as written, not the refused path
        {"red.ppm", "/nowhere", base + "/red.ppm"},
        // resolved inside the application directory, logged as written
        {"$APPDIR/gone.png", "", base + "/$APPDIR/gone.png"},
        {"data:image/jpg;base64,AAAA", "", base + "/data:image/jpg;base64,AAAA"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        qortest::LogCapture log(dir.path() + "/log" + std::to_string(i));
        TestDialog dialog(0, 0, 240, 320);
        dialog.set_property(2004, std::string("apps"));
        if (!c.restricted.empty())
            dialog.set_property(2003, c.restricted);
        dialog.load_html(page(img(c.src)), base, false);
        EXPECT_TRUE(image_widgets(dialog).empty()) << "case " << i;
        const std::string text = log.text();
        EXPECT_EQ(log.count("image " + c.want + " cannot be loaded\n"), 1) << "case " << i << ": " << text;
        EXPECT_EQ(log.count(" cannot be loaded"), 1) << "case " << i << ": " << text;
        EXPECT_NE(text.find("|htmlwidget:"), std::string::npos) << "case " << i << ": " << text;
        EXPECT_NE(text.find("|GUI:error|"), std::string::npos) << "case " << i << ": " << text;
    }
}

// A scroll area that is a toolkit group, as the screen's scroll areas are.
class GroupArea : public Fl_Group, public qorhtml::HtmlCore::ScrollArea {
public:
    GroupArea() : Fl_Group(0, 0, 10, 10) { Fl_Group::end(); }
    void end() override {}
    void set_geometry(int, int, int, int, float) override {}
    void attach_block(qorhtml::HtmlCore::Block*) override {}
};

class ScrollingDialog : public TestDialog {
public:
    ScrollingDialog() : TestDialog(0, 0, 240, 320) {}
    ~ScrollingDialog() override { release_backend_objects(); }
    ScrollArea* create_scroll_area(Block*, int, const std::string& name) override
    {
        auto* area = new GroupArea;
        area->copy_label(name.c_str());
        return area;
    }
};

TEST(HtmlWidgetImages, AnImageJoinsTheInnermostScrolledBoxAroundIt)
{
    // told apart by their widths
    auto picture = [](int w) { return img(qortest::ppm_url(w, 1, 0xFF0000)); };
    ScrollingDialog dialog;
    dialog.load_html(page("<div style='overflow:scroll' name='outer'>"
                          "<p><div style='overflow:scroll' name='inner'><span>" +
                          picture(1) + "</span></div></p>" + picture(2) + "</div>" + picture(3)),
                     ".", false);
    const auto widgets = image_widgets(dialog);
    ASSERT_EQ(widgets.size(), 3u);
    for (Picture* w : widgets) {
        const char* label = w->parent()->label();
        const std::string parent = w->parent() == &dialog ? "dialog" : label ? label : "?";
        EXPECT_EQ(parent, w->image->w() == 1   ? "inner"
                          : w->image->w() == 2 ? "outer"
                                               : "dialog")
            << "picture " << w->image->w();
    }
    // the document goes children first: every widget leaves its group before the group goes
    dialog.load_html(page(""), ".", false);
    EXPECT_EQ(dialog.children(), 0);
}

// The engine's image object of the first image element of a subtree.
const qorhtml::HtmlCore::Image* first_image(const qorhtml::HtmlCore::Block& block)
{
    if (block.objects().image)
        return block.objects().image.get();
    for (const auto& child : block.children)
        if (const auto* image = first_image(*child))
            return image;
    return nullptr;
}

TEST(HtmlWidgetImages, NaturalSizeAndTheLaidOutSize)
{
    struct Case {
        const char* style;
        float zoom;
        int w, h; // of the widget
    };
    const Case cases[] = {
        {"", 1.0f, 101, 10},
        {"", 1.5f, 152, 15},       // 151.5 rounds up
        {"", 0.5f, 51, 5},         // 50.5 rounds up
        {"width:0px", 1.0f, 0, 0}, // the height follows the width
        {"width:40px; height:7px", 1.0f, 40, 7},
        {"width:100000px; height:100000px", 1.0f, 100000, 100000},
    };
    const std::string src = qortest::ppm_url(101, 10, 0xFF0000);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TestDialog dialog(0, 0, 240, 320);
        dialog.zoom = c.zoom;
        dialog.load_html(page("<img src=\"" + src + "\" style=\"" + c.style + "\">"), ".", false);
        ASSERT_EQ(image_widgets(dialog).size(), 1u) << "case " << i;
        const Picture* w = image_widgets(dialog)[0];
        EXPECT_EQ(w->w(), c.w) << "case " << i;
        EXPECT_EQ(w->h(), c.h) << "case " << i;
        const auto* image = first_image(dialog.root);
        ASSERT_TRUE(image) << "case " << i;
        EXPECT_EQ(image->width(), 101) << "case " << i;
        EXPECT_EQ(image->height(), 10) << "case " << i;
    }
}

TEST(HtmlWidgetImages, OnlyAnAnimationArmsTheFrameTimerAndItGoesWithItsElement)
{
    const std::string animated = qortest::gif_url(qortest::frames_gif({0xFF0000, 0x00FF00, 0x0000FF}, 25, 0));
    struct Case {
        std::string src;
        bool armed;
    };
    const Case cases[] = {
        {animated, true},
        {qortest::gif_url(qortest::frames_gif({0xFF0000}, 25, 0)), false}, // a single frame
        {qortest::ppm_url(4, 4, 0xFF0000), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        TestDialog dialog(0, 0, 240, 320);
        dialog.load_html(page(img(cases[i].src)), ".", false);
        ASSERT_EQ(image_widgets(dialog).size(), 1u) << "case " << i;
        Picture* w = image_widgets(dialog)[0];
        EXPECT_EQ(qorgui::has_timeout(Picture::frame_timer, w), cases[i].armed) << "case " << i;
        EXPECT_EQ(clock.pending(), cases[i].armed ? 1u : 0u) << "case " << i;
        if (cases[i].armed) {
            // the first period is frame 0's delay
            EXPECT_EQ(clock.next_due_ms(), 250) << "case " << i;
            clock.advance(250);
            EXPECT_EQ(w->frame, 1) << "case " << i;
        }
    }

    // Whatever removes the element, its pending timer goes with it (the clock would otherwise
    // call a deleted widget).
    enum Removal { Reload, ClearInputs, DeleteDialog, DeleteRegion };
    for (Removal removal : {Reload, ClearInputs, DeleteDialog, DeleteRegion}) {
        qorgui::ManualClock clock;
        auto region = std::make_unique<Fl_Group>(0, 0, 240, 320);
        region->end();
        auto* dialog = new TestDialog(0, 0, 240, 320);
        region->add(dialog);
        dialog->load_html(page(img(animated) + img(animated)), ".", false);
        const auto widgets = image_widgets(*dialog);
        ASSERT_EQ(widgets.size(), 2u);
        clock.advance(250);
        EXPECT_EQ(clock.pending(), 2u) << "removal " << removal;
        switch (removal) {
        case Reload:
            dialog->load_html(page("<p>x</p>"), ".", false);
            break;
        case ClearInputs:
            dialog->clear_inputs();
            break;
        case DeleteDialog:
            delete dialog;
            break;
        case DeleteRegion:
            region.reset();
            break;
        }
        for (Picture* w : widgets)
            EXPECT_FALSE(qorgui::has_timeout(Picture::frame_timer, w)) << "removal " << removal;
        EXPECT_EQ(clock.pending(), 0u) << "removal " << removal;
        clock.advance(10000);
    }
}

} // namespace
