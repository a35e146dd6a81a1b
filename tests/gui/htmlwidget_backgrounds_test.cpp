// Backgrounds of the dialog widget without a display: which values make an object (url() with
// blanks and quotes, gradients of two stops or more), the natural size, and when the colour must
// be painted under the picture (an opaque JPEG repeated or not, a GIF with a transparent colour).
#include "gui/htmlwidget_backgrounds.h"

#include "image_pages.h"
#include "test_dialog.h"

#include "gui/images/animated_gif_image.h"
#include "gui/images/jpeg_image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qorgui::HtmlWidget;

TEST(HtmlWidgetBackgrounds, ValuesThatMakeAnObject)
{
    qortest::TempDir dir;
    dir.write("red.ppm", qortest::ppm(40, 10, 0xFF0000));
    qortest::TestDialog dialog(0, 0, 240, 320);
    dialog.base_dir = dir.path();
    struct Case {
        const char* value;
        int w; // natural width; -1 no object, 0 a gradient
    };
    const Case cases[] = {
        {"url(red.ppm)", 40},
        {"url(  'red.ppm' )", 40},
        {"url( \"red.ppm\")", 40},
        {"url('red.ppm\")", -1},
        {"url(missing.ppm)", -1},
        {"url()", -1},
        {"linear-gradient(red, blue)", 0},
        {"linear-gradient(red)", -1},
        {"linear-gradient()", -1},
        {"radial-gradient(red, blue)", -1},
        {"red", -1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const boost::shared_ptr<HtmlWidget::BGImage> bg = dialog.create_bg_image(cases[i].value);
        ASSERT_EQ(bool(bg), cases[i].w >= 0) << "case " << i;
        if (!bg)
            continue;
        EXPECT_EQ(bg->image_width(), cases[i].w) << "case " << i;
        EXPECT_EQ(bg->image_height(), cases[i].w ? 10 : 0) << "case " << i;
        EXPECT_EQ(bg->repeat, 3) << "case " << i; // repeated until the style says otherwise
    }
}

TEST(HtmlWidgetBackgrounds, NeedsFill)
{
    const qortest::ProcessResult jpeg = qortest::runCommand("/usr/bin/convert -size 8x8 xc:red jpg:-");
    ASSERT_FALSE(jpeg.out.empty());
    auto opaque = boost::shared_ptr<Fl_Image>(new qorgui::JPEG_Image(
        reinterpret_cast<const unsigned char*>(jpeg.out.data()), int(jpeg.out.size())));
    ASSERT_EQ(opaque->w(), 8);
    // one frame whose colour 1 is transparent
    std::vector<qortest::GifColour> map = {{255, 0, 0}, {0, 0, 255}};
    qortest::GifPicture frame;
    frame.width = frame.height = 2;
    frame.pixels = {0, 1, 1, 0};
    frame.extensions = qortest::graphicControl(1, 0, 1);
    const std::string gif = qortest::gifFile(2, 2, map, {frame}, 0, std::string());
    auto alpha = boost::shared_ptr<Fl_Image>(
        new qorgui::Animated_GIF_Image(reinterpret_cast<const unsigned char*>(gif.data()), int(gif.size())));
    ASSERT_EQ(alpha->w(), 2);
    struct Case {
        boost::shared_ptr<Fl_Image> picture;
        int repeat;
        bool want;
    };
    const Case cases[] = {
        {opaque, 3, false}, {opaque, 0, true}, {opaque, 1, true},
        {opaque, 2, true},  {alpha, 3, true},  {alpha, 0, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        HtmlWidget::HtmlBGImage bg(cases[i].picture);
        bg.repeat = cases[i].repeat;
        EXPECT_EQ(bg.needs_fill(), cases[i].want) << "case " << i;
    }
    // a gradient covers its box
    HtmlWidget::HtmlBGImage gradient(*qorhtml::parse_linear_gradient("linear-gradient(red, blue)"));
    gradient.repeat = 0;
    EXPECT_FALSE(gradient.needs_fill());
}

} // namespace
