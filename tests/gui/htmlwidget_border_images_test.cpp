// Border images of the dialog widget without a display: the pieces cut for a slice, slices cut
// back to the picture, one object for equal values, the restricted directory (a data URL always
// passes), a one-bit picture turned into RGB before any window is shown, and a zero slice.
#include "gui/htmlwidget_border_images.h"

#include "image_pages.h"
#include "test_dialog.h"

#include "common/css/css.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <FL/Fl_Image.H>

#include <gtest/gtest.h>

#include <string>

namespace {

using qorgui::HtmlWidget;
using Border = HtmlWidget::HtmlBorderImage;

// The declaration table of one box with the border-image values of state 0.
struct Values {
    explicit Values(const char* source, const char* slice, const char* repeat = nullptr)
    {
        table[0][qorhtml::CSS::BORDER_IMAGE_SOURCE] = source;
        table[0][qorhtml::CSS::BORDER_IMAGE_SLICE] = slice;
        table[0][qorhtml::CSS::BORDER_IMAGE_REPEAT] = repeat;
    }
    qorhtml::CSS::DeclarationTable table = {};
};

boost::shared_ptr<Border> make(HtmlWidget& dialog, Values v)
{
    return boost::dynamic_pointer_cast<Border>(dialog.create_border_image(nullptr, v.table, 0));
}

// The pieces' sizes in row order, "-" for a piece not cut.
std::string sizes(const Border& b)
{
    std::string out;
    for (const auto& piece : b.pieces)
        out +=
            (piece ? std::to_string(piece->w()) + "x" + std::to_string(piece->h()) : std::string("-")) + " ";
    return out;
}

TEST(HtmlWidgetBorderImages, PiecesOfASlice)
{
    qortest::TempDir dir;
    dir.write("square.ppm", qortest::ppm(30, 30, 0xFF0000));
    dir.write("wide.ppm", qortest::ppm(30, 20, 0xFF0000));
    qortest::TestDialog dialog(0, 0, 240, 320);
    dialog.base_dir = dir.path();
    struct Case {
        const char* source;
        const char* slice;
        const char* want;
    };
    const Case cases[] = {
        {"url(square.ppm)", "10", "10x10 10x10 10x10 10x10 10x10 10x10 10x10 10x10 10x10 "},
        // L + R is not below 30: only the corners
        {"url(square.ppm)", "15", "15x15 - 15x15 - - - 15x15 - 15x15 "},
        // cut back to 20 at top and bottom, 30 at the sides: corners only
        {"url(wide.ppm)", "40", "30x20 - 30x20 - - - 30x20 - 30x20 "},
        {"url(square.ppm)", "10% 5 20", "5x3 20x3 5x3 5x7 20x7 5x7 5x20 20x20 5x20 "},
        // a zero slice cuts nothing of no size: only the centre
        {"url(square.ppm)", "0", "- - - - 30x30 - - - - "},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const boost::shared_ptr<Border> b = make(dialog, Values(cases[i].source, cases[i].slice));
        ASSERT_TRUE(b) << "case " << i;
        EXPECT_EQ(sizes(*b), cases[i].want) << "case " << i;
    }
    // what gives nothing
    const Values none[] = {Values(nullptr, "10"),           Values("url(square.ppm)", nullptr),
                           Values("url(square.ppm)", ""),   Values("url(square.ppm)", "  "),
                           Values("square.ppm", "10"),      Values("url('square.ppm\")", "10"),
                           Values("url(missing.ppm)", "10")};
    for (std::size_t i = 0; i < std::size(none); ++i)
        EXPECT_FALSE(make(dialog, none[i])) << "case " << i;
}

TEST(HtmlWidgetBorderImages, EqualValuesShareOneObject)
{
    qortest::TestDialog dialog(0, 0, 240, 320);
    const std::string url = "url(" + qortest::ppm_url(30, 30, 0x00FF00) + ")";
    const std::string style = "border: 3px solid; border-image-source: " + url + "; border-image-slice: 10";
    dialog.load_html(qortest::page("<div style=\"" + style + "\">a</div><p style=\"" + style + "\">b</p>"),
                     ".", false);
    std::vector<HtmlWidget::Block*> boxes;
    std::vector<HtmlWidget::Block*> stack{&dialog.root};
    while (!stack.empty()) {
        HtmlWidget::Block* b = stack.back();
        stack.pop_back();
        if (b->objects().border_image[0])
            boxes.push_back(b);
        for (auto& child : b->children)
            stack.push_back(child.get());
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->objects().border_image[0], boxes[1]->objects().border_image[0]);
    auto* shared = dynamic_cast<Border*>(boxes[0]->objects().border_image[0].get());
    ASSERT_TRUE(shared);
    // made for one of them: the first box's border widths serve both
    EXPECT_TRUE(shared->box == boxes[0] || shared->box == boxes[1]);
    // the cache spans one load only
    EXPECT_TRUE(dialog.border_image_cache.empty());
}

TEST(HtmlWidgetBorderImages, RestrictedDirectory)
{
    qortest::TempDir dir;
    dir.write("in/frame.ppm", qortest::ppm(30, 30, 0xFF0000));
    dir.write("in-other/frame.ppm", qortest::ppm(30, 30, 0xFF0000));
    qortest::TestDialog dialog(0, 0, 240, 320);
    dialog.base_dir = dir.path() + "/in";
    dialog.set_property(2003, dir.path() + "/in");
    qortest::LogCapture log(dir.path() + "/log");
    EXPECT_TRUE(make(dialog, Values("url(frame.ppm)", "10")));
    // outside by a prefix that is no whole path component
    EXPECT_FALSE(make(dialog, Values("url(../in-other/frame.ppm)", "10")));
    EXPECT_NE(log.text().find("No permission to load image " + dir.path() + "/in-other/frame.ppm"),
              std::string::npos)
        << log.text();
    EXPECT_TRUE(make(dialog, Values(("url(" + qortest::ppm_url(30, 30, 0xFF) + ")").c_str(), "10")));
}

TEST(HtmlWidgetBorderImages, OneBitPictureBeforeAnyWindow)
{
    // a 3 x 3 bitmap with ink on the diagonal, cut into nine single pixels
    const std::string pbm = "P1\n3 3\n1 0 0\n0 1 0\n0 0 1\n";
    const std::string url = "url(" + qortest::dataURL("image/x-portable-bitmap", pbm) + ")";
    qortest::TestDialog dialog(0, 0, 240, 320);
    const boost::shared_ptr<Border> b = make(dialog, Values(url.c_str(), "1"));
    ASSERT_TRUE(b);
    for (std::size_t i = 0; i < b->pieces.size(); ++i) {
        ASSERT_TRUE(b->pieces[i]) << "piece " << i;
        ASSERT_EQ(b->pieces[i]->d(), 3) << "piece " << i;
        const unsigned char* p = reinterpret_cast<const unsigned char*>(b->pieces[i]->data()[0]);
        const bool ink = i % 4 == 0; // pieces 0, 4, 8 lie on the diagonal
        EXPECT_EQ(p[0], ink ? 0 : 255) << "piece " << i;
        EXPECT_EQ(p[2], ink ? 0 : 255) << "piece " << i;
    }
}

} // namespace
