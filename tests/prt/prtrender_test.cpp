// tools/prtrender as later tests and peers use it: its outputs read by netpbm, pngcheck and
// ImageMagick, goldens of sample receipts, barcodes read back by ZXingReader, the printer calls
// it traces and its exit codes. Fonts: the installed DejaVu faces only.
#include "support/golden_png.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using qortest::ProcessResult;
using qortest::runCommand;
using qortest::shellQuote;
using qortest::sourcePath;
using qortest::TempDir;

const char* const kFonts = "/usr/share/fonts/truetype/dejavu";

// The command line of prtrender with these arguments, in an environment of these font folders
// (the DejaVu fonts unless named) and no zoom.
std::string prtrender(const std::string& args, const std::string& fonts = kFonts)
{
    return "env -u ZOOM QOR_PRT_FONT_DIRS=" + shellQuote(fonts) + " " +
           qortest::programCommand(QOR_PRTRENDER) + " " + args;
}

std::string receipt(const std::string& name)
{
    return sourcePath("tests/data/receipts/" + name);
}

// What prints the sample receipts: the family the printer settings give them.
const std::string kFont = "--font 'DejaVu Sans' --size 22 ";

// The sample receipt: P4 on standard output when no output is named, the same bytes as --pbm,
// a PNG pngcheck passes, and dots equal to the golden within a few.
TEST(Prtrender, SampleReceipt)
{
    TempDir dir;
    const ProcessResult out = runCommand(prtrender(kFont + shellQuote(receipt("receipt.html"))));
    ASSERT_EQ(out.status, 0);
    const std::string pbm = dir.write("out.pbm", out.out);
    const ProcessResult described = runCommand("pamfile " + shellQuote(pbm));
    ASSERT_EQ(described.status, 0) << described.out;
    EXPECT_NE(described.out.find("PBM raw, 384 by "), std::string::npos) << described.out;

    const std::string png = dir.path() + "/out.png";
    const std::string named = dir.path() + "/named.pbm";
    ASSERT_EQ(runCommand(prtrender(kFont + "--pbm " + shellQuote(named) + " --png " + shellQuote(png) + " " +
                                   shellQuote(receipt("receipt.html"))))
                  .status,
              0);
    EXPECT_EQ(qortest::readFile(named), out.out);
    const ProcessResult checked = runCommand("pngcheck " + shellQuote(png));
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_NE(checked.out.find("1-bit grayscale"), std::string::npos) << checked.out;
    EXPECT_TRUE(qortest::png_matches_golden(qortest::readFile(png), "tests/data/receipts/receipt.print.png",
                                            2.0, 40));
}

// Receipts with pictures (a PNG logo half-toned, scaled, a GIF in a rounded frame) and grey bars.
TEST(Prtrender, PicturesAndGreyBars)
{
    TempDir dir;
    for (const char* name : {"logo", "bars"}) {
        const std::string png = dir.path() + "/" + name + ".png";
        const ProcessResult r = runCommand(prtrender(kFont + "--png " + shellQuote(png) + " " +
                                                     shellQuote(receipt(std::string(name) + ".html"))));
        ASSERT_EQ(r.status, 0) << name;
        EXPECT_TRUE(qortest::png_matches_golden(
            qortest::readFile(png), std::string("tests/data/receipts/") + name + ".print.png", 2.0, 40))
            << name;
    }
}

// A QR code and a Code 128 printed on a receipt are read back from the dots, also turned.
TEST(Prtrender, BarcodesReadBack)
{
    TempDir dir;
    for (const char* orientation : {"", "--landscape "}) {
        const std::string png = dir.path() + "/barcodes.png";
        ASSERT_EQ(runCommand(prtrender(kFont + orientation + "--png " + shellQuote(png) + " " +
                                       shellQuote(receipt("barcodes.html"))))
                      .status,
                  0)
            << orientation;
        const ProcessResult read = runCommand("ZXingReader -1 " + shellQuote(png));
        EXPECT_NE(read.out.find("QOR-RECEIPT-0042"), std::string::npos) << orientation << read.out;
        EXPECT_NE(read.out.find("QOR0042X"), std::string::npos) << orientation << read.out;
    }
}

// --trace writes every call of the printer to standard error; the options shape the bands.
TEST(Prtrender, TraceAndPrinterOptions)
{
    struct Case {
        std::string args;
        std::string html;
        std::string trace;
        std::string size; // what pamfile reads
    };
    const Case cases[] = {
        {"", "<div style='height:1100px'></div>",
         "status\nprint_rows 512\nprint_rows 512\nprint_rows 76\nflush\nfinish\n", "384 by 1100"},
        {"--band 100 --width 100", "<div style='height:250px'></div>",
         "status\nprint_rows 100\nprint_rows 100\nprint_rows 50\nflush\nfinish\n", "100 by 250"},
        {"--formfeed 30", "<div style='height:10px'></div><br formfeed='1'>",
         "status\nprint_rows 40\nflush\nfinish\n", "384 by 40"},
        {"--landscape --formfeed 30",
         "<div style='width:600px;height:8px;background-color:black'></div><br formfeed='1'><br "
         "formfeed='1'>",
         "status\nprint_rows 512\nprint_rows 88\nfeed 30\nflush\nfinish\n", "384 by 630"},
        {"--css STYLE", "<div>x</div>", "status\nprint_rows 77\nflush\nfinish\n", "384 by 77"},
        {"", "", "status\nflush\nfinish\n", "384 by 0"},
    };
    TempDir dir;
    const std::string css = dir.write("print.css", "div { height: 77px }\n");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        std::string args = c.args;
        if (args.find("STYLE") != std::string::npos)
            args.replace(args.find("STYLE"), 5, shellQuote(css));
        const std::string pbm = dir.path() + "/out.pbm";
        const std::string trace = dir.path() + "/trace.txt";
        const ProcessResult r = runCommand(
            prtrender(args + " --trace --pbm " + shellQuote(pbm) + " - 2>" + shellQuote(trace)), c.html);
        ASSERT_EQ(r.status, 0) << "case " << i;
        EXPECT_EQ(qortest::readFile(trace), c.trace) << "case " << i;
        const std::string header = qortest::readFile(pbm).substr(0, 16);
        std::string size = c.size;
        size.replace(size.find(" by "), 4, " ");
        EXPECT_EQ(header.substr(0, 3 + size.size() + 1), "P4\n" + size + "\n") << "case " << i;
        if (c.size != "384 by 0") {
            const ProcessResult described = runCommand("pamfile " + shellQuote(pbm));
            EXPECT_NE(described.out.find(c.size), std::string::npos) << "case " << i << ": " << described.out;
        }
    }
}

// Relative pictures resolve against the input's folder, or --base; from standard input against
// the current folder.
TEST(Prtrender, PictureBase)
{
    TempDir dir;
    const std::string html = "<img src='stamp.gif'>";
    const std::string file = dir.write("in.html", html);
    const std::string folder = sourcePath("tests/data/receipts");
    struct Case {
        std::string command;
        bool picture;
    };
    const Case cases[] = {
        {prtrender(shellQuote(file)), false},
        {prtrender("--base " + shellQuote(folder) + " " + shellQuote(file)), true},
        {"cd " + shellQuote(folder) + " && " + prtrender("-"), true},
        {prtrender(shellQuote(receipt("logo.html"))), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ProcessResult r = runCommand(cases[i].command, html);
        ASSERT_EQ(r.status, 0) << "case " << i;
        const bool inked = r.out.find_first_not_of('\0', r.out.find('\n', 3) + 1) != std::string::npos;
        EXPECT_EQ(inked, cases[i].picture) << "case " << i;
    }
}

// Exit codes: 2 for usage (numbers outside their range included), 1 when the input, an output or
// the print fails, 0 otherwise.
TEST(Prtrender, ExitCodes)
{
    TempDir dir;
    const std::string in = dir.write("in.html", "<div>x</div>");
    const std::string q = shellQuote(in);
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"", 2},
        {"--width 0 " + q, 2},
        {"--width 4097 " + q, 2},
        {"--width 4096 " + q, 0},
        {"--width 1 " + q, 0},
        {"--band 0 " + q, 2},
        {"--band 4097 " + q, 2},
        {"--band 1 " + q, 0},
        {"--width 12x " + q, 2},
        {"--width " + q, 2},
        {"--size 0 " + q, 2},
        {"--formfeed -1 " + q, 2},
        {"--max-paper 0 " + q, 2},
        {"--max-paper 4097 " + q, 2},
        {"--max-paper 1 " + q, 0},
        {"--bogus " + q, 2},
        {q + " " + q, 2},
        {"--pbm", 2},
        {"--help", 0},
        {shellQuote(dir.path() + "/missing.html"), 1},
        {shellQuote(dir.path()), 1},
        {"--css " + shellQuote(dir.path() + "/missing.css") + " " + q, 1},
        {"--pbm " + shellQuote(dir.path() + "/no/such/folder/out.pbm") + " " + q, 1},
        {"--png " + shellQuote(dir.path() + "/no/such/folder/out.png") + " " + q, 1},
        {"--png " + shellQuote(dir.path() + "/empty.png") + " " + shellQuote(dir.write("empty.html", "")), 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ProcessResult r =
            runCommand(prtrender(cases[i].args + " 2>" + shellQuote(dir.path() + "/err.txt")));
        EXPECT_EQ(r.status, cases[i].status) << "case " << i << ": " << cases[i].args;
        const std::string err = qortest::readFile(dir.path() + "/err.txt");
        if (cases[i].status == 2) {
            EXPECT_NE(err.find("usage: prtrender"), std::string::npos) << "case " << i << ": " << err;
        } else if (cases[i].status == 1) {
            EXPECT_EQ(err.rfind("prtrender: ", 0), 0u) << "case " << i << ": " << err;
        }
    }
}

// The black dots of a raw PBM (P4) image.
int blackDots(const std::string& pbm)
{
    // "P4", the size, then the rows after the single white space that ends the header
    size_t at = 2;
    for (int field = 0; field < 2; ++field) {
        at = pbm.find_first_not_of(" \t\r\n", at);
        at = pbm.find_first_of(" \t\r\n", at);
    }
    int dots = 0;
    for (size_t k = at + 1; k < pbm.size(); ++k)
        dots += __builtin_popcount(static_cast<unsigned char>(pbm[k]));
    return dots;
}

// A receipt that names no family prints in the first face of the font list, which is DejaVu Sans
// (what the printer settings give without a font): its bold and italic lines print in DejaVu Sans
// Bold and Oblique, not in the family that sorts first (here the one-style math face). The list has
// one order whichever way the folders are scanned, also with a face found in both folders.
TEST(Prtrender, AReceiptWithoutAFamilyPrintsDejaVuSansInEveryStyle)
{
    TempDir dir;
    const std::string one = dir.path() + "/one", two = dir.path() + "/two";
    ASSERT_EQ(::mkdir(one.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(two.c_str(), 0700), 0);
    const std::string fonts = kFonts;
    for (const char* file :
         {"DejaVuMathTeXGyre.ttf", "DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSans-Oblique.ttf"})
        ASSERT_EQ(::symlink((fonts + "/" + file).c_str(), (one + "/" + file).c_str()), 0) << file;
    for (const char* file : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "DejaVuSansMono.ttf"})
        ASSERT_EQ(::symlink((fonts + "/" + file).c_str(), (two + "/" + file).c_str()), 0) << file;

    struct Line {
        const char* name;
        const char* html;
    };
    const Line lines[] = {{"plain", "<div>Total 12.34</div>"},
                          {"bold", "<div><b>Total 12.34</b></div>"},
                          {"italic", "<div><i>Total 12.34</i></div>"}};
    std::map<std::string, std::string> printed;
    for (const Line& line : lines) {
        const ProcessResult forward = runCommand(prtrender("-", one + ":" + two), line.html);
        const ProcessResult reversed = runCommand(prtrender("-", two + ":" + one), line.html);
        const ProcessResult named = runCommand(prtrender("--font 'DejaVu Sans' -"), line.html);
        ASSERT_EQ(forward.status, 0) << line.name;
        ASSERT_EQ(reversed.status, 0) << line.name;
        ASSERT_EQ(named.status, 0) << line.name;
        EXPECT_EQ(forward.out, reversed.out) << line.name;
        EXPECT_EQ(forward.out, named.out) << line.name;
        printed[line.name] = forward.out;
    }
    // the faces differ: bold strokes are heavier, the oblique one slants the same strokes
    const int plain = blackDots(printed["plain"]), bold = blackDots(printed["bold"]),
              italic = blackDots(printed["italic"]);
    EXPECT_GT(plain, 300);
    EXPECT_GT(bold, plain * 5 / 4) << plain << " " << bold;
    EXPECT_NE(printed["italic"], printed["plain"]);
    EXPECT_LT(std::abs(italic - plain), plain / 5) << plain << " " << italic;
}

// A receipt longer than the paper kept in memory (here 1 MiB: 21845 rows of 384 dots) stops at the
// band that would pass it, and says so with the length reached, the limit and the option that sets
// it.
TEST(Prtrender, AReceiptLongerThanThePaperSaysWhichLimitItReached)
{
    TempDir dir;
    const std::string err = dir.path() + "/err.txt";
    const ProcessResult r = runCommand(
        prtrender("--max-paper 1 --pbm " + shellQuote(dir.path() + "/out.pbm") + " - 2>" + shellQuote(err)),
        "<div style='height:30000px'></div>");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(qortest::readFile(err),
              "prtrender: the receipt is too long for the paper kept in memory: it had reached 21504 rows "
              "(1032192 bytes) when 512 more were printed; the paper holds at most 21845 rows of 384 dots "
              "(1048560 bytes); --max-paper 1 sets it, up to 4096 MiB\n");
}

} // namespace
