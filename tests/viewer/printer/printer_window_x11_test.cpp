#include "common/fs/path.h"
#include "support/gui/gui_test_support.h"
#include "support/test_support.h"
#include "viewer/printer/printer_widget.h"
#include "viewer/printer/printer_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scroll.H>
#include <FL/x.H>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace panelscope;

namespace {

using qortest::Picture;
using qortest::runCommand;
using qortest::shellQuote;

const bool kFontsSet = [] {
    setenv("QOR_PRT_FONT_DIRS", "/usr/share/fonts/truetype/dejavu", 1);
    unsetenv("ZOOM");
    return true;
}();

std::string receipt(const std::string& name)
{
    return qortest::sourcePath("tests/data/receipts/" + name);
}

Fl_Scroll* scrollOf(const PrinterWindow& printer)
{
    return static_cast<Fl_Scroll*>(printer.window->child(0));
}

// Where the window's pixels (x < 384, y < rows) differ from the paper's dots; "" when nowhere.
std::string differences(const Picture& shown, const qorhtml::matrix<unsigned char>& paper, int first_row,
                        int rows)
{
    int count = 0;
    std::string first;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 384; ++x) {
            const unsigned grey = paper.data()[static_cast<size_t>(first_row + y) * paper.width() + x];
            if (qortest::rgb_at(shown, x, y) != (grey << 16 | grey << 8 | grey)) {
                if (count++ == 0)
                    first = "first at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    return count ? std::to_string(count) + " pixels differ, " + first : std::string();
}

class PrinterWindowTest : public ::testing::Test {
protected:
    PrinterWindow printer;
};

// A printed receipt in the window titled "Printer Output": the X window found by its name, 400
// wide (the paper and the scroll bar) by 600, the dots on the screen as on the paper, the capture
// by ImageMagick equal to the golden.
TEST_F(PrinterWindowTest, ShowsTheReceipt)
{
    EXPECT_EQ(printer.window->w(), 400);
    EXPECT_EQ(printer.window->h(), 600);
    EXPECT_FALSE(printer.window->shown());
    EXPECT_EQ(printer.window->user_data(), &printer);
    EXPECT_EQ(printer.window->resizable(), scrollOf(printer));
    printer.print(qorhtml::dirName(receipt("receipt.html")), qortest::readFile(receipt("receipt.html")), "",
                  {}, false);
    printer.show();
    ASSERT_TRUE(qortest::show_and_wait(*printer.window));

    const qortest::ProcessResult found = runCommand("xdotool search --name '^Printer Output$'");
    EXPECT_EQ(std::strtoul(found.out.c_str(), nullptr, 10), fl_xid(printer.window)) << found.out;
    EXPECT_EQ(printer.widget->w(), 384);
    const int rows = printer.widget->h();
    ASSERT_GT(rows, 200);
    ASSERT_LT(rows, 600);

    const Picture shown = qortest::read_window(*printer.window);
    EXPECT_EQ(differences(shown, printer.widget->paper(), 0, rows), "");
    // below the paper the scroll area's flat box
    const uint32_t below = qortest::rgb_at(shown, 10, 599);
    EXPECT_NE(below, 0xFFFFFFu);
    EXPECT_NE(below, 0u);

    qortest::TempDir dir;
    const std::string png = dir.path() + "/window.png";
    ASSERT_EQ(
        runCommand("import -window " + std::to_string(fl_xid(printer.window)) + " " + shellQuote(png)).status,
        0);
    EXPECT_EQ(runCommand("identify -format '%w %h' " + shellQuote(png)).out, "400 600");
    EXPECT_TRUE(qortest::png_matches_golden(qortest::readFile(png), "tests/data/viewer/printer_window.png"));
}

// A receipt of 40,000 rows, far beyond X11's 16-bit coordinates, scrolls and shows every part:
// bars 10 rows high end every 1000 rows.
TEST_F(PrinterWindowTest, TallReceiptScrolls)
{
    std::string html;
    for (int i = 0; i < 40; ++i)
        html += "<div style='height:990px'></div><div style='height:10px;background-color:black'></div>";
    printer.print(".", html, "", {}, false);
    ASSERT_EQ(printer.widget->h(), 40000);
    printer.show();
    ASSERT_TRUE(qortest::show_and_wait(*printer.window));

    struct Case {
        int scroll;  // the first row in view
        int bar_top; // the window row where a bar starts
    };
    const Case cases[] = {{500, 490}, {32500, 490}, {39400, 590}, {20995, 0}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        scrollOf(printer)->scroll_to(0, cases[i].scroll);
        ASSERT_TRUE(qortest::redraw_and_wait(*printer.window)) << "case " << i;
        EXPECT_EQ(printer.widget->y(), -cases[i].scroll) << "case " << i;
        const Picture shown = qortest::read_window(*printer.window);
        EXPECT_EQ(differences(shown, printer.widget->paper(), cases[i].scroll, 600), "") << "case " << i;
        EXPECT_TRUE(qortest::expect_pixel(shown, 0, cases[i].bar_top, 0x000000)) << "case " << i;
        EXPECT_TRUE(qortest::expect_pixel(shown, 383, cases[i].bar_top + 4, 0x000000)) << "case " << i;
    }
    // the last rows of the receipt are the last of the window
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(*printer.window), 200, 599, 0xFFFFFF));
    scrollOf(printer)->scroll_to(0, 39400);
    ASSERT_TRUE(qortest::redraw_and_wait(*printer.window));
    EXPECT_TRUE(qortest::expect_pixel(qortest::read_window(*printer.window), 200, 599, 0x000000));
}

// Closing the window only hides it; the next print and show bring it back with the new receipt.
TEST_F(PrinterWindowTest, CloseHidesAndTheNextPrintShows)
{
    printer.print(".", "<div style='height:50px;background-color:black'></div>", "", {}, false);
    printer.show();
    ASSERT_TRUE(qortest::show_and_wait(*printer.window));
    qortest::send_close_request(fl_xid(printer.window));
    ASSERT_TRUE(qortest::wait_until([&] { return !printer.window->shown(); }));

    printer.print(".", "<div style='height:20px;background-color:black'></div>", "", {}, false);
    printer.show();
    ASSERT_TRUE(qortest::show_and_wait(*printer.window));
    const Picture shown = qortest::read_window(*printer.window);
    EXPECT_TRUE(qortest::expect_pixel(shown, 100, 19, 0x000000));
    EXPECT_FALSE(qortest::expect_pixel(shown, 100, 20, 0x000000));
}

} // namespace
