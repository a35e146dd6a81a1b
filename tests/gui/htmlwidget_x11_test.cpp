// The dialog widget drawing on an X display (label x11): colour rules by pixel probes, the scroll
// indicators, child-only redraws, the first-draw hook, rounded masks, coordinates beyond the
// toolkit's range, the font-size limit, the deferred scroll to the autofocus element, a drag handed
// from a button to the dialog through the toolkit's routing, and dialogshot's pictures of the sample
// dialogs and of a long page after played events against their goldens, and of a page without a body.
#include "dialog_screen.h"

#include "common/image/png_io.h"
#include "gui/widgets/event_driver.h"
#include "gui/widgets/manual_clock.h"
#include "gui/widgets/timer.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using qorgui::HtmlWidget;
using qortest::expect_pixel;
using qortest::page;
using qortest::Picture;
using qortest::Screen;
using qortest::TestDialog;

constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t map_rgb(Fl_Color index)
{
    return Fl::get_color(index) >> 8;
}

TEST(HtmlWidgetDraw, RootBackground)
{
    struct Case {
        const char* style;
        uint32_t want;
    };
    const Case cases[] = {
        {"", kWhite}, // none: white
        {"body { background-color: transparent }", kWhite},
        {"body { background-color: #000000 }", 0x000000},
        {"body { background-color: #336699 }", 0x336699},
        // a black with another alpha names a colour-map entry
        {"body { background-color: #00000080 }", map_rgb(128)},
        {"body { background-color: #00000038 }", map_rgb(56)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Screen screen;
        screen.show(page(cases[i].style, ""));
        const Picture p = qortest::read_window(screen.window);
        for (int y : {2, 160, 317})
            EXPECT_TRUE(expect_pixel(p, 120, y, cases[i].want)) << "case " << i;
    }
}

TEST(HtmlWidgetDraw, ColourRules)
{
    HtmlWidget backend(0, 0, 10, 10);
    qortest::DrawWindow window(120, 40, [&](qortest::DrawWindow&) {
        backend.push_clip(0, 0, 120, 40);
        backend.fill_rect(0, 0, 120, 40, 0xFFFFFFFF);
        backend.set_color(0x00000080);
        backend.fill_rect(0, 0, 20, 20);
        backend.fill_rect(20, 0, 20, 20, 0x00000080);
        backend.fill_rect(40, 0, 20, 20, 0x000000FF);
        backend.set_color(0x33669900); // the alpha byte is ignored
        backend.fill_rect(60, 0, 20, 20);
        backend.fill_rect(80, 0, 20, 20, 0x33669901);
        backend.set_color(0xFF0000FF);
        backend.draw_line(0, 30, 119, 30);
        backend.pop_clip();
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const Picture p = qortest::read_window(window);
    EXPECT_TRUE(expect_pixel(p, 10, 10, 0x000000)) << "set_color: every black is black";
    EXPECT_TRUE(expect_pixel(p, 30, 10, map_rgb(128))) << "fill_rect with 0x00000080: colour-map entry 128";
    EXPECT_TRUE(expect_pixel(p, 50, 10, 0x000000));
    EXPECT_TRUE(expect_pixel(p, 70, 10, 0x336699));
    EXPECT_TRUE(expect_pixel(p, 90, 10, 0x336699));
    EXPECT_TRUE(expect_pixel(p, 110, 10, kWhite));
    EXPECT_TRUE(expect_pixel(p, 60, 30, 0xFF0000));
}

// Coordinates beyond the toolkit's 16-bit range must not wrap around into view.
TEST(HtmlWidgetDraw, FarCoordinatesStayOutOfView)
{
    HtmlWidget backend(0, 0, 10, 10);
    qortest::DrawWindow window(120, 40, [&](qortest::DrawWindow&) {
        backend.push_clip(0, 0, 120, 40);
        backend.fill_rect(0, 0, 120, 40, 0xFFFFFFFF);
        backend.set_color(0x000000FF);
        backend.draw_line(0, 65546, 119, 65546);
        backend.draw_line(65546, 0, 65546, 39);
        backend.draw_line(-65526, 20, 65536 + 30, 20); // along an axis: cut to the clip
        backend.fill_rect(0, 65536 + 2, 120, 5);
        backend.draw_text("WWWW", 65536 + 2, 14);
        backend.pop_clip();
    });
    ASSERT_TRUE(qortest::show_and_wait(window));
    const Picture p = qortest::read_window(window);
    EXPECT_TRUE(expect_pixel(p, 60, 10, kWhite)) << "line at y + 65536";
    EXPECT_TRUE(expect_pixel(p, 10, 30, kWhite)) << "line at x + 65536";
    EXPECT_TRUE(expect_pixel(p, 60, 4, kWhite)) << "rectangle at y + 65536";
    EXPECT_TRUE(expect_pixel(p, 3, 10, kWhite)) << "text at x + 65536";
    EXPECT_TRUE(expect_pixel(p, 0, 20, 0x000000));
    EXPECT_TRUE(expect_pixel(p, 119, 20, 0x000000));
}

constexpr const char* kTall = "<div style='height:640px'>x</div>";

TEST(HtmlWidgetDraw, VerticalIndicatorOfATallDocument)
{
    qorgui::ManualClock clock;
    Screen screen;
    screen.dialog->set_property(10, static_cast<int>(0xFF0000FFu));
    screen.show(page("", kTall));
    const Picture p = qortest::read_window(screen.window);
    // at x + w - 8, 4 wide, 156 high
    for (int x = 232; x < 236; ++x)
        for (int y : {0, 77, 155})
            EXPECT_TRUE(expect_pixel(p, x, y, 0xFF0000)) << x << "," << y;
    EXPECT_TRUE(expect_pixel(p, 231, 10, kWhite));
    EXPECT_TRUE(expect_pixel(p, 236, 10, kWhite));
    EXPECT_TRUE(expect_pixel(p, 233, 156, kWhite));
    // no horizontal bar: the document is as wide as the widget
    EXPECT_TRUE(expect_pixel(p, 100, 313, kWhite));
}

TEST(HtmlWidgetDraw, IndicatorsAreTranslucentInTheDefaultColourAndFollowTheOffset)
{
    qorgui::ManualClock clock;
    Screen screen;
    screen.show(page("", "<div style='height:640px; width:480px'>x</div>"));
    Picture p = qortest::read_window(screen.window);
    // 96 is black at alpha 0x60 over white: 255 x (1 - 96 / 255) = 159
    EXPECT_TRUE(expect_pixel(p, 233, 100, 0x9F9F9F, 2));
    EXPECT_TRUE(expect_pixel(p, 60, 313, 0x9F9F9F, 2)) << "horizontal bar: the document is wider";
    screen.dialog->scroll_y = 320;
    screen.dialog->scroll_x = 240;
    p = screen.redraw();
    EXPECT_TRUE(expect_pixel(p, 233, 159, kWhite));
    EXPECT_TRUE(expect_pixel(p, 233, 161, 0x9F9F9F, 2)); // 160 .. 311 at offset 320
    EXPECT_TRUE(expect_pixel(p, 119, 313, kWhite));
    EXPECT_TRUE(expect_pixel(p, 121, 313, 0x9F9F9F, 2)); // 120 .. 231 at offset 240
}

TEST(HtmlWidgetDraw, IndicatorDisplayTime)
{
    struct Case {
        int property11; // -2: erased
        bool at_first, after_a_second;
    };
    const Case cases[] = {
        {1000, true, false},
        {0, false, false}, // never
        {-1, true, true},  // no time limit
        {-2, true, true},  // erased: on every drawing
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qorgui::ManualClock clock;
        Screen screen;
        screen.dialog->set_property(10, static_cast<int>(0xFF0000FFu));
        if (cases[i].property11 == -2)
            screen.dialog->int_properties.erase(11);
        else
            screen.dialog->set_property(11, cases[i].property11);
        screen.show(page("", kTall));
        Picture p = qortest::read_window(screen.window);
        EXPECT_TRUE(expect_pixel(p, 233, 50, cases[i].at_first ? 0xFF0000 : kWhite)) << "case " << i;
        clock.advance(1000);
        p = screen.redraw();
        EXPECT_TRUE(expect_pixel(p, 233, 50, cases[i].after_a_second ? 0xFF0000 : kWhite)) << "case " << i;
    }
}

TEST(HtmlWidgetDraw, ChildDamageDrawsTheIndicatorsButNotTheDocument)
{
    qorgui::ManualClock clock;
    Screen screen;
    screen.dialog->set_property(10, static_cast<int>(0xFF0000FFu));
    screen.show(page("", kTall));
    // a document drawing would show the new background and a new bar colour
    screen.dialog->root.background_color[0] = 0x0000FFFF;
    screen.dialog->set_property(10, static_cast<int>(0x00FF00FFu));
    Picture p = screen.update(FL_DAMAGE_CHILD);
    EXPECT_TRUE(expect_pixel(p, 100, 100, kWhite)) << "no document drawn";
    EXPECT_TRUE(expect_pixel(p, 233, 50, 0x00FF00)) << "indicators drawn";
    p = screen.update(FL_DAMAGE_SCROLL);
    EXPECT_TRUE(expect_pixel(p, 100, 100, 0x0000FF)) << "scroll damage draws the document";
}

// A z change re-sorts the children of the document (as a "call" command does): the engine's walk
// must follow the new order, also for an element with enough children to be indexed for clipping.
TEST(HtmlWidgetDraw, ReorderedChildrenAreAllDrawnAfterAZChange)
{
    qorgui::ManualClock clock;
    Screen screen;
    std::string body = "<div name=top class=top></div>";
    for (int i = 1; i < 80; ++i)
        body += "<div></div>";
    screen.show(page("div { height: 8px } .top { background-color: #ff0000 }", body));
    ASSERT_TRUE(expect_pixel(qortest::read_window(screen.window), 10, 4, 0xFF0000));
    TestDialog& d = *screen.dialog;
    HtmlWidget::Block::set_z(d.named_blocks.at("top"), 1);
    d.z_levels.clear();
    d.collect_z(&d.root);
    d.add_children(&d.root, &d);
    ASSERT_EQ(d.named_blocks.at("top"), d.root.children.back().get()) << "the raised element goes last";
    EXPECT_TRUE(expect_pixel(screen.redraw(), 10, 4, 0xFF0000));
}

void count_draws(HtmlWidget*, void* data)
{
    ++*static_cast<int*>(data);
}

TEST(HtmlWidgetDraw, StatisticsHookOncePerWidget)
{
    qorgui::ManualClock clock(1000000, 1700000000000LL);
    Screen screen;
    int calls = 0;
    screen.dialog->stats_hook = count_draws;
    screen.dialog->stats_data = &calls;
    screen.dialog->load_html(page("", "one"), ".", false);
    EXPECT_EQ(calls, 0);
    clock.advance(1500);
    ASSERT_TRUE(qortest::show_and_wait(screen.window));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screen.dialog->stamps.draw.sec, 1700000001);
    EXPECT_EQ(screen.dialog->stamps.draw.nsec, 500000000);
    screen.dialog->load_html(page("", "two"), ".", false);
    screen.redraw();
    screen.redraw();
    EXPECT_EQ(calls, 1) << "not after later loads";
    EXPECT_EQ(screen.dialog->stamps.draw.sec, 1700000001);
}

TEST(HtmlWidgetDraw, RoundedBackgroundKeepsItsCorners)
{
    qorgui::ManualClock clock;
    Screen screen;
    screen.show(page("div { margin: 20px; height: 100px; background-color: #ff0000; border-radius: 30px }",
                     "<div></div>"));
    const Picture p = qortest::read_window(screen.window);
    ASSERT_TRUE(screen.dialog->mask_stack.empty()) << "every mask popped";
    EXPECT_TRUE(expect_pixel(p, 120, 70, 0xFF0000));
    EXPECT_TRUE(expect_pixel(p, 21, 21, kWhite)) << "outside the rounded corner";
    EXPECT_TRUE(expect_pixel(p, 21, 70, 0xFF0000)) << "the straight side";
}

int x_errors = 0;
int count_x_error(Display*, XErrorEvent*)
{
    ++x_errors;
    return 0;
}

// A page's font size must not produce glyphs the display connection cannot carry.
TEST(HtmlWidgetDraw, HugeFontSizeIsDrawnAtTheLimit)
{
    qorgui::ManualClock clock;
    Screen screen;
    fl_open_display();
    XSync(fl_display, False);
    x_errors = 0;
    auto previous = XSetErrorHandler(count_x_error);
    screen.show(page("p { font-size: 8000px; margin: 0 }", "<p>MWQ</p>"));
    qortest::read_window(screen.window);
    XSync(fl_display, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(x_errors, 0);
    HtmlWidget::FontStyle style("dejavu sans", 8000);
    screen.dialog->set_font(style);
    const int huge = screen.dialog->text_width("M");
    style.size = 1024;
    screen.dialog->set_font(style);
    EXPECT_EQ(huge, screen.dialog->text_width("M"));
    EXPECT_GT(huge, 500);
}

TEST(HtmlWidgetDraw, AutofocusElementIsScrolledIntoViewAfterTheFirstDrawing)
{
    qorgui::ManualClock clock;
    Screen screen;
    screen.show(page("", "<div style='height:600px'>x</div><button name=late autofocus>Late</button>"));
    screen.dialog->focus_first_input();
    ASSERT_NE(screen.dialog->pending_scroll, nullptr);
    screen.redraw();
    EXPECT_EQ(screen.dialog->scroll_y, 0) << "not before the loop's next turn";
    clock.advance(0);
    EXPECT_EQ(screen.dialog->pending_scroll, nullptr);
    screen.redraw();
    Fl_Widget* late = screen.dialog->child(0);
    EXPECT_GT(screen.dialog->scroll_y, 0);
    EXPECT_LE(late->y() + late->h(), 320) << "the element stands in the view";
    EXPECT_GE(late->y(), 0);
}

// Without a text or PIN input the first visible input is focused only while no widget inside the
// window holds the focus: a button of the application keeps it.
TEST(HtmlWidgetFocus, FirstVisibleInputOnlyWhenTheWindowHoldsTheFocus)
{
    qorgui::ManualClock clock;
    Screen screen;
    screen.dialog->load_html(page("", "<button name=hidden>H</button><button name=a>A</button>"), ".", false);
    ASSERT_TRUE(qortest::show_and_wait(screen.window));
    screen.dialog->child(0)->hide();
    Fl_Widget* other = new Fl_Box(0, 0, 1, 1);
    screen.window.add(other);
    Fl::focus(other);
    screen.dialog->focus_first_input();
    EXPECT_TRUE(screen.dialog->log->empty());
    Fl::focus(&screen.window);
    screen.dialog->focus_first_input();
    EXPECT_EQ(*screen.dialog->log, qortest::EventLog{"focus a"});
}

// A shown dialog whose callback records its actions, with a button of action "return 1".
struct ButtonScreen {
    explicit ButtonScreen(const std::string& body)
    {
        screen.show(page("", body));
        screen.dialog->callback(qortest::record_action, &recorder);
        button = screen.dialog->adopt(new qortest::TestButton(screen.dialog), 20, 100, 100, 40);
        button->set_action("return 1");
    }
    qorgui::ManualClock clock;
    Screen screen;
    std::shared_ptr<qortest::EventLog> log = screen.dialog->log;
    qortest::ActionRecorder recorder{log};
    qortest::TestButton* button = nullptr;
};

// Through the toolkit's routing: a drag that starts on a button of a tall dialog is handed to the
// dialog, which then scrolls with the pointer from where it was pressed; the button fires nothing.
TEST(HtmlWidgetEvents, ADragFromAButtonScrollsTheDialog)
{
    ButtonScreen b("<div style='height:1000px'>x</div>");
    Screen& screen = b.screen;
    auto* button = b.button;
    auto& log = b.log;
    qorgui::EventDriver driver(&screen.window);
    driver.press(50, 120);
    EXPECT_EQ(Fl::pushed(), button);
    driver.drag(50, 110);
    EXPECT_EQ(Fl::pushed(), button) << "10 pixels keep the press";
    driver.drag(50, 90);
    EXPECT_EQ(Fl::pushed(), screen.dialog) << "30 pixels hand it on";
    EXPECT_EQ(button->RoundedButton::value, 0);
    driver.drag(50, 60);
    EXPECT_EQ(screen.dialog->scroll_y, 60) << "the content follows the pointer from the press";
    driver.release(50, 60);
    EXPECT_TRUE(log->empty());
    EXPECT_FALSE(qorgui::has_timeout(HtmlWidget::kinetic_timer, screen.dialog));
}

// Through the toolkit's routing: space on a focused button fires its action; with Ctrl held it is
// refused (and no other route of the dialog takes it as an activation).
TEST(HtmlWidgetEvents, CtrlSpaceOnAFocusedButtonRunsNothing)
{
    ButtonScreen b("x");
    Screen& screen = b.screen;
    auto* button = b.button;
    auto& log = b.log;
    button->take_focus();
    ASSERT_EQ(Fl::focus(), button);
    qorgui::EventDriver driver(&screen.window);
    for (int state : {FL_CTRL, FL_CTRL | FL_SHIFT}) {
        driver.key_down(' ', " ", state);
        driver.key_up(' ', " ", state);
        EXPECT_TRUE(log->empty()) << state;
        EXPECT_EQ(button->RoundedButton::value, 0) << state;
    }
    driver.key_down(' ', " ");
    EXPECT_EQ(*log, qortest::EventLog{"action return 1"});
    b.clock.advance(150);
}

// The sample dialogs as dialogshot shows them, against their goldens; the files pass libpng's
// and ImageMagick's checks.
class DialogShot : public ::testing::TestWithParam<const char*> {};

TEST_P(DialogShot, MatchesGolden)
{
    const std::string name = GetParam();
    qortest::TempDir dir;
    const std::string out = dir.path() + "/" + name + ".png";
    const qortest::ProcessResult r = qortest::runCommand(
        qortest::shellQuote(QOR_DIALOGSHOT) + " --out " + qortest::shellQuote(out) + " " +
        qortest::shellQuote(qortest::sourcePath("tests/data/dialogs/" + name + ".html")) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(qortest::runCommand("pngcheck -q " + qortest::shellQuote(out)).status, 0);
    const qortest::ProcessResult size =
        qortest::runCommand("/usr/bin/identify -format '%w %h %m' " + qortest::shellQuote(out));
    EXPECT_EQ(size.out, "240 320 PNG");
    Picture picture;
    ASSERT_TRUE(qorhtml::readPNG(picture, out));
    // anti-aliased text may differ by a shade between font library builds
    EXPECT_TRUE(qortest::matches_golden(picture, "tests/data/dialogs/" + name + ".screen.png", 4.0, 20));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogShot,
                         ::testing::Values("amount", "choices", "fields", "keypad", "menu", "message", "pin",
                                           "receipt", "summary"));

} // namespace

namespace {

// dialogshot reads a page as the viewer reads a dialog file: a *.html file without a <body> start tag
// is the body's content, drawn exactly as the same content in a whole document (not a blank picture).
TEST(DialogShot, APageWithoutBodyIsTheBodysContent)
{
    const char* const contents[] = {
        // one element of two literals
        ("<div style='background-color:#336699;color:#ffffff;padding:8px'>Pay <b>12.00</b></div>"
         "<button action='return 1'>OK</button>"),
        "<p style='color:#c00000'>Just text with <i>markup</i></p><input type=text name=n value=v>",
    };
    qortest::TempDir dir;
    const auto shot = [&](const std::string& name, const std::string& html, Picture& picture) {
        const std::string page = dir.write(name + ".html", html);
        const std::string out = dir.path() + "/" + name + ".png";
        const qortest::ProcessResult r =
            qortest::runCommand(qortest::shellQuote(QOR_DIALOGSHOT) + " --out " + qortest::shellQuote(out) +
                                " " + qortest::shellQuote(page) + " 2>&1");
        return r.status == 0 && qorhtml::readPNG(picture, out);
    };
    for (size_t i = 0; i < std::size(contents); ++i) {
        Picture whole, content;
        ASSERT_TRUE(shot(
            "whole",
            std::string("<html><head><title>t</title></head><body>") + contents[i] + "</body></html>", whole))
            << "case " << i;
        ASSERT_TRUE(shot("content", contents[i], content)) << "case " << i;
        ASSERT_EQ(content.width(), whole.width()) << "case " << i;
        ASSERT_EQ(content.height(), whole.height()) << "case " << i;
        EXPECT_TRUE(std::equal(content.data(), content.data() + size_t(content.width()) * content.height(),
                               whole.data()))
            << "case " << i;
        // something was drawn: the picture is not of one colour
        const uint32_t first = qortest::rgb_at(content, 0, 0);
        bool varied = false;
        for (unsigned y = 0; y < content.height() && !varied; ++y)
            for (unsigned x = 0; x < content.width() && !varied; ++x)
                varied = qortest::rgb_at(content, int(x), int(y)) != first;
        EXPECT_TRUE(varied) << "case " << i;
    }
}

// dialogshot reads its style sheet once: the file is opened once, and the text it read is the sheet
// the page is drawn with.
TEST(DialogShot, AStyleSheetIsReadOnce)
{
    qortest::TempDir dir;
    const std::string page = dir.write("page.html", "<div style='height:40px'>x</div>");
    const std::string sheet = dir.write("sheet.css", "div { background-color: #336699 }");
    const std::string out = dir.path() + "/page.png";
    qortest::FileOpens opens(sheet);
    const qortest::ProcessResult r =
        qortest::runCommand(qortest::shellQuote(QOR_DIALOGSHOT) + " --css " + qortest::shellQuote(sheet) +
                            " --out " + qortest::shellQuote(out) + " " + qortest::shellQuote(page) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(opens.count(), 1);
    Picture picture;
    ASSERT_TRUE(qorhtml::readPNG(picture, out));
    EXPECT_EQ(qortest::rgb_at(picture, 200, 20), 0x336699u) << "the sheet's background";
}

// dialogshot playing events on a page taller than its window: a drag scrolls the document by the
// pointer's travel, a fling runs on to the end of the document; the pictures against goldens.
TEST(DialogShotEvents, DraggedAndFlungPagesMatchGoldens)
{
    struct Case {
        const char* events;
        const char* golden;
    };
    const Case cases[] = {
        {"press 120 300; drag 120 250; drag 120 200; release 120 200", "long.dragged"},
        {"press 120 300; wait 50; drag 120 200; release 120 200; wait 800", "long.flung"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        qortest::TempDir dir;
        const std::string out = dir.path() + "/shot.png";
        const qortest::ProcessResult r = qortest::runCommand(
            qortest::shellQuote(QOR_DIALOGSHOT) + " --print-action --events " +
            qortest::shellQuote(cases[i].events) + " --out " + qortest::shellQuote(out) + " " +
            qortest::shellQuote(qortest::sourcePath("tests/data/dialogshot/long.html")) + " 2>&1");
        ASSERT_EQ(r.status, 0) << "case " << i << ": " << r.out;
        EXPECT_EQ(r.out.find("{\"action\""), std::string::npos)
            << "case " << i << ": dragging runs no action";
        Picture picture;
        ASSERT_TRUE(qorhtml::readPNG(picture, out)) << "case " << i;
        EXPECT_TRUE(qortest::matches_golden(
            picture, std::string("tests/data/dialogshot/") + cases[i].golden + ".screen.png", 4.0, 20))
            << "case " << i;
    }
}

} // namespace
