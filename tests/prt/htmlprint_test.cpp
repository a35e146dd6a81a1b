// The print driver: bands and slices as a recording printer receives them, form feeds, printers
// that are busy, not ready or failing, the clip skip, the landscape measure, the zoomed height,
// and what the driver owes the band drawing (stacks undone at the end of a job, border images
// forgotten with their document, fonts cached).
#include "common/base/log.h"
#include "common/engine/block.h"
#include "common/engine/style/font_style.h"
#include "common/geometry/rounded_box.h"
#include "common/image/mono_bitmap.h"
#include "prt/band_test_support.h"
#include "prt/freetype_seam.h"
#include "prt/htmlprint.h"
#include "prt/recording_printer.h"
#include "prt/rendertext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qorprt {
namespace {

using qorhtml::MonoBitmap;
using test::art;
using test::countDots;
using test::RecordingPrinter;
using test::Seam;
using Strings = std::vector<std::string>;

// A renderer whose fonts never load (FreeType does not start): text in the built-in 8 x 12 font.
std::unique_ptr<HtmlPrint> facelessPrint()
{
    Seam::reset();
    Seam::failInit = true;
    const qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelPrt);
    auto p = std::make_unique<HtmlPrint>(Seam::calls());
    p->zoom = 1.0f;
    return p;
}

// A box of the given size filled black, placed at (left, top) of the page.
std::string blackBox(int left, int top, int w, int h)
{
    return "<div style='position:absolute;left:" + std::to_string(left) + "px;top:" + std::to_string(top) +
           "px;width:" + std::to_string(w) + "px;height:" + std::to_string(h) +
           "px;background-color:black'></div>";
}

// Portrait bands and landscape slices, the calls in order, whatever the receipt.
TEST(HtmlPrintDriver, BandsAndSlices)
{
    struct Case {
        std::string html;
        bool landscape;
        int band_rows;
        int feed_rows;
        Strings want;
    };
    const std::string wide1200 = "<div style='width:1200px;height:8px;background-color:black'></div>";
    const std::string feeds = "<br formfeed='1'><br formfeed='1'>";
    const Case cases[] = {
        {"<div style='height:1100px'></div>",
         false,
         512,
         0,
         {"busy", "status", "print_rows 512", "print_rows 512", "print_rows 76", "flush", "finish"}},
        {wide1200,
         true,
         512,
         0,
         {"busy", "status", "print_rows 512", "print_rows 512", "print_rows 176", "flush", "finish"}},
        {"<div style='width:1024px;height:8px;background-color:black'></div>",
         true,
         512,
         0,
         {"busy", "status", "print_rows 512", "print_rows 512", "flush", "finish"}},
        // every form feed of a landscape job together: one feed after the last slice
        {wide1200 + feeds,
         true,
         512,
         100,
         {"busy", "status", "print_rows 512", "print_rows 512", "print_rows 176", "feed 100", "flush",
          "finish"}},
        // in portrait they are blank rows inside the bands: 8 + 100 + 100
        {"<div style='height:8px'></div>" + feeds,
         false,
         512,
         100,
         {"busy", "status", "print_rows 208", "flush", "finish"}},
        // nothing to print: flush and finish all the same
        {"", false, 512, 0, {"busy", "status", "flush", "finish"}},
        {"<div style='width:300px;height:40px'></div>", true, 512, 0, {"busy", "status", "flush", "finish"}},
        // the band height is asked again for every slice; a printer asking for none gets one row
        {"<div style='height:3px'></div>",
         false,
         0,
         0,
         {"busy", "status", "print_rows 1", "print_rows 1", "print_rows 1", "flush", "finish"}},
        {"<div style='width:700px;height:8px;background-color:black'></div>",
         true,
         300,
         0,
         {"busy", "status", "print_rows 300", "print_rows 300", "print_rows 100", "flush", "finish"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = facelessPrint();
        RecordingPrinter printer;
        printer.band_rows = c.band_rows;
        printer.feed_rows = c.feed_rows;
        EXPECT_EQ(p->print(&printer, c.html, "", true, c.landscape), 0) << "case " << i;
        EXPECT_EQ(printer.job_calls(), c.want) << "case " << i;
        for (const MonoBitmap& band : printer.bands)
            EXPECT_EQ(band.width, 384) << "case " << i;
        EXPECT_EQ(p->printer(), nullptr) << "case " << i;
    }
}

// The first slice holds the rightmost columns, turned so that a printed row is a document column
// read from the top: row 0 of slice 1 is column 1199, its last row column 688; slice 3 ends with
// column 0.
TEST(HtmlPrintDriver, LandscapeSlicesHoldTheirColumns)
{
    auto p = facelessPrint();
    RecordingPrinter printer;
    const std::string html = blackBox(0, 0, 1200, 1) + blackBox(1199, 0, 1, 10) + blackBox(688, 0, 1, 20) +
                             blackBox(687, 0, 1, 30) + blackBox(0, 0, 1, 40);
    ASSERT_EQ(p->print(&printer, html, "", true, true), 0);
    ASSERT_EQ(printer.bands.size(), 3u);
    const MonoBitmap& first = printer.bands[0];
    const MonoBitmap& second = printer.bands[1];
    const MonoBitmap& third = printer.bands[2];
    // a printed row: dot x is document row x
    auto blackRun = [](const MonoBitmap& b, int row) {
        int n = 0;
        while (n < b.width && b.getPixel(n, row))
            ++n;
        return n;
    };
    EXPECT_EQ(blackRun(first, 0), 10);
    EXPECT_EQ(blackRun(first, 511), 20);
    EXPECT_EQ(blackRun(second, 0), 30);
    EXPECT_EQ(blackRun(second, 1), 1);
    EXPECT_EQ(blackRun(third, 175), 40);
    EXPECT_EQ(third.height, 176);
}

// In portrait a form feed is formfeed_rows blank rows between what comes before and after it.
TEST(HtmlPrintDriver, PortraitFormFeedsAreBlankRows)
{
    auto p = facelessPrint();
    RecordingPrinter printer;
    printer.feed_rows = 50;
    printer.band_rows = 64;
    const std::string bar = "<div style='height:4px;background-color:black'></div>";
    ASSERT_EQ(p->print(&printer, bar + "<br formfeed='1'>" + bar, "", true, false), 0);
    EXPECT_EQ(printer.job_calls(), (Strings{"busy", "status", "print_rows 58", "flush", "finish"}));
    const MonoBitmap paper = printer.paper();
    Strings want(58, std::string(384, '.'));
    for (int y : {0, 1, 2, 3, 54, 55, 56, 57})
        want[y] = std::string(384, '#');
    EXPECT_EQ(art(paper), want);
}

// Printers that stop a job: busy (no other call), not ready (its code, no flush or finish), a
// band that fails (no further band, then flush and finish; a pending feed still sent), a finish
// that fails (its result wins).
TEST(HtmlPrintDriver, PrintersThatStopTheJob)
{
    const std::string tall = "<div style='height:1100px'></div>";
    const std::string wide =
        "<div style='width:1200px;height:8px;background-color:black'></div><br formfeed='1'>";
    struct Case {
        std::string html;
        bool landscape;
        bool busy;
        int status;
        int fail_band;
        int finish;
        int want;
        Strings calls;
    };
    const Case cases[] = {
        {tall, false, true, 0, 0, 0, -8, {"busy"}},
        {tall, false, false, 5, 0, 0, 5, {"busy", "status"}},
        {tall,
         false,
         false,
         0,
         2,
         0,
         7,
         {"busy", "status", "print_rows 512", "print_rows 512", "flush", "finish"}},
        {tall,
         false,
         false,
         0,
         2,
         9,
         9,
         {"busy", "status", "print_rows 512", "print_rows 512", "flush", "finish"}},
        {tall,
         false,
         false,
         0,
         0,
         -3,
         -3,
         {"busy", "status", "print_rows 512", "print_rows 512", "print_rows 76", "flush", "finish"}},
        {wide,
         true,
         false,
         0,
         2,
         0,
         7,
         {"busy", "status", "print_rows 512", "print_rows 512", "feed 20", "flush", "finish"}},
        {"", false, false, 0, 0, 4, 4, {"busy", "status", "flush", "finish"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto p = facelessPrint();
        RecordingPrinter printer;
        printer.feed_rows = 20;
        printer.is_busy = c.busy;
        printer.status_code = c.status;
        printer.fail_band = c.fail_band;
        printer.band_result = 7;
        printer.finish_result = c.finish;
        EXPECT_EQ(p->print(&printer, c.html, "", true, c.landscape), c.want) << "case " << i;
        if (c.busy)
            EXPECT_EQ(printer.calls, c.calls) << "case " << i; // not even a question
        else
            EXPECT_EQ(printer.job_calls(), c.calls) << "case " << i;
        EXPECT_EQ(p->printer(), nullptr) << "case " << i;
    }
    auto p = facelessPrint();
    EXPECT_EQ(p->print(nullptr, tall, "", true, false), -21);
}

// A busy printer leaves the document of the job before as it was.
TEST(HtmlPrintDriver, BusyPrinterLeavesTheDocument)
{
    auto p = facelessPrint();
    RecordingPrinter printer;
    ASSERT_EQ(p->print(&printer, "<div style='height:30px'></div>", "", true, false), 0);
    printer.is_busy = true;
    EXPECT_EQ(p->print(&printer, "<div style='height:90px'></div>", "", true, false), -8);
    EXPECT_EQ(p->doc_height, 30);
}

// The portrait height is the laid-out height times the zoom, halves rounded away from zero.
TEST(HtmlPrintDriver, ZoomedHeight)
{
    struct Case {
        int height;
        float zoom;
        Strings bands;
    };
    const Case cases[] = {
        {101, 1.5f, {"print_rows 152"}}, // 151.5
        {3, 1.5f, {"print_rows 5"}},     // 4.5
        {1, 0.5f, {"print_rows 1"}},     // 0.5
        {100, 1.5f, {"print_rows 150"}}, {700, 1.5f, {"print_rows 512", "print_rows 512", "print_rows 26"}},
        {341, 1.5f, {"print_rows 512"}}, // 511.5
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto p = facelessPrint();
        p->zoom = cases[i].zoom;
        RecordingPrinter printer;
        const std::string html = "<div style='height:" + std::to_string(cases[i].height) + "px'></div>";
        ASSERT_EQ(p->print(&printer, html, "", true, false), 0) << "case " << i;
        Strings want = {"busy", "status"};
        want.insert(want.end(), cases[i].bands.begin(), cases[i].bands.end());
        want.insert(want.end(), {"flush", "finish"});
        EXPECT_EQ(printer.job_calls(), want) << "case " << i;
    }
}

// The landscape width is the content's extent in layout units, not zoomed: slices of 512, 512 and
// 176 columns for 1200 at zoom 1.5 too.
TEST(HtmlPrintDriver, LandscapeWidthIsNotZoomed)
{
    auto p = facelessPrint();
    p->zoom = 1.5f;
    RecordingPrinter printer;
    ASSERT_EQ(p->print(&printer, "<div style='width:1200px;height:8px;background-color:black'></div>", "",
                       true, true),
              0);
    EXPECT_EQ(printer.job_calls(), (Strings{"busy", "status", "print_rows 512", "print_rows 512",
                                            "print_rows 176", "flush", "finish"}));
}

// A page whose last content is text is as long as its text: a line's pieces count, and the
// rightmost columns, printed first, hold its last letter (the built-in font: 8 dots a letter).
TEST(HtmlPrintDriver, LandscapeLengthCountsTrailingText)
{
    auto p = facelessPrint();
    RecordingPrinter printer;
    const std::string html = "<div style='width:100px;height:8px;background-color:black'></div>"
                             "<div style='white-space:nowrap'>" +
                             std::string(60, 'W') + "</div>";
    ASSERT_EQ(p->print(&printer, html, "", true, true), 0);
    EXPECT_EQ(printer.job_calls(), (Strings{"busy", "status", "print_rows 480", "flush", "finish"}));
    ASSERT_EQ(printer.bands.size(), 1u);
    int ink = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < printer.bands[0].width; ++x)
            ink += printer.bands[0].getPixel(x, y);
    EXPECT_GT(ink, 0);
}

// A table row goes to the engine even outside the band: a cell spanning rows down into the next
// band is printed there.
TEST(HtmlPrintDriver, TableRowOutsideTheBandIsDrawn)
{
    auto p = facelessPrint();
    RecordingPrinter printer;
    printer.band_rows = 64;
    const std::string html = "<table cellspacing='0' cellpadding='0'>"
                             "<tr><td rowspan='2' style='background-color:black;width:16px'></td>"
                             "<td style='height:10px;width:16px'></td></tr>"
                             "<tr><td style='height:100px'></td></tr></table>";
    ASSERT_EQ(p->print(&printer, html, "", true, false), 0);
    ASSERT_GE(printer.bands.size(), 2u);
    // the spanning cell is black in both bands; the second row's cell stays white
    EXPECT_EQ(printer.bands[0].getPixel(2, 40), 1);
    EXPECT_EQ(printer.bands[1].getPixel(2, 20), 1);
    EXPECT_EQ(printer.bands[1].getPixel(20, 20), 0);
}

// What a band shows equals the whole receipt drawn at once: skipping what lies outside the band
// loses nothing, also for boxes without a height whose content is positioned, for positioned boxes
// far outside their parent's box, for pictures (placed only where a band meets them) in the flow and
// positioned far from their parent, for thick borders and large rounded corners, and at a zoom.
TEST(HtmlPrintDriver, BandsEqualTheWholeReceipt)
{
    std::string html = "<div style='height:0px'>" + blackBox(5, 300, 30, 30) +
                       "</div><div style='width:0px;"
                       "height:0px;position:relative'>" +
                       blackBox(50, 400, 20, 20) + "</div><span>" + blackBox(100, 500, 20, 20) + "</span>";
    for (int i = 0; i < 60; ++i)
        html += "<div style='border-bottom:1px solid black'>line " + std::to_string(i) + "</div>";
    html += "<ul><li>one</li><li>two</li></ul><div style='position:relative;top:-200px;height:8px;"
            "background-color:#808080'></div>";
    html += "<div style='height:12px'>x" + blackBox(200, 600, 20, 20) +
            "<div style='position:relative;top:-500px;height:12px'>up" + blackBox(150, 40, 10, 10) +
            "</div></div>";
    // 4 x 2 bars, drawn 16 x 8
    const std::string bars = "<img width=16 height=8 src='" +
                             test::dataUrl("x-portable-bitmap", std::string("P4\n4 2\n\xF0\xF0", 9)) + "'";
    for (int i = 0; i < 12; ++i)
        html += "<div>" + bars + " style='margin-left:" + std::to_string(i * 20) + "px'> pic</div>";
    html += "<div style='height:0px'>" + bars + " style='position:absolute;left:300px;top:120px'></div>";
    html +=
        "<div style='position:relative;height:4px'>" + bars + " style='position:absolute;top:-700px'></div>";
    // thick borders and large corners, of which each band computes only its own rows
    html +=
        "<div style='border:90px solid #404040;border-radius:70px 20px;background-color:#a0a0a0'>thick</div>"
        "<div style='border-width:12px 150px 30px 4px;border-style:solid;border-radius:50%;height:260px;"
        "background-color:#606060'>" +
        bars + "> round</div>";
    for (float zoom : {1.0f, 1.5f}) {
        auto whole = facelessPrint();
        whole->zoom = zoom;
        RecordingPrinter once;
        once.band_rows = 4096;
        ASSERT_EQ(whole->print(&once, html, "", true, false), 0);
        ASSERT_EQ(once.bands.size(), 1u);
        auto banded = facelessPrint();
        banded->zoom = zoom;
        RecordingPrinter bands;
        bands.band_rows = 40;
        ASSERT_EQ(banded->print(&bands, html, "", true, false), 0);
        EXPECT_GT(bands.bands.size(), 10u);
        const Strings got = art(bands.paper()), want = art(once.paper());
        ASSERT_EQ(got.size(), want.size()) << "zoom " << zoom;
        for (size_t y = 0; y < want.size(); ++y)
            ASSERT_EQ(got[y], want[y]) << "row " << y << ", zoom " << zoom;
        EXPECT_GT(countDots(once.paper()), 1000) << "zoom " << zoom;
    }
}

// The landscape measure counts inline content and boxes that put something on paper, and what
// shows of a scroll area's content; empty or white boxes and their margins do not count.
TEST(HtmlPrintDriver, ContentExtentCountsPrintableBoxes)
{
    struct Case {
        std::string html;
        int right, bottom;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"<div style='width:500px;height:30px'></div>", 0, 0},
        {"<div style='width:500px;height:30px;background-color:white'></div>", 0, 0},
        {"<div style='width:500px;height:30px;background-color:#ff0000'></div>", 500, 30},
        {"<div style='width:500px;height:30px;border:1px solid white'></div>", 0, 0},
        {"<div style='width:500px;height:30px;border-left:2px solid blue'></div>", 502, 30},
        // the margin box counts: 10 + 100 + 10 and 5 + 20 + 5
        {"<div style='margin:5px 10px;width:100px;height:20px;background-color:black'></div>", 120, 30},
        // text: the pieces of its lines
        {"<div style='width:800px;height:90px'>abc</div>", 24, 12},
        {"<div style='padding:7px'><div style='width:40px;height:3px;background-color:black'></div></div>",
         47, 10},
        // a scroll area adds what of its children shows inside its box, not itself
        {"<div style='overflow:hidden;width:50px;height:20px;background-color:black'>"
         "<div style='width:300px;height:5px;background-color:black'></div></div>",
         50, 5},
        {"<div style='overflow:hidden;width:50px;height:20px;background-color:black'></div>", 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto p = facelessPrint();
        p->resize(10000, 384);
        p->load(cases[i].html, "", true);
        int right = 0, bottom = 0;
        p->content_extent(&p->root, 0, 0, &right, &bottom);
        EXPECT_EQ(right, cases[i].right) << "case " << i;
        EXPECT_EQ(bottom, cases[i].bottom) << "case " << i;
        // the extents only grow
        right = bottom = 100000;
        p->content_extent(&p->root, 0, 0, &right, &bottom);
        EXPECT_EQ(right, 100000) << "case " << i;
    }
}

// Paint masks and clips the drawing leaves open are undone at the end of each band while it lives
// (what a mask saved is restored before the band goes to the printer), and the band is let go.
TEST(HtmlPrintDriver, OpenMasksAndClipsEndWithTheirBand)
{
    class LeavesMasksOpen : public HtmlPrint {
    public:
        explicit LeavesMasksOpen(const FreeTypeCalls& calls) : HtmlPrint(calls) {}
        void draw_block(Block* block) override
        {
            HtmlPrint::draw_block(block);
            if (block != &root)
                return;
            qorhtml::RoundedBox box(0, 0, 40, 40);
            box.set_radii(20, 20, 20, 20, 20, 20, 20, 20);
            push_paint_mask(box, 0, 0, 0, 0, true);
            push_clip(0, 0, 40, 40);
            fill_rect(0, 0, 40, 40, 0x000000FFu);
            ++open;
        }
        int open = 0;
    };
    Seam::reset();
    Seam::failInit = true;
    const qorhtml::ScopedLogChannel channel(qorhtml::kLogChannelPrt);
    LeavesMasksOpen p(Seam::calls());
    p.zoom = 1.0f;
    RecordingPrinter printer;
    printer.band_rows = 50;
    ASSERT_EQ(p.print(&printer, "<div style='height:150px'></div>", "", true, false), 0);
    EXPECT_EQ(p.open, 3);
    ASSERT_EQ(printer.bands.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MonoBitmap& band = printer.bands[i];
        EXPECT_EQ(band.getPixel(20, 20), 1) << "band " << i; // inside the round shape
        EXPECT_EQ(band.getPixel(1, 1), 0) << "band " << i;   // its corner, restored
        EXPECT_EQ(band.getPixel(38, 38), 0) << "band " << i;
        EXPECT_EQ(band.getPixel(45, 20), 0) << "band " << i; // outside the box: clipped
    }
    EXPECT_EQ(p.canvas().paint_mask_depth(), 0u);
    EXPECT_TRUE(p.canvas().clips().empty());
    EXPECT_EQ(p.canvas().band(), nullptr);
}

// One renderer printing documents with equal border-image values: each job's border image is made
// for a block of that job (the cache is emptied with the document); pictures stay cached.
TEST(HtmlPrintDriver, BorderImagesOfEarlierDocumentsAreForgotten)
{
    // a 3 x 3 picture with black corners
    const std::string url = test::dataUrl("x-portable-bitmap", std::string("P4\n3 3\n\xA0\x00\xA0", 11));
    const std::string style = "border-image-source:url(" + url + ");border-image-slice:1;";
    const std::string first =
        "<div style='border:3px solid black;width:10px;height:4px;" + style + "'></div>";
    const std::string second = "<div style='height:7px'></div>" + first;
    auto p = facelessPrint();
    for (int job = 0; job < 4; ++job) {
        RecordingPrinter printer;
        ASSERT_EQ(p->print(&printer, job % 2 ? second : first, "", true, false), 0);
        EXPECT_EQ(p->images().border_images.size(), 1u) << "job " << job;
        EXPECT_EQ(p->images().images.size(), 1u) << "job " << job;
        const MonoBitmap paper = printer.paper();
        const int top = job % 2 ? 7 : 0;
        // corners of the 16 x 10 border box black, edges white
        EXPECT_EQ(paper.getPixel(0, top), 1) << "job " << job;
        EXPECT_EQ(paper.getPixel(15, top + 9), 1) << "job " << job;
        EXPECT_EQ(paper.getPixel(7, top), 0) << "job " << job;
        EXPECT_EQ(countDots(paper), 36) << "job " << job;
    }
}

// Text in the ink rule: a colour of L = R + 2G + B = 515 prints black, 516 white (on black).
TEST(HtmlPrintDriver, TextInkRule)
{
    struct Case {
        const char* color;
        bool ink;
    };
    const Case cases[] = {
        {"rgb(129,128,130)", true}, {"rgb(129,128,131)", false}, {"black", true}, {"white", false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto p = facelessPrint();
        RecordingPrinter printer;
        const std::string html = std::string("<div style='background-color:black;color:") + cases[i].color +
                                 "'>HHHH</div><div style='color:" + cases[i].color + "'>HHHH</div>";
        ASSERT_EQ(p->print(&printer, html, "", true, false), 0);
        const MonoBitmap paper = printer.paper();
        ASSERT_EQ(paper.height, 24) << "case " << i;
        auto dotsIn = [&](int top) {
            int n = 0;
            for (int y = top; y < top + 12; ++y)
                for (int x = 0; x < 384; ++x)
                    n += paper.getPixel(x, y);
            return n;
        };
        // the first line: white letters in the black box, or none
        EXPECT_EQ(dotsIn(0) == 12 * 384, cases[i].ink) << "case " << i;
        // the second line: black letters on paper, or none
        const int letters = dotsIn(12);
        EXPECT_EQ(letters > 0, cases[i].ink) << "case " << i;
    }
}

// The clip stack as the engine sees it: an empty first clip, then everything is clipped.
TEST(HtmlPrintDriver, EmptyFirstClip)
{
    auto p = facelessPrint();
    p->push_clip(10, 10, 0, 5);
    ASSERT_EQ(p->canvas().clips().size(), 1u);
    const Rect top = p->canvas().clips().back();
    EXPECT_EQ(
        (Strings{std::to_string(top.x), std::to_string(top.y), std::to_string(top.w), std::to_string(top.h)}),
        (Strings{"0", "0", "0", "0"}));
    EXPECT_TRUE(p->is_clipped(0, 0, 100, 100));
    EXPECT_TRUE(p->is_clipped(10, 10, 1, 1));
    int cx = -1, cy = -1, cw = -1, ch = -1;
    EXPECT_TRUE(p->clip_box(2, 3, 4, 5, cx, cy, cw, ch));
    EXPECT_EQ(cx + cy + cw + ch, 0);
    p->pop_clip();
    EXPECT_FALSE(p->is_clipped(0, 0, 1, 1));
    EXPECT_FALSE(p->clip_box(2, 3, 4, 5, cx, cy, cw, ch));
    EXPECT_EQ(cx * 1000 + cy * 100 + cw * 10 + ch, 2345);
}

// Four fonts stay loaded; a fifth evicts the one used least recently, which loads again when asked.
TEST(HtmlPrintDriver, FifthFontEvictsTheLeastRecent)
{
    Seam::reset();
    HtmlPrint p(Seam::calls());
    p.default_font = "dejavu sans";
    auto font = [](const char* family, int size) {
        qorhtml::HtmlBackend::FontStyle f(family, size, 0, 0x000000FFu);
        return f;
    };
    const char* families[] = {"dejavu sans", "dejavu serif", "dejavu sans mono", "dejavu sans condensed",
                              "dejavu serif condensed"};
    for (int i = 0; i < 4; ++i)
        p.set_font(font(families[i], 20));
    EXPECT_EQ(Seam::faces, 4);
    p.set_font(font(families[0], 20)); // a hit: the first becomes the most recent
    EXPECT_EQ(Seam::faces, 4);
    p.set_font(font(families[4], 20)); // evicts the least recent: families[1]
    EXPECT_EQ(Seam::faces, 5);
    EXPECT_EQ(p.fonts().entry(0).family, families[4]);
    EXPECT_EQ(p.fonts().entry(1).family, families[0]);
    EXPECT_EQ(p.fonts().entry(3).family, families[2]);
    p.set_font(font(families[0], 20));
    EXPECT_EQ(Seam::faces, 5);
    p.set_font(font(families[1], 20)); // evicted: loaded again
    EXPECT_EQ(Seam::faces, 6);
    // a font change sets the colour
    p.set_font(qorhtml::HtmlBackend::FontStyle("dejavu sans mono", 20, 0, 0x12345678u));
    EXPECT_EQ(p.canvas().color(), 0x12345678u);
    // a family that is not installed keeps its key and falls back to the default family
    const int faces = Seam::faces;
    p.set_font(font("no such family at all", 20));
    EXPECT_EQ(p.fonts().entry(0).family, "no such family at all");
    EXPECT_TRUE(p.fonts().entry(0).renderer.has_face());
    EXPECT_GE(Seam::faces, faces + 1);
}

// FreeType that cannot start is not fatal: the receipt prints in the built-in font.
TEST(HtmlPrintDriver, FreeTypeFailureUsesTheBuiltInFont)
{
    auto p = facelessPrint();
    EXPECT_GE(Seam::inits, 4);
    RecordingPrinter printer;
    ASSERT_EQ(p->print(&printer, "<div>Total</div>", "", true, false), 0);
    ASSERT_EQ(printer.bands.size(), 1u);
    TextRenderer builtin(Seam::calls());
    MonoBitmap want(384, 12);
    builtin.draw_text(want, "Total", 0, 10, true);
    EXPECT_EQ(art(printer.bands[0]), art(want));
}

// The bits past the printer's width in a row's last byte stay 0, whatever is drawn.
TEST(HtmlPrintDriver, PaddingBitsStayClear)
{
    auto p = facelessPrint();
    RecordingPrinter printer;
    printer.dots = 381;
    const std::string html = "<div style='width:600px;height:20px;background-color:black'></div>"
                             "<div style='width:600px;height:20px;background-color:#777777'></div>"
                             "<div style='margin-left:370px;white-space:nowrap'>WWWWWWWW</div>";
    ASSERT_EQ(p->print(&printer, html, "", true, false), 0);
    const MonoBitmap& band = printer.bands.at(0);
    ASSERT_EQ(band.bytesPerRow, 48);
    for (int y = 0; y < band.height; ++y)
        ASSERT_EQ(band.row(y)[47] & 0x07, 0) << "row " << y;
    EXPECT_EQ(band.getPixel(380, 0), 1);
}

} // namespace
} // namespace qorprt
